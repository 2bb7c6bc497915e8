// Stored classes used only by the stream tests, and a builder of stored bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "streams/object.h"
#include "streams/pstream.h"
#include "streams/stream_collections.h"

namespace streamtest {

// Numbers of each width, a counted string, a fixed 22-byte name, an owned child and a
// pointer it does not own.
class TTestRecord : public TObject, public TStreamable {
public:
    static TStreamable* CreateForRead() { return new TTestRecord(); }
    const char* GetStreamName() const override { return "TTestRecord"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;
    void ReleaseContents() override;

    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    char* text = nullptr;
    char shortName[22] = {};
    TTestRecord* child = nullptr;
    TStreamable* peer = nullptr;
};

// An unsorted collection owning TTestRecord items stored as object pointers.
class TTestList : public TCollection {
public:
    TTestList() = default;
    TTestList(int32_t capacity, int32_t step) : TCollection(capacity, step) {}
    static TStreamable* CreateForRead() { return new TTestList(); }
    const char* GetStreamName() const override { return "TTestList"; }
    void* ReadItem(ipstream& is) override;
    void WriteItem(const void* item, opstream& os) const override;
    void DeleteItem(void* item) override;
};

// Registers the classes above (and this library's); idempotent.
void RegisterTestStreamables();

// Little-endian bytes built field by field.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    Bytes& str(const std::string& s)
    {
        u8(static_cast<uint8_t>(s.size()));
        return raw(s);
    }
    Bytes& null() { return u8(0xFF); }
    Bytes& raw(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& raw(const Bytes& v) { return raw(v.b); }
    // Tag 2, '[' and the class name.
    Bytes& begin(const std::string& cls) { return u8(2).u8('[').str(cls); }
    Bytes& end() { return u8(']'); }
    Bytes& ref(uint16_t index) { return u8(1).u16(index); }
    size_t size() const { return b.size(); }
    // Overwrites a little-endian uint32 at an offset.
    void put32(size_t at, uint32_t v)
    {
        for (size_t i = 0; i < 4 && at + i < b.size(); ++i)
            b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    }
};

// The fields of a TTestRecord with the given numbers, text, name, child and peer bytes.
Bytes RecordBody(uint8_t u8, int16_t i16, uint32_t u32, int64_t i64, const Bytes& text, const Bytes& name,
                 const Bytes& child, const Bytes& peer);
// A whole record of zeros with an empty text and name and the given child and peer.
Bytes PlainRecord(const Bytes& child, const Bytes& peer);

} // namespace streamtest
