// Resource files: stored objects reached by text keys through a sorted index stored in the
// same file. Layout from the base position (where the header is found; leading blocks are
// skipped): "FBPR", int32 length (bytes from offset 8 to the end of the index), int32 index
// position, the stored objects, then the index, a stored TResourceCollection.
#pragma once
#include <cstdint>

#include "streams/object.h"
#include "streams/stream_collections.h"

class ipstream;

// Item of the index. Position and size count from the base position.
struct ResourceIndexEntry {
    int32_t position = 0;
    int32_t size = 0;
    char* key = nullptr; // new[]
};

// The index: entries sorted by key with the byte-order compare. Stored entry: int32
// position, int32 size, key as a counted string (a null key fails the read).
class TResourceCollection : public TStringCollection {
public:
    TResourceCollection() = default;
    TResourceCollection(int32_t capacity, int32_t step);
    static TStreamable* CreateForRead();

    const char* GetStreamName() const override;
    const void* GetKey(const void* item) const override;
    void* ReadItem(ipstream& is) override;
    void WriteItem(const void* item, opstream& os) const override;
    // Frees the entry and its key.
    void DeleteItem(void* item) override;
    // The entry of a key, or null.
    ResourceIndexEntry* Find(const char* key);
};

constexpr uint16_t ResourceSignatureFB = 0x4246; // "FB"
constexpr uint16_t ResourceSignaturePR = 0x5250; // "PR"
constexpr uint16_t ExecutableSignature = 0x5A4D; // "MZ"

class TResourceFile : public TObject {
public:
    // Takes ownership of the stream (an fpstream, or any input stream), finds the header
    // from the stream's position and reads the index. A file that cannot be opened, has no
    // header or an index that cannot be read gets an empty index.
    explicit TResourceFile(ipstream* stream);
    ~TResourceFile() override;
    TResourceFile(const TResourceFile&) = delete;
    TResourceFile& operator=(const TResourceFile&) = delete;

    // A newly read object for the key, owned by the caller (dispose with
    // DisposeStreamable); null when the key is absent or the object cannot be read (the
    // failure is logged).
    TStreamable* Get(const char* key);
    // Get, then a check of the class: an object of another class is disposed of, and
    // null returned.
    template <class T>
    T* GetAs(const char* key)
    {
        TStreamable* raw = Get(key);
        if (!raw)
            return nullptr;
        if (T* typed = dynamic_cast<T*>(raw))
            return typed;
        ReportWrongClass(key, raw);
        DisposeStreamable(raw);
        return nullptr;
    }
    // Writes only when modified, which nothing sets: this file is read-only.
    int Flush();

    int64_t BasePosition() const { return basePosition; }
    int32_t IndexPosition() const { return indexPosition; }
    bool HasHeader() const { return headerFound; }
    TResourceCollection* Index() const { return index; }
    ipstream* Stream() const { return stream; }

private:
    int FindHeader();
    void ReadIndex();
    void ReportWrongClass(const char* key, TStreamable* object);

    ipstream* stream = nullptr;
    int32_t modified = 0;
    int64_t basePosition = 0;
    int32_t indexPosition = 12;
    bool headerFound = false;
    TResourceCollection* index = nullptr;
};
