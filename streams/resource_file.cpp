/*
 * Opens a resource file and rebuilds its objects on demand. The constructor walks the leading
 * blocks to the header, then loads the index; Get looks a key up there, seeks and lets the stream
 * build the object. Offsets kept in the file are added to the base position that the header search
 * leaves behind, so that search must come first.
 */
#include "streams/resource_file.h"

#include "core/messages.h"
#include "streams/pstream.h"
#include "streams/registry.h"

TResourceCollection::TResourceCollection(int32_t initialCapacity, int32_t initialStep)
{
    step = initialStep;
    SetCapacity(initialCapacity);
}

TStreamable* TResourceCollection::CreateForRead() { return new TResourceCollection(); }

const char* TResourceCollection::GetStreamName() const { return "TResourceCollection"; }

const void* TResourceCollection::GetKey(const void* item) const
{
    return static_cast<const ResourceIndexEntry*>(item)->key;
}

void* TResourceCollection::ReadItem(ipstream& is)
{
    int32_t position = 0;
    int32_t size = 0;
    if (!is.ReadI32(position) || !is.ReadI32(size))
        return nullptr;
    char* key = is.ReadString();
    if (!key) {
        // A null key without a stream failure must be turned into one: ReadCollection tests only
        // the stream, and would otherwise keep a null entry and read on.
        if (!is.Failed())
            is.Fail("index entry without a key");
        return nullptr;
    }
    return new ResourceIndexEntry{position, size, key};
}

void TResourceCollection::WriteItem(const void* item, opstream& os) const
{
    const auto* entry = static_cast<const ResourceIndexEntry*>(item);
    os.WriteI32(entry->position);
    os.WriteI32(entry->size);
    os.WriteString(entry->key);
}

void TResourceCollection::DeleteItem(void* item)
{
    auto* entry = static_cast<ResourceIndexEntry*>(item);
    if (!entry)
        return;
    delete[] entry->key;
    delete entry;
}

ResourceIndexEntry* TResourceCollection::Find(const char* key)
{
    if (!key)
        return nullptr;
    int32_t at = 0;
    if (!Search(key, at))
        return nullptr;
    return static_cast<ResourceIndexEntry*>(At(at));
}

TResourceFile::TResourceFile(ipstream* source) : stream(source)
{
    // Must precede ReadIndex, because the stream finds the factory of the index by its class name.
    RegisterStreamsStreamables(); // the index is a stored object of this library
    if (stream && FindHeader())
        ReadIndex();
    if (!index) {
        index = new TResourceCollection(0, 8);
        // When a header was found, its stored index position is kept even if the index could not
        // be read.
        if (!headerFound)
            indexPosition = 12;
    }
}

void TResourceFile::ReadIndex()
{
    // Checked apart from Seek: with a base position above zero, a small negative offset would
    // still give a valid file position, in front of the header.
    if (indexPosition < 0) {
        LogMessage(LOG_Error, "Resource index position %d is invalid", indexPosition);
        return;
    }
    TStreamable* read = nullptr;
    if (!stream->Seek(basePosition + indexPosition) || !stream->ReadObject(read)) {
        LogMessage(LOG_Error, "Resource index cannot be read: %s",
                   stream->FailureReason() ? stream->FailureReason() : "position outside the file");
        return;
    }
    index = dynamic_cast<TResourceCollection*>(read);
    // A successful read can also give a null object; that case passes without a message, and the
    // constructor then supplies the empty index.
    if (!index && read) {
        LogMessage(LOG_Error, "Resource index is not a TResourceCollection");
        DisposeStreamable(read);
    }
}

TResourceFile::~TResourceFile()
{
    Flush();
    DisposeObject(index);
    delete stream;
}

int TResourceFile::FindHeader()
{
    basePosition = stream->Tell();
    modified = 0;
    const int64_t end = stream->Size();
    for (;;) {
        // The three fields read below take 2 + 2 + 4 = 8 bytes.
        if (basePosition + 8 > end)
            return 0;
        if (!stream->Seek(basePosition))
            return 0;
        uint16_t signature = 0;
        uint16_t w1 = 0;
        uint32_t w2 = 0;
        if (!stream->ReadU16(signature) || !stream->ReadU16(w1) || !stream->ReadU32(w2))
            return 0;
        if (signature == ExecutableSignature) {
            // Length of a DOS executable image: pages of 512 bytes, the last one partly used.
            const int64_t pages = static_cast<uint16_t>(w2);
            // w1 is the number of bytes used in the last page, 0 meaning a full one. With 3 pages
            // and w1 = 100, (-100 & 511) is 412 unused bytes, so the advance is 1536 - 412 = 1124,
            // which is two full pages plus 100.
            const int64_t advance = pages * 512 - ((-static_cast<int64_t>(w1)) & 511);
            if (advance <= 0)
                return 0; // no forward progress: not a usable chain
            basePosition += advance;
        } else if (signature == ResourceSignatureFB && w1 == ResourceSignaturePR) {
            int32_t stored = 0;
            // The 8 bytes already read hold the signature and the length, so the stream now stands
            // at the index position. basePosition still points at the signature.
            if (!stream->ReadI32(stored))
                return 0;
            headerFound = true;
            indexPosition = stored;
            return 1;
        } else if (signature == ResourceSignatureFB) {
            // Rounds down to 16 bytes and adds 16, so the walk moves forward even when w2 is 0.
            // For w2 = 40 the step is 32 + 16 = 48. The sum is made in 64 bits and cannot wrap.
            basePosition += static_cast<int64_t>(w2 & ~0xFu) + 16;
        } else {
            return 0;
        }
    }
}

TStreamable* TResourceFile::Get(const char* key)
{
    ResourceIndexEntry* entry = index ? index->Find(key) : nullptr;
    if (!entry || !stream)
        return nullptr;
    TStreamable* object = nullptr;
    // The entry's size is not consulted: ReadObject itself determines how many bytes it takes.
    if (entry->position < 0 || !stream->Seek(basePosition + entry->position) || !stream->ReadObject(object)) {
        LogMessage(LOG_Error, "Resource \"%s\" cannot be read: %s", key,
                   stream->FailureReason() ? stream->FailureReason() : "position outside the file");
        return nullptr;
    }
    return object;
}

void TResourceFile::ReportWrongClass(const char* key, TStreamable* object)
{
    // Needs a live, non-null object, so GetAs calls this before it disposes of the object.
    LogMessage(LOG_Error, "Resource \"%s\" holds an object of the unexpected class %s", key, object->GetStreamName());
}

int TResourceFile::Flush()
{
    // Nothing sets the modified flag: resource files are only read.
    return 1;
}
