/*
 * Builds a resource file in one pass, then goes back to complete the header. Put appends objects
 * and collects their entries in memory; Finish writes those entries as the index and fills in the
 * two header fields. Until Finish succeeds, the file has no usable index position.
 */
#include "streams/resource_writer.h"

#include <cstring>

#include "streams/pstream.h"
#include "streams/registry.h"

namespace {
const uint8_t HeaderSignature[4] = {'F', 'B', 'P', 'R'};
}

TResourceFileWriter::TResourceFileWriter(opstream& stream) : os(stream), index(0, 8)
{
    RegisterStreamsStreamables(); // the index is written as a stored object
    basePosition = os.Tell();
    os.WriteBytes(HeaderSignature, sizeof HeaderSignature);
    // Reserves offsets 4 to 11 for Finish, so the first object starts at offset 12.
    os.WriteI32(0);
    os.WriteI32(0);
}

TResourceFileWriter::~TResourceFileWriter() { index.ReleaseContents(); }

int TResourceFileWriter::Put(const char* key, const TStreamable* object)
{
    if (finished || !key || std::strlen(key) > MaxStreamStringLength || index.Find(key) || os.Failed())
        return 0;
    const int64_t start = os.Tell();
    if (start - basePosition > INT32_MAX)
        return 0;
    if (!os.Seek(start) || !os.WriteObject(object))
        return 0;
    const int64_t size = os.Tell() - start;
    const size_t length = std::strlen(key);
    // The index frees keys with delete[], so it needs its own new[] copy.
    char* copy = new char[length + 1];
    std::memcpy(copy, key, length + 1);
    index.Insert(new ResourceIndexEntry{static_cast<int32_t>(start - basePosition),
                                        static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size), copy});
    return 1;
}

int TResourceFileWriter::Finish()
{
    if (finished || os.Failed())
        return 0;
    // Set before the writes, so a failed Finish cannot be repeated or followed by Put.
    finished = true;
    const int64_t indexStart = os.Tell();
    if (indexStart - basePosition > INT32_MAX)
        return 0;
    if (!os.Seek(indexStart) || !os.WriteObject(&index))
        return 0;
    const int64_t end = os.Tell();
    // With base 0, an index from 100 to 150 gives a length of 142 and an index position of 100.
    const int64_t length = end - basePosition - 8;
    if (length > INT32_MAX)
        return 0;
    if (!os.Seek(basePosition + 4) || !os.WriteI32(static_cast<int32_t>(length))
        || !os.WriteI32(static_cast<int32_t>(indexStart - basePosition)))
        return 0;
    return os.Seek(end);
}
