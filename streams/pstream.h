// Object streams: little-endian numbers, counted strings and tagged object pointers over a
// file or a memory buffer, with the input side (ipstream) building objects through the
// class registry and the output side (opstream) writing the same form.
//
// Encoding: numbers are their little-endian bytes; a string is one length byte (0..254) and
// its characters, 0xFF for a null string; an object pointer is a tag byte: 0 null, 1 a
// uint16 index of an object already met in this stretch, 2 a new object written as '[',
// its class name as a string, its fields, ']'. A stretch is the data between two
// positionings: objects are numbered from 0 in the order of their headers.
//
// Failure: a short read, a malformed field or an object that cannot be built marks the
// stream failed; every later read of the stretch then fails and delivers nothing, and the
// next positioning starts a good stretch again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "streams/collections.h"
#include "streams/object.h"
#include "streams/stream_buffer.h"

class TStreamableRegistration;

enum ObjectTag : uint8_t { ObjectTagNull = 0, ObjectTagReference = 1, ObjectTagNew = 2 };
constexpr uint8_t ObjectBeginMark = '[';
constexpr uint8_t ObjectEndMark = ']';
constexpr uint8_t NullStringMark = 0xFF;
// Longest string a stream stores.
constexpr size_t MaxStreamStringLength = 254;
// Longest class name accepted in an object header.
constexpr size_t MaxClassNameLength = 127;
// Deepest nesting of objects inside objects that a read accepts.
constexpr int MaxObjectNesting = 64;

// Common base: the stream buffer and the state word.
class pstream {
public:
    enum StateBits : int32_t {
        StateGood = 0,
        StateFailed = 1,      // a read or write of this stretch failed
        StateAlreadyOpen = 2, // the file buffer was already open
        StateOpenFailed = 4,  // the file could not be opened
    };

    pstream() = default;
    explicit pstream(std::unique_ptr<TStreamBuffer> buffer);
    virtual ~pstream();
    pstream(const pstream&) = delete;
    pstream& operator=(const pstream&) = delete;

    int32_t GetState() const { return state; }
    bool Good() const { return state == StateGood; }
    bool Failed() const { return (state & StateFailed) != 0; }
    // Marks the stretch failed and keeps the first reason (a short static text).
    void Fail(const char* reason);
    const char* FailureReason() const { return failureReason; }

    // Starts a new stretch at an absolute position (clears the failed bit and the object
    // tables). Returns 1, or 0 (stream failed) when the position is negative or refused.
    virtual int Seek(int64_t position);
    int64_t Tell() const;
    int64_t Size() const;
    // Bytes between the position and the end.
    int64_t Remaining() const;

    TStreamBuffer* Buffer() const { return buffer.get(); }

protected:
    void SetBuffer(std::unique_ptr<TStreamBuffer> newBuffer);
    void SetState(int32_t bits) { state |= bits; }
    // Empties the per-stretch tables before a positioning.
    virtual void ResetStretch() {}

    std::unique_ptr<TStreamBuffer> buffer;
    int32_t state = StateGood;
    const char* failureReason = nullptr;
};

// Objects read in the current stretch, in header order. The stream owns none of them; it
// notes which ones have an owner and which ones are still being read.
class TPReadObjects {
public:
    struct Entry {
        TStreamable* object;
        bool complete; // its fields have been read
    };
    void Clear() { entries.clear(); }
    size_t Count() const { return entries.size(); }
    Entry* At(size_t index) { return index < entries.size() ? &entries[index] : nullptr; }
    size_t Append(TStreamable* object);

private:
    std::vector<Entry> entries;
};

class ipstream : public virtual pstream {
public:
    ipstream() = default;
    explicit ipstream(std::unique_ptr<TStreamBuffer> buffer) : pstream(std::move(buffer)) {}

