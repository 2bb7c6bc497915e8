/*
 * Holds the common stream state and the reading side, which rebuilds objects from their tagged
 * form. ReadTaggedObject resolves a tag; for a new object it calls ReadClassHeader, then
 * CreateAndReadObject, whose call to the object's own Read may lead back to ReadTaggedObject. The
 * object table, the nesting depth and the failed bit are shared by these levels and last until
 * Seek starts a new stretch. Once the failed bit is set, reads return 0, so callers may test for
 * failure late.
 */
#include "streams/pstream.h"

#include "streams/registry.h"

pstream::pstream(std::unique_ptr<TStreamBuffer> newBuffer) : buffer(std::move(newBuffer)) {}

pstream::~pstream() = default;

void pstream::SetBuffer(std::unique_ptr<TStreamBuffer> newBuffer) { buffer = std::move(newBuffer); }

void pstream::Fail(const char* reason)
{
    // Outer levels call Fail again while a nested read unwinds; keeping the first reason preserves
    // the innermost cause.
    if (!Failed())
        failureReason = reason;
    state |= StateFailed;
}

int pstream::Seek(int64_t position)
{
    ResetStretch();
    // Clears the failed bit alone, so a failed open stays visible. This precedes the move so that
    // a refused position records its own reason.
    state &= ~StateFailed;
    failureReason = nullptr;
    if (position < 0 || !buffer || !buffer->Seek(position)) {
        Fail("position outside the file");
        return 0;
    }
    return 1;
}

int64_t pstream::Tell() const { return buffer ? buffer->Tell() : 0; }

int64_t pstream::Size() const { return buffer ? buffer->Size() : 0; }

int64_t pstream::Remaining() const
{
    // A position past the end gives 0, not a negative number: callers cast the result to uint64_t,
    // where -2 would become huge and pass their length checks.
    const int64_t left = Size() - Tell();
    return left > 0 ? left : 0;
}

size_t TPReadObjects::Append(TStreamable* object)
{
    entries.push_back(Entry{object, false});
    // Returns an index because a pointer to an entry could dangle once nested objects make the
    // vector grow.
    return entries.size() - 1;
}

void ipstream::ResetStretch()
{
    objects.Clear();
    objectCounter = 0;
    nesting = 0;
}

int ipstream::ReadBytes(void* data, size_t n)
{
    if (Failed())
        return 0;
    if (n == 0)
        return 1;
    // Checked before reading, so a request longer than the rest leaves the destination untouched.
    if (!buffer || static_cast<uint64_t>(Remaining()) < n) {
        Fail("unexpected end of the file");
        return 0;
    }
    if (buffer->Read(data, n) != n) {
        Fail("the file could not be read");
        return 0;
    }
    return 1;
}

int ipstream::SkipBytes(size_t n)
{
    if (Failed())
        return 0;
    if (n == 0)
        return 1;
    // Moves the buffer directly; the stream's own Seek would empty the object table in the middle
    // of a stretch.
    if (!buffer || static_cast<uint64_t>(Remaining()) < n || !buffer->Seek(Tell() + static_cast<int64_t>(n))) {
        Fail("unexpected end of the file");
        return 0;
    }
    return 1;
}

char* ipstream::ReadString()
{
    uint8_t length = 0;
    if (!ReadByte(length) || length == NullStringMark)
        return nullptr;
    // Checked ahead of the allocation, so a truncated string costs no buffer.
    if (static_cast<uint64_t>(Remaining()) < length) {
        Fail("unexpected end of the file");
        return nullptr;
    }
    char* text = new char[length + 1u];
    if (!ReadBytes(text, length)) {
        delete[] text;
        return nullptr;
    }
    text[length] = 0;
    return text;
}

char* ipstream::ReadStringInto(char* buf, size_t size)
{
    if (buf && size > 0)
        buf[0] = 0;
    uint8_t length = 0;
    if (!ReadByte(length) || length == NullStringMark)
        return nullptr;
    // Size 8 takes at most 7 characters plus the terminator. Size 0 is tested first because size -
    // 1 would wrap around.
    if (!buf || size == 0 || length > size - 1) {
        // Refused: the field stays empty and the characters are passed over.
        SkipBytes(length);
        return nullptr;
    }
    if (!ReadBytes(buf, length))
        return nullptr;
    buf[length] = 0;
    return buf;
}

