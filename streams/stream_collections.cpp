/*
 * Saves and restores collections through object streams. ReadCollection and WriteCollection handle
 * the common part, calling the virtual ReadItem and WriteItem for the contents; the sorted form
 * adds its duplicates flag after them. Read functions return the collection even on failure, so
 * the stream's state tells whether the contents are complete.
 */
#include "streams/stream_collections.h"

#include "streams/pstream.h"

namespace {
// Capacity slots honoured above the count read, and the largest step taken from a file:
// bounds what a damaged file can make the program allocate.
constexpr int32_t MaxStoredSpareCapacity = 1024;
constexpr int32_t MaxStoredStep = 4096;
} // namespace

TCollection::TCollection(int32_t initialCapacity, int32_t initialStep)
{
    step = initialStep;
    SetCapacity(initialCapacity);
}

const char* TCollection::GetStreamName() const { return "TCollection"; }

// Expects an empty collection, since items are appended from the current count. Returns 0 with the
// stream failed if a field, the count or an item is bad.
int TCollection::ReadCollection(ipstream& is)
{
    int32_t storedCount = 0;
    int32_t storedCapacity = 0;
    int32_t storedStep = 0;
    if (!is.ReadI32(storedCount) || !is.ReadI32(storedCapacity) || !is.ReadI32(storedStep))
        return 0;
    // Every item takes at least one byte, so the bytes left bound the count.
    if (storedCount < 0 || storedCount > is.Remaining() || storedCount > MaxCollectionCapacity) {
        is.Fail("collection count out of range");
        return 0;
    }
    if (storedCapacity < storedCount)
        storedCapacity = storedCount;
    // The capacity is at least the count here and neither is negative, so the subtraction cannot
    // overflow. For a count of 10, a stored capacity of 5000 becomes 1034, and one of 4 has
    // already become 10.
    if (storedCapacity - storedCount > MaxStoredSpareCapacity)
        storedCapacity = storedCount + MaxStoredSpareCapacity;
    if (storedCapacity > MaxCollectionCapacity)
        storedCapacity = MaxCollectionCapacity;
    step = storedStep < 0 ? 0 : (storedStep > MaxStoredStep ? MaxStoredStep : storedStep);
    SetCapacity(storedCapacity);
    // The loop below stores into items without a bounds check, so there must be room for the whole
    // count first.
    if (capacity < storedCount) {
        is.Fail("collection too large");
        return 0;
    }
    for (int32_t i = 0; i < storedCount; ++i) {
        void* item = ReadItem(is);
        // Tests the stream and not the pointer: a null item from a stream that has not failed is a
        // valid element and is counted.
        if (is.Failed()) {
            if (item)
                items[count++] = item; // released with the collection
            return 0;
        }
        // Appends in stored order without calling Compare, so a sorted collection relies on the
        // order in which it was written.
        items[count++] = item;
    }
    return 1;
}

void TCollection::WriteCollection(opstream& os) const
{
    // The order of these fields must match the reads in ReadCollection.
    os.WriteI32(count);
    os.WriteI32(capacity);
    os.WriteI32(step);
    for (int32_t i = 0; i < count; ++i)
        WriteItem(items[i], os);
}

TStreamable* TCollection::Read(ipstream& is)
{
    ReadCollection(is);
    return this;
}

void TCollection::Write(opstream& os) const { WriteCollection(os); }

TSortedCollection::TSortedCollection(int32_t initialCapacity, int32_t initialStep)
{
    duplicates = 0;
    step = initialStep;
    SetCapacity(initialCapacity);
}

const char* TSortedCollection::GetStreamName() const { return "TSortedCollection"; }

TStreamable* TSortedCollection::Read(ipstream& is)
{
    // After a failed item the stream no longer stands at the flag, so duplicates keeps its earlier
    // value.
    if (ReadCollection(is))
        is.ReadI32(duplicates);
    return this;
}

void TSortedCollection::Write(opstream& os) const
{
    WriteCollection(os);
    os.WriteI32(duplicates);
}

TStringCollection::TStringCollection(int32_t initialCapacity, int32_t initialStep)
{
    step = initialStep;
    SetCapacity(initialCapacity);
}

const char* TStringCollection::GetStreamName() const { return "TStringCollection"; }

int32_t TStringCollection::Compare(const void* key1, const void* key2) const
{
    return ByteOrderCompare(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

// The string becomes an item of the collection, and DeleteItem later releases it with delete[].
void* TStringCollection::ReadItem(ipstream& is) { return is.ReadString(); }

void TStringCollection::WriteItem(const void* item, opstream& os) const
{
    os.WriteString(static_cast<const char*>(item));
}

void TStringCollection::DeleteItem(void* item) { delete[] static_cast<char*>(item); }
