// Helpers for the record tests: registration, in-memory resource files and object bytes.
#pragma once
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "streams/resource_writer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devtest {

// The fields of an object as its Write puts them.
inline std::vector<uint8_t> FieldBytes(const TStreamable& object)
{
    mempstream os;
    object.Write(os);
    return os.Bytes();
}

// A whole stored object: tag 2, '[', the class name, the fields, ']'.
inline std::vector<uint8_t> ObjectBytes(const char* className, const std::vector<uint8_t>& fields)
{
    std::vector<uint8_t> b{2, '[', static_cast<uint8_t>(std::strlen(className))};
    b.insert(b.end(), className, className + std::strlen(className));
    b.insert(b.end(), fields.begin(), fields.end());
    b.push_back(']');
    return b;
}

// Reads one stored object from bytes; null when the read fails.
inline TStreamable* ReadStored(const std::vector<uint8_t>& bytes)
{
    mempstream is(bytes);
    TStreamable* object = nullptr;
    if (!is.ReadObject(object))
        return nullptr;
    return object;
}

struct Disposer {
    void operator()(TStreamable* object) const { DisposeStreamable(object); }
};
using Owned = std::unique_ptr<TStreamable, Disposer>;

// An in-memory resource file filled by the callback.
inline std::unique_ptr<TResourceFile> MakeResourceFile(const std::function<void(TResourceFileWriter&)>& fill)
{
    RegisterDevlibStreamables();
    mempstream os;
    {
        TResourceFileWriter w(os);
        fill(w);
        w.Finish();
    }
    return std::make_unique<TResourceFile>(new mempstream(os.Bytes()));
}

// Little-endian byte builder for golden layouts.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        u8(uint8_t(v));
        return u8(uint8_t(v >> 8));
    }
    Bytes& u32(uint32_t v)
    {
        u16(uint16_t(v));
        return u16(uint16_t(v >> 16));
    }
    Bytes& u64(uint64_t v)
    {
        u32(uint32_t(v));
        return u32(uint32_t(v >> 32));
    }
    Bytes& str(const char* s)
    {
        u8(uint8_t(std::strlen(s)));
        b.insert(b.end(), s, s + std::strlen(s));
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

} // namespace devtest
