#include "tools/library_writer.h"

#include "devlib/catalogue_tables.h"
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_writer.h"
#include "tools/writer_util.h"

#include <cstring>

DeviceLibraryWriter::DeviceLibraryWriter() { RegisterDevlibStreamables(); }
DeviceLibraryWriter::~DeviceLibraryWriter() = default;

int DeviceLibraryWriter::FindVendor(const char* name) const
{
    for (size_t i = 0; i < vendors.size(); ++i)
        if (ByteOrderCompare(vendors[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

int DeviceLibraryWriter::AddVendor(const char* name)
{
    size_t len = name ? std::strlen(name) : 0;
    if (len < 1 || len > kStoredVendorName)
        return WriterRefuse("vendor name \"%s\" must have 1 to 21 characters", name ? name : "");
    if (FindVendor(name) >= 0)
        return WriterRefuse("vendor \"%s\" added twice", name);
    if (vendors.size() >= static_cast<size_t>(kVendorRegistrySize))
        return WriterRefuse("more than %d vendors", kVendorRegistrySize);
    vendors.push_back(std::make_unique<TVendor>(name));
    pools.push_back(std::make_unique<TDevPool>());
    return 1;
}

int DeviceLibraryWriter::AddDevice(const char* vendor, const TDevice& device)
{
    int v = vendor ? FindVendor(vendor) : -1;
    if (v < 0)
        return WriterRefuse("device \"%s\" of unknown vendor \"%s\"", device.name, vendor ? vendor : "");
    size_t len = strnlen(device.name, sizeof device.name);
    if (len < 1 || len > kStoredDeviceName)
        return WriterRefuse("device name \"%s\" must have 1 to 27 characters", device.name);
    if (!DeviceIndexesValid(device.deviceType, device.idCodeIndex, device.adapterIndex, device.noteIndex))
        return WriterRefuse("device \"%s\": type, ID-code, adapter or note index outside its table", device.name);
    if (device.extraAttribute < INT16_MIN || device.extraAttribute > INT16_MAX)
        return WriterRefuse("device \"%s\": extra attribute beyond 16 bits", device.name);
    TDevPool& pool = *pools[static_cast<size_t>(v)];
    if (pool.Count() >= 65535 || size_t(pool.poolSize) + len + 1 > 65535)
        return WriterRefuse("device pool of \"%s\" full", vendor);
    pool.Add(device);
    return 1;
}

int DeviceLibraryWriter::WriteTo(opstream& os) const
{
    TResourceFileWriter writer(os);
    TVendorCollection list(static_cast<int32_t>(vendors.size()), 10);
    list.SetOwnsItems(0);
    for (const auto& v : vendors)
        list.Append(v.get());
    int ok = writer.Put("AllDevice", &list);
    for (size_t i = 0; ok && i < vendors.size(); ++i)
        ok = writer.Put(vendors[i]->name, pools[i].get());
    ok = writer.Finish() && ok;
    list.ReleaseContents();
    return ok ? 1 : WriterRefuse("the device library could not be written");
}

int DeviceLibraryWriter::WriteFile(const std::string& path) const
{
    ofpstream os(path.c_str());
    int ok = WriteTo(os);
    return os.Close() && ok ? 1 : WriterRefuse("cannot write %s", path.c_str());
}
