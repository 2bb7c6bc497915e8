/*
 * Keeps item pointers in one array that grows by a step, plus a sorted form that places items by
 * binary search. Both kinds of Insert end in InsertAt, which has SetCapacity enlarge a full array
 * before it shifts the tail. Search relies on the order given by GetKey and Compare, so a stored
 * item's key must not change in place. Items are freed through DeleteItem, which a derived class
 * replaces to match its allocation.
 */
#include "streams/collections.h"

#include <cstdlib>
#include <new>

void CollectionIndexError() { std::_Exit(211); }

int32_t ByteOrderCompare(const char* a, const char* b)
{
    // As unsigned bytes, 0xE9 (233) sorts after 'z' (122); a signed char would make it -23. The
    // terminator counts as 0, so "ab" comes before "abc".
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    if (*p < *q)
        return -1;
    if (*p > *q)
        return 1;
    return 0;
}

TNSCollection::TNSCollection(int32_t initialCapacity, int32_t initialStep)
{
    step = initialStep;
    SetCapacity(initialCapacity);
}

TNSCollection::~TNSCollection() { delete[] items; }

void TNSCollection::ReleaseContents()
{
    if (owns)
        DeleteAll();
    else
        count = 0;
    // Frees the array only because count is already 0: SetCapacity never goes below count.
    SetCapacity(0);
}

int32_t TNSCollection::IndexOf(const void* item)
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == item)
            return i;
    CollectionIndexError();
}

int32_t TNSCollection::Insert(void* item)
{
    const int32_t index = count;
    return InsertAt(index, item) ? index : -1;
}

void TNSCollection::SetCapacity(int32_t request)
{
    int32_t wanted = request < count ? count : request;
    if (static_cast<uint32_t>(wanted) > static_cast<uint32_t>(MaxCollectionCapacity))
        wanted = MaxCollectionCapacity;
    if (wanted == capacity)
        return;
    void** fresh = nullptr;
    if (wanted > 0) {
        fresh = new (std::nothrow) void*[static_cast<size_t>(wanted)];
        if (!fresh)
            return; // keep the old array: nothing is lost
        for (int32_t i = 0; i < count; ++i)
            fresh[i] = items[i];
        for (int32_t i = count; i < wanted; ++i)
            fresh[i] = nullptr;
    }
    delete[] items;
    items = fresh;
    capacity = wanted;
}

void TNSCollection::DeleteItem(void* item) { ::operator delete(item); }

int TNSCollection::InsertAt(int32_t index, void* item)
{
    if (index < 0 || index > count)
        CollectionIndexError();
    if (count >= capacity) {
        // Summed in 64 bits, since count plus a large step can exceed int32_t. From count 5, step
        // 5 asks for 10 slots and step 0 for 6.
        const int64_t grown = static_cast<int64_t>(count) + (step > 0 ? step : 1);
        SetCapacity(grown > MaxCollectionCapacity ? MaxCollectionCapacity : static_cast<int32_t>(grown));
        // Still full when the limit is reached or when SetCapacity got no memory and kept the old
        // array.
        if (count >= capacity)
            return 0;
    }
    for (int32_t i = count; i > index; --i)
        items[i] = items[i - 1];
    items[index] = item;
    ++count;
    return 1;
}

void TNSCollection::DeleteAll()
{
    for (int32_t i = 0; i < count; ++i)
        DeleteItem(items[i]);
    count = 0;
}

void* TNSCollection::At(int32_t index) const
{
    if (index < 0 || index >= count)
        return nullptr;
    return items[index];
}

TNSSortedCollection::TNSSortedCollection(int32_t initialCapacity, int32_t initialStep)
{
    // TNSCollection is a virtual base that the most derived class constructs; arguments passed up
    // from here would be ignored, so the body applies them.
    step = initialStep;
    SetCapacity(initialCapacity);
}

bool TNSSortedCollection::Search(const void* key, int32_t& index)
{
    int32_t lo = 0;
    int32_t hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) >> 1;
        const int32_t c = Compare(GetKey(items[mid]), key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // For keys 20, 20, 20, 30 and key 20, mid 1 matches first. With duplicates the search
            // continues left and ends at index 0; without them lo = mid ends the loop at index 1.
            if (c == 0) {
                found = true;
                if (!duplicates)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

const void* TNSSortedCollection::GetKey(const void* item) const { return item; }

int32_t TNSSortedCollection::IndexOf(const void* item)
{
    int32_t index = 0;
    if (!Search(GetKey(item), index))
        return -1;
    if (duplicates) {
        while (index < count && items[index] != item)
            ++index;
        if (index >= count)
            return -1;
    }
    return index;
}

int32_t TNSSortedCollection::Insert(void* item)
{
    int32_t index = 0;
    // With duplicates, a new item goes in front of those with an equal key.
    if (!Search(GetKey(item), index) || duplicates)
        InsertAt(index, item);
    return index;
}
