// The class registry: one global table of stored classes sorted by stream name, through
// which an input stream builds an object from the class name stored in front of it.
//
// Registration is explicit: each library has one idempotent function that registers its
// classes (RegisterStreamsStreamables here), and the application calls them at start-up.
// Such a function holds function-local static registration records:
//
//   int RegisterDevlibStreamables()
//   {
//       static TStreamableRegistration dev("TDev", TDev::CreateForRead);
//       ...
//       return 1;
//   }
#pragma once
#include <cstdint>

#include "streams/collections.h"
#include "streams/object.h"

using TStreamableFactory = TStreamable* (*)();

// One record per stored class. The record must outlive its use (a static object); the
// first registration creates the registry, a name already present is silently ignored,
// and the first record destroyed at exit deletes the registry.
class TStreamableRegistration {
public:
    TStreamableRegistration(const char* name, TStreamableFactory factory);
    ~TStreamableRegistration();
    TStreamableRegistration(const TStreamableRegistration&) = delete;
    TStreamableRegistration& operator=(const TStreamableRegistration&) = delete;

    const char* const name;
    const TStreamableFactory factory;
    // The whole object behind the TStreamable interface a factory returns is reached with
    // dynamic_cast, so no offset is kept.
};

// Sorted by name with the byte-order compare; never owns its records.
class TStreamableTypes : public TNSSortedCollection {
public:
    TStreamableTypes(int32_t capacity, int32_t step);
    const void* GetKey(const void* item) const override;
    int32_t Compare(const void* key1, const void* key2) const override;
    // The registration of a stream name, or null.
    const TStreamableRegistration* Lookup(const char* name);
};

// Null before the first registration and after the registry has been deleted.
extern TStreamableTypes* theStreamableTypes;

// The registration of a stream name, or null (also when no registry exists).
const TStreamableRegistration* FindStreamableRegistration(const char* name);

// Registers the stored classes of this library ("TResourceCollection"); may be called any
// number of times. Returns 1.
int RegisterStreamsStreamables();
