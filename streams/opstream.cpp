/*
 * Writes objects in tagged form and sets up the file and memory streams. WriteObject looks the
 * object up by address and stores either a reference or, through WriteNewObject, its name and
 * fields; those fields may call WriteObject again. All output passes through WriteBytes, which
 * refuses to write once the stream has failed. The concrete streams install their buffer in the
 * one virtual pstream base that the input and output sides share.
 */
#include <cstdint>

#include "streams/pstream.h"
#include "streams/registry.h"

// Needed here because the base destructor frees only the pointer array, and by then this class's
// DeleteItem can no longer be reached.
TPWrittenObjects::~TPWrittenObjects() { DeleteAll(); }

const void* TPWrittenObjects::GetKey(const void* item) const
{
    return static_cast<const WrittenObjectRecord*>(item)->object;
}

int32_t TPWrittenObjects::Compare(const void* key1, const void* key2) const
{
    // Integers give a total order; comparing unrelated pointers with < does not guarantee one.
    const uintptr_t a = reinterpret_cast<uintptr_t>(key1);
    const uintptr_t b = reinterpret_cast<uintptr_t>(key2);
    return a == b ? 0 : (a < b ? -1 : 1);
}

void TPWrittenObjects::DeleteItem(void* item) { delete static_cast<WrittenObjectRecord*>(item); }

int32_t TPWrittenObjects::Find(const void* object)
{
    int32_t index = 0;
    if (!Search(object, index))
        return -1;
    return static_cast<const WrittenObjectRecord*>(At(index))->id;
}

opstream::~opstream() = default;

void opstream::ResetStretch()
{
    written.DeleteAll();
    nextId = 0;
}

int opstream::WriteBytes(const void* data, size_t n)
{
    if (Failed())
        return 0;
    if (n == 0)
        return 1;
    if (!buffer || buffer->Write(data, n) != n) {
        Fail("the file could not be written");
        return 0;
    }
    return 1;
}

int opstream::WriteString(const char* text)
{
    if (!text)
        return WriteByte(NullStringMark);
    const size_t length = std::strlen(text);
    if (length > MaxStreamStringLength) {
        Fail("string too long to store");
        return 0;
    }
    return WriteByte(static_cast<uint8_t>(length)) && WriteBytes(text, length);
}

int opstream::WriteObject(const TStreamable* object)
{
    if (!object)
        return WriteByte(ObjectTagNull);
    // The cast yields the address of the whole object, so one object reached through different
    // base classes is still recognised.
    const int32_t id = written.Find(dynamic_cast<const void*>(object));
    if (id >= 0) {
        // References hold 16 bits: id 65535 can be stored, 65536 cannot. The limit applies to
        // references, not to writing further new objects.
        if (id > UINT16_MAX) {
            Fail("too many objects in one stretch");
            return 0;
        }
        return WriteByte(ObjectTagReference) && WriteU16(static_cast<uint16_t>(id));
    }
    return WriteByte(ObjectTagNew) && WriteNewObject(object);
}

int opstream::WriteNewObject(const TStreamable* object)
{
    if (!object) {
        Fail("null object written as new");
        return 0;
    }
    const char* name = object->GetStreamName();
    if (!name || std::strlen(name) > MaxClassNameLength || !FindStreamableRegistration(name)) {
        Fail("class name not registered");
        return 0;
    }
    if (!WriteByte(ObjectBeginMark) || !WriteString(name))
        return 0;
    // Recorded before the fields are written, so a field that points back here becomes a reference
    // instead of endless recursion. Ids also follow header order, as the reader expects: a parent
    // gets 0, its first child 1.
    written.Insert(new WrittenObjectRecord{dynamic_cast<const void*>(object), nextId++});
    object->Write(*this);
    // Write returns nothing; if it failed the stream, this byte is refused and 0 comes back.
    return WriteByte(ObjectEndMark);
}

fpbase::fpbase(const char* path, TFileBuffer::OpenMode mode)
{
    auto file = std::make_unique<TFileBuffer>();
    // Sets a bit other than StateFailed: Good() turns false while Failed() does not, and Seek
    // leaves the bit set.
    if (!file->Open(path, mode))
        SetState(StateOpenFailed);
    SetBuffer(std::move(file));
}

fpstream::fpstream(const char* path, int32_t /*mode*/) : fpbase(path, TFileBuffer::ForReading) {}

ofpstream::ofpstream(const char* path) : fpbase(path, TFileBuffer::ForWriting) {}

int ofpstream::Close()
{
    auto* file = static_cast<TFileBuffer*>(Buffer());
    // The file is closed even after a failed write; the stream state only affects the result.
    const int closed = file ? file->Close() : 0;
    return closed && Good();
}

mempstream::mempstream() { SetBuffer(std::make_unique<TMemoryBuffer>()); }

mempstream::mempstream(std::vector<uint8_t> bytes) { SetBuffer(std::make_unique<TMemoryBuffer>(std::move(bytes))); }

const std::vector<uint8_t>& mempstream::Bytes() const { return static_cast<const TMemoryBuffer*>(Buffer())->Bytes(); }
