#include "devlib/device_lookup.h"

#include "devlib/catalogue.h"
#include "streams/resource_file.h"

#include <cstring>

void SetSelectionAttributes(DeviceSelection& s, const TDevice& device)
{
    s.kernelKind = device.kernelKind;
    s.definitionId = device.definitionId;
    s.manufacturerCode = device.manufacturerCode;
    s.deviceCode = device.deviceCode;
    s.idCodeIndex = device.idCodeIndex;
    s.deviceType = device.deviceType;
    s.adapterIndex = device.adapterIndex;
    s.noteIndex = device.noteIndex;
    s.extraAttribute = device.extraAttribute;
    s.firstAttribute = device.attribute1;
    s.secondAttribute = device.attribute2;
}

int SameNameWithoutBlanks(const char* a, const char* b)
{
    for (;;) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (*a != *b)
            return 0;
        if (*a == 0)
            return 1;
        ++a;
        ++b;
    }
}

int FindDeviceInLibrary(TResourceFile& library, DeviceSelection& selection)
{
    TVendorCollection* all = library.GetAs<TVendorCollection>("AllDevice");
    SetCurrentDeviceLibrary(&library);
    // The stored names are read within their fields.
    char vendorName[sizeof selection.vendorName + 1] = {};
    char deviceName[sizeof selection.deviceName + 1] = {};
    std::memcpy(vendorName, selection.vendorName, sizeof selection.vendorName);
    std::memcpy(deviceName, selection.deviceName, sizeof selection.deviceName);
    int found = 0;
    for (int32_t v = 0; all && v < all->GetCount(); ++v) {
        TVendor* vendor = all->Vendor(v);
        if (!vendor || std::strncmp(vendor->name, vendorName, sizeof vendor->name) != 0)
            continue;
        TDevPool* pool = vendor->Pool();
        if (deviceName[0] == 0 || !pool || pool->Count() == 0)
            continue;
        for (int i = 0; i < pool->Count(); ++i) {
            const char* name = pool->Name(i);
            if (!name || !SameNameWithoutBlanks(name, deviceName))
                continue;
            if (TDevice* device = pool->MakeDevice(i)) {
                SetSelectionAttributes(selection, *device);
                DisposeObject(device);
                found = 1;
            }
            break;
        }
    }
    DisposeObject(all);
    SetCurrentDeviceLibrary(nullptr);
    return found;
}
