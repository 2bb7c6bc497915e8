/*
 * Maps stream names to the factories of stored classes. A record inserts itself into the global
 * table from its constructor, and lookups search that same table, so a class can be found only
 * once its record has been constructed.
 */
#include "streams/registry.h"

#include "streams/resource_file.h"

TStreamableTypes* theStreamableTypes = nullptr;

TStreamableRegistration::TStreamableRegistration(const char* streamName, TStreamableFactory createForRead)
    : name(streamName), factory(createForRead)
{
    if (!theStreamableTypes)
        theStreamableTypes = new TStreamableTypes(5, 5);
    theStreamableTypes->Insert(this);
}

TStreamableRegistration::~TStreamableRegistration()
{
    // The first record destroyed at exit takes the registry with it (its array only).
    delete theStreamableTypes;
    // Null makes the delete in later record destructors do nothing and lets
    // FindStreamableRegistration answer null.
    theStreamableTypes = nullptr;
}

TStreamableTypes::TStreamableTypes(int32_t initialCapacity, int32_t initialStep)
{
    step = initialStep;
    SetCapacity(initialCapacity);
    owns = 0;
}

// Compare casts both keys to strings, and Lookup searches with a bare name, so this must return
// the name and not the record.
const void* TStreamableTypes::GetKey(const void* item) const
{
    return static_cast<const TStreamableRegistration*>(item)->name;
}

int32_t TStreamableTypes::Compare(const void* key1, const void* key2) const
{
    return ByteOrderCompare(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

const TStreamableRegistration* TStreamableTypes::Lookup(const char* streamName)
{
    if (!streamName)
        return nullptr;
    int32_t index = 0;
    if (!Search(streamName, index))
        return nullptr;
    return static_cast<const TStreamableRegistration*>(At(index));
}

const TStreamableRegistration* FindStreamableRegistration(const char* streamName)
{
    return theStreamableTypes ? theStreamableTypes->Lookup(streamName) : nullptr;
}

int RegisterStreamsStreamables()
{
    // Constructed on the first call only, so repeated calls insert nothing.
    static TStreamableRegistration resourceCollection("TResourceCollection", TResourceCollection::CreateForRead);
    return 1;
}