int ipstream::ReadObject(TStreamable*& object) { return ReadTaggedObject(object, true); }

int ipstream::ReadObjectRef(TStreamable*& object) { return ReadTaggedObject(object, false); }

int ipstream::ReadTaggedObject(TStreamable*& object, bool owning, bool* shared)
{
    object = nullptr;
    uint8_t tag = 0;
    if (!ReadByte(tag))
        return 0;
    switch (tag) {
    case ObjectTagNull: return 1;
    case ObjectTagReference: {
        uint16_t index = 0;
        if (!ReadU16(index))
            return 0;
        TPReadObjects::Entry* entry = objects.At(index);
        if (!entry)
            return 1; // not met yet in this stretch: null
        if (owning && shared && entry->complete) {
            *shared = true;
            object = entry->object;
            return 1;
        }
        if (owning) {
            // An incomplete entry is an object whose Read is still running, for example object 0
            // holding an owning field that refers to index 0.
            Fail(entry->complete ? "back-reference would give an object a second owner"
                                 : "back-reference would make an object own itself");
            return 0;
        }
        object = entry->object;
        return 1;
    }
    case ObjectTagNew: {
        // Rejected because a caller that asks for a reference would not free the new object.
        if (!owning) {
            Fail("new object stored where only a reference may stand");
            return 0;
        }
        const TStreamableRegistration* registration = ReadClassHeader();
        if (!registration)
            return 0;
        TStreamable* created = CreateAndReadObject(registration);
        if (!created)
            return 0;
        uint8_t mark = 0;
        if (!ReadByte(mark) || mark != ObjectEndMark) {
            Fail("stored object does not end with its closing mark");
            // The table still lists the disposed object, but reads now fail until Seek empties the
            // table.
            DisposeStreamable(created);
            return 0;
        }
        object = created;
        return 1;
    }
    default: Fail("unknown object tag"); return 0;
    }
}

const TStreamableRegistration* ipstream::ReadClassHeader()
{
    uint8_t mark = 0;
    if (!ReadByte(mark))
        return nullptr;
    if (mark != ObjectBeginMark) {
        Fail("stored object does not begin with its opening mark");
        return nullptr;
    }
    uint8_t length = 0;
    if (!ReadByte(length))
        return nullptr;
    if (length == NullStringMark || length > MaxClassNameLength) {
        Fail("class name too long");
        return nullptr;
    }
    char name[MaxClassNameLength + 1];
    if (!ReadBytes(name, length))
        return nullptr;
    name[length] = 0;
    const TStreamableRegistration* registration = FindStreamableRegistration(name);
    if (!registration || !registration->factory) {
        Fail("class name not registered");
        return nullptr;
    }
    return registration;
}

TStreamable* ipstream::CreateAndReadObject(const TStreamableRegistration* registration)
{
    if (Failed())
        return nullptr;
    // Repeats the test in ReadClassHeader because this method is public and can be called
    // directly.
    if (!registration || !registration->factory) {
        Fail("class name not registered");
        return nullptr;
    }
    // The outermost object enters at nesting 0, so 64 levels are accepted and the 65th fails. This
    // bounds the recursion through Read.
    if (nesting >= MaxObjectNesting) {
        Fail("stored objects nested too deeply");
        return nullptr;
    }
    TStreamable* created = registration->factory();
    if (!created) {
        Fail("object could not be created");
        return nullptr;
    }
    // Entered before Read so that nested fields can refer to this object and numbering follows
    // header order, matching opstream::WriteNewObject.
    const size_t slot = objects.Append(created);
    ++objectCounter;
    ++nesting;
    TStreamable* result = created->Read(*this);
    --nesting;
    // Looked up again, since nested reads may have moved the entries and a Seek inside Read may
    // have removed them.
    TPReadObjects::Entry* entry = objects.At(slot);
    // Read must return the very object the factory made; another result counts as failure, and the
    // created object is the one disposed of.
    if (Failed() || result != created) {
        Fail("stored object could not be read");
        if (entry)
            entry->object = nullptr;
        DisposeStreamable(created);
        return nullptr;
    }
    if (entry)
        entry->complete = true;
    return created;
}
