// Streamable collections: unsorted, sorted, and sorted lists of zero-terminated strings.
// Stored form: int32 count, int32 capacity, int32 step, the items; the sorted forms append
// int32 duplicates. The owns flag is not stored.
#pragma once
#include <cstdint>

#include "streams/collections.h"
#include "streams/object.h"

class ipstream;
class opstream;

class TCollection : public virtual TNSCollection, public TStreamable {
public:
    TCollection() = default;
    TCollection(int32_t capacity, int32_t step);

    const char* GetStreamName() const override;
    // Reads the stored form into an empty collection. A count that is negative or larger
    // than the bytes left could hold, or an item that fails, fails the stream; the items
    // read so far stay in the collection (so ReleaseContents frees them).
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // One item in its stored form: null with the stream failed when it cannot be read.
    virtual void* ReadItem(ipstream& is) = 0;
    virtual void WriteItem(const void* item, opstream& os) const = 0;

protected:
    // Count, capacity, step and items; the sorted form adds its flag after them.
    int ReadCollection(ipstream& is);
    void WriteCollection(opstream& os) const;
};

class TSortedCollection : public TNSSortedCollection, public TCollection {
public:
    TSortedCollection() = default;
    TSortedCollection(int32_t capacity, int32_t step);

    const char* GetStreamName() const override;
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;
};

// Items are zero-terminated strings allocated with new[] (freed with delete[]).
class TStringCollection : public TSortedCollection {
public:
    TStringCollection() = default;
    TStringCollection(int32_t capacity, int32_t step);

    const char* GetStreamName() const override;
    int32_t Compare(const void* key1, const void* key2) const override;
    void* ReadItem(ipstream& is) override;
    void WriteItem(const void* item, opstream& os) const override;
    void DeleteItem(void* item) override;
};