    // Raw reads. A read that cannot be satisfied in full leaves the destination as it was,
    // fails the stream and returns 0.
    int ReadBytes(void* data, size_t n);
    int ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }
    // A little-endian number of the width of T.
    template <class T>
    int ReadNumber(T& value)
    {
        static_assert((std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>);
        uint8_t raw[sizeof(T)];
        if (!ReadBytes(raw, sizeof(T)))
            return 0;
        return DecodeLittleEndian(raw, value);
    }
    int ReadU8(uint8_t& v) { return ReadBytes(&v, 1); }
    int ReadI8(int8_t& v) { return ReadBytes(&v, 1); }
    int ReadU16(uint16_t& v) { return ReadNumber(v); }
    int ReadI16(int16_t& v) { return ReadNumber(v); }
    int ReadU32(uint32_t& v) { return ReadNumber(v); }
    int ReadI32(int32_t& v) { return ReadNumber(v); }
    int ReadU64(uint64_t& v) { return ReadNumber(v); }
    int ReadI64(int64_t& v) { return ReadNumber(v); }

    // A counted string as a new zero-terminated buffer (free with delete[]); null for a
    // stored null string or on failure (see Failed).
    char* ReadString();
    // A counted string into buf (size bytes). Returns buf, or null when the stored string
    // is null or longer than size - 1: the field is then left empty (buf[0] = 0) and the
    // refused characters are skipped, so the stream stays in step (or fails when they are
    // missing).
    char* ReadStringInto(char* buf, size_t size);

    // An object pointer whose result the caller owns. Returns 1 with the object (null for
    // tag 0 or a back-reference beyond the table), or 0 with null when the read failed: bad
    // tag, bad header, unknown class, a failed field, or a back-reference to an object of
    // the table (every one of them already has its owner, or is still being read: taking it
    // would free it twice or make it own itself).
    int ReadObject(TStreamable*& object);
    // An object pointer the caller does not own: tag 0 or a back-reference only (the
    // object's owner is elsewhere in the stretch; it may be an object still being read).
    // A new object here fails the read.
    int ReadObjectRef(TStreamable*& object);
    // ReadObject, then a check of the class: an object of another class is disposed of and
    // the read fails.
    template <class T>
    int ReadObjectAs(T*& object)
    {
        return ReadObjectOfClass(object, true);
    }
    // ReadObjectAs, except that a back-reference to an object already read whole (the same
    // object stored twice) gives the caller a copy of it; a reference to an object still
    // being read (a cycle) fails as there.
    template <class T>
    int ReadObjectOrCopyAs(T*& object)
    {
        object = nullptr;
        TStreamable* raw = nullptr;
        bool shared = false;
        if (!ReadTaggedObject(raw, true, &shared))
            return 0;
        if (!raw)
            return 1;
        T* typed = dynamic_cast<T*>(raw);
        if (!typed) {
            if (!shared)
                DisposeStreamable(raw);
            Fail("stored object of an unexpected class");
            return 0;
        }
        object = shared ? new T(*typed) : typed;
        return 1;
    }

    // Reads '[' and the class name and finds its registration; null (stream failed) when
    // the mark, the name or the registration is missing.
    const TStreamableRegistration* ReadClassHeader();
    // Builds the object through the registration and reads its fields; the object enters
    // the table before its fields are read. Null (stream failed) when it fails.
    TStreamable* CreateAndReadObject(const TStreamableRegistration* registration);

    // Objects read in this stretch so far.
    size_t ObjectCount() const { return objects.Count(); }

protected:
    void ResetStretch() override;

private:
    template <class T>
    static int DecodeLittleEndian(const uint8_t* raw, T& value)
    {
        using Bits = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        Bits bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<Bits>(static_cast<Bits>(raw[i]) << (8 * i));
        std::memcpy(&value, &bits, sizeof(T));
        return 1;
    }
    // `shared` (when given) accepts a back-reference to a complete object in an owning
    // place and is set for it.
    int ReadTaggedObject(TStreamable*& object, bool owning, bool* shared = nullptr);
    template <class T>
    int ReadObjectOfClass(T*& object, bool owning)
    {
        object = nullptr;
        TStreamable* raw = nullptr;
        if (!ReadTaggedObject(raw, owning))
            return 0;
        if (!raw)
            return 1;
        object = dynamic_cast<T*>(raw);
        if (object)
            return 1;
        if (owning)
            DisposeStreamable(raw);
        Fail(owning ? "stored object of an unexpected class" : "referenced object of an unexpected class");
        return 0;
    }
    // Moves over n bytes inside the stretch; fails when they are not all there.
    int SkipBytes(size_t n);

    TPReadObjects objects;
    int32_t objectCounter = 0;
    int nesting = 0;
};

