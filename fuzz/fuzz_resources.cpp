// Object streams and resource files with every stored class of the device library: one
// object read straight from the bytes, then the bytes as a resource file whose every
// indexed object is read.
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int registered = RegisterDevlibStreamables();
    (void)registered;
    std::vector<uint8_t> bytes(data, data + size);
    {
        mempstream is(bytes);
        TStreamable* object = nullptr;
        if (is.ReadObject(object) && object)
            DisposeStreamable(object);
    }
    TResourceFile file(new mempstream(bytes));
    TResourceCollection* index = file.Index();
    if (!index)
        return 0;
    std::vector<std::string> keys;
    for (int32_t i = 0; i < index->GetCount() && i < 256; ++i) {
        auto* entry = static_cast<ResourceIndexEntry*>(index->At(i));
        if (entry && entry->key)
            keys.emplace_back(entry->key);
    }
    for (const std::string& key : keys)
        if (TStreamable* object = file.Get(key.c_str()))
            DisposeStreamable(object);
    return 0;
}
