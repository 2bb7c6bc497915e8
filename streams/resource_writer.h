// Writes resource files that TResourceFile reads: the header, each stored object at its own
// position, the index sorted by key, and the length and index position patched into the
// header.
#pragma once
#include <cstdint>

#include "streams/object.h"
#include "streams/resource_file.h"

class opstream;

class TResourceFileWriter {
public:
    // Writes a header with zero length and index position at the stream's position (the
    // base position). The stream stays the caller's and must outlive the writer.
    explicit TResourceFileWriter(opstream& stream);
    ~TResourceFileWriter();
    TResourceFileWriter(const TResourceFileWriter&) = delete;
    TResourceFileWriter& operator=(const TResourceFileWriter&) = delete;

    // Writes the object (a stretch of its own) and records it under the key. Returns 0 for
    // a null or over-long key, a key already put, a finished writer or a failed write.
    int Put(const char* key, const TStreamable* object);
    // Writes the index and patches the header; returns 1 when every write succeeded.
    // Nothing can be put afterwards.
    int Finish();

    int64_t BasePosition() const { return basePosition; }

private:
    opstream& os;
    int64_t basePosition = 0;
    bool finished = false;
    TResourceCollection index;
};