// Objects written in the current stretch, by address, with the id each one was given.
struct WrittenObjectRecord {
    const void* object;
    int32_t id;
};

class TPWrittenObjects : public TNSSortedCollection {
public:
    TPWrittenObjects() : TNSCollection(5, 5) {}
    ~TPWrittenObjects() override;
    const void* GetKey(const void* item) const override;
    int32_t Compare(const void* key1, const void* key2) const override;
    void DeleteItem(void* item) override;
    // The id of a written object, or -1.
    int32_t Find(const void* object);
};

class opstream : public virtual pstream {
public:
    opstream() = default;
    explicit opstream(std::unique_ptr<TStreamBuffer> buffer) : pstream(std::move(buffer)) {}
    ~opstream() override;

    // Raw writes; a write that does not complete fails the stream and returns 0.
    int WriteBytes(const void* data, size_t n);
    int WriteByte(uint8_t value) { return WriteBytes(&value, 1); }
    template <class T>
    int WriteNumber(T value)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
        using Bits = std::conditional_t<
            sizeof(T) == 1, uint8_t,
            std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
        Bits bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        uint8_t raw[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            raw[i] = static_cast<uint8_t>(bits >> (8 * i));
        return WriteBytes(raw, sizeof(T));
    }
    int WriteU8(uint8_t v) { return WriteByte(v); }
    int WriteI8(int8_t v) { return WriteNumber(v); }
    int WriteU16(uint16_t v) { return WriteNumber(v); }
    int WriteI16(int16_t v) { return WriteNumber(v); }
    int WriteU32(uint32_t v) { return WriteNumber(v); }
    int WriteI32(int32_t v) { return WriteNumber(v); }
    int WriteU64(uint64_t v) { return WriteNumber(v); }
    int WriteI64(int64_t v) { return WriteNumber(v); }

    // Null -> 0xFF; otherwise the length byte and the characters. A string of more than
    // 254 characters is not written: the stream fails and 0 is returned.
    int WriteString(const char* text);
    // Null -> tag 0; an object already written in this stretch -> tag 1 and its id;
    // otherwise tag 2 and WriteNewObject.
    int WriteObject(const TStreamable* object);
    // '[', the stream name, the fields, ']'. An unregistered class fails the stream.
    int WriteNewObject(const TStreamable* object);

protected:
    void ResetStretch() override;

private:
    TPWrittenObjects written;
    int32_t nextId = 0;
};

class iopstream : public ipstream, public opstream {
public:
    iopstream() = default;

protected:
    void ResetStretch() override
    {
        ipstream::ResetStretch();
        opstream::ResetStretch();
    }
};

// Owns a file buffer and opens it at construction.
class fpbase : public virtual pstream {
public:
    fpbase(const char* path, TFileBuffer::OpenMode mode);
};

// A file stream; every file stream of the system is opened for binary reading (the mode
// of the callers, 0 or 1, adds no output). A file that cannot be opened gives state 4
// and reads like an empty file.
class fpstream : public fpbase, public iopstream {
public:
    fpstream(const char* path, int32_t mode = 0);
};

// A new file (created or truncated) written through an object stream.
class ofpstream : public fpbase, public opstream {
public:
    explicit ofpstream(const char* path);
    // Flushes and closes the file; returns 1 when every write reached it.
    int Close();
};

// An input and output stream over bytes in memory.
class mempstream : public iopstream {
public:
    mempstream();
    explicit mempstream(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& Bytes() const;
};
