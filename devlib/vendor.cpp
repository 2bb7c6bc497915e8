#include "core/messages.h"
#include "devlib/catalogue.h"
#include "devlib/record_util.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <cctype>
#include <cstring>

VendorRegistryTable VendorRegistry = {};
TVendorCollection* LastVendorListRead = nullptr;
char DeviceSearchText[kSearchTextLength + 1] = {};
// 0 accepts every type; any other value n accepts stored type n - 1.
int16_t DeviceTypeFilter = 0;

namespace {

TResourceFile* currentLibrary = nullptr;

void Unregister(const TVendor* vendor)
{
    VendorRegistryTable& r = VendorRegistry;
    for (int32_t i = 0; i < r.count; ++i)
        if (r.entries[i] == vendor) {
            for (int32_t j = i + 1; j < r.count; ++j)
                r.entries[j - 1] = r.entries[j];
            r.entries[--r.count] = nullptr;
            return;
        }
}

} // namespace

void SetCurrentDeviceLibrary(TResourceFile* library) { currentLibrary = library; }
TResourceFile* CurrentDeviceLibrary() { return currentLibrary; }

void SetDeviceSearchText(const char* text)
{
    size_t n = 0;
    for (size_t i = 0; text && text[i] && n < kSearchTextLength; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t')
            continue;
        DeviceSearchText[n++] = static_cast<char>(std::toupper(c));
    }
    DeviceSearchText[n] = 0;
}

bool VendorRegistryOwns(const TVendor* vendor)
{
    for (int32_t i = 0; i < VendorRegistry.count; ++i)
        if (VendorRegistry.entries[i] == vendor)
            return true;
    return false;
}

void ResetVendorRegistry()
{
    // Take the table first: a vendor's destructor would otherwise unregister itself.
    VendorRegistryTable taken = VendorRegistry;
    VendorRegistry = VendorRegistryTable{};
    for (int32_t i = 0; i < taken.count && taken.entries[i]; ++i) {
        TVendor* v = taken.entries[i];
        DisposeObject(v);
    }
}

std::string InOrderMatchRest(const char* text, const char* name)
{
    std::string upperName = UpperCaseName(name);
    size_t j = 0;
    size_t len = text ? std::strlen(text) : 0;
    for (char c : upperName)
        if (j < len && c == text[j])
            ++j;
    return std::string(text ? text + j : "");
}

// ---- TVendor ----

TVendor::TVendor(const char* text) { CopyRecordText(name, sizeof name, text); }

TStreamable* TVendor::CreateForRead()
{
    auto* v = new TVendor();
    if (VendorRegistry.count < kVendorRegistrySize) {
        VendorRegistry.entries[VendorRegistry.count++] = v;
        v->registered = true;
    }
    return v;
}

TVendor::~TVendor()
{
    if (registered && VendorRegistryOwns(this))
        Unregister(this);
    devices.ReleaseContents();
    if (pool)
        pool->Destroy();
}

TStreamable* TVendor::Read(ipstream& is)
{
    if (!is.ReadStringInto(name, kStoredVendorName + 1)) {
        RefuseRecord(is, "TVendor", "vendor name missing or longer than 21 characters");
        return this;
    }
    if (!registered)
        RefuseRecord(is, "TVendor", "more than 1,000 vendors in the device library");
    return this;
}

void TVendor::Write(opstream& os) const { os.WriteString(name); }

TDevPool* TVendor::Pool()
{
    if (!loaded) {
        loaded = 1;
        if (currentLibrary)
            pool = currentLibrary->GetAs<TDevPool>(name);
        if (!pool)
            LogMessage(LOG_Error, "Device pool of vendor %s not found !", name);
    }
    return pool;
}

bool TVendor::CacheCurrent() const
{
    return hasCache && cachedText == DeviceSearchText && cachedFilter == DeviceTypeFilter;
}

namespace {

bool Passes(const TDevPool& pool, int i, const std::string& rest)
{
    if (DeviceTypeFilter != 0 && pool.deviceType[static_cast<size_t>(i)] != DeviceTypeFilter - 1)
        return false;
    return InOrderMatchRest(rest.c_str(), pool.Name(i)).empty();
}

} // namespace

bool TVendor::FilterDevices()
{
    if (CacheCurrent())
        return devices.GetCount() > 0;
    hasCache = true;
    cachedText = DeviceSearchText;
    cachedFilter = DeviceTypeFilter;
    TDevPool* p = Pool();
    devices.DeleteAll();
    if (!p)
        return false;
    std::string rest = InOrderMatchRest(cachedText.c_str(), name);
    bool all = rest.empty() && cachedFilter == 0;
    for (int i = 0; i < p->Count(); ++i)
        if (all || Passes(*p, i, rest))
            if (TDevice* d = p->MakeDevice(i))
                devices.Append(d);
    return devices.GetCount() > 0;
}

bool TVendor::HasMatch()
{
    if (CacheCurrent())
        return devices.GetCount() > 0;
    hasCache = false;
    cachedText.clear();
    TDevPool* p = Pool();
    devices.DeleteAll();
    if (!p)
        return false;
    std::string rest = InOrderMatchRest(DeviceSearchText, name);
    if (rest.empty() && DeviceTypeFilter == 0)
        return true;
    for (int i = 0; i < p->Count(); ++i)
        if (Passes(*p, i, rest))
            return true;
    return false;
}

bool TVendor::FindDevice(int mode, int& index)
{
    if (mode < 0 || !FilterDevices())
        return false;
    for (int i = 0; i < devices.GetCount(); ++i) {
        const char* devName = devices.Device(i)->name;
        std::string key;
        if (mode == 0) {
            key = UpperCaseName((std::string(name) + devName).c_str(), 50);
        } else if (mode == 1) {
            const char* digit = devName;
            while (*digit && !std::isdigit(static_cast<unsigned char>(*digit)))
                ++digit;
            key = UpperCaseName(digit);
        } else {
            key = UpperCaseName(devName);
        }
        if (key.compare(0, cachedText.size(), cachedText) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

// ---- TVendorCollection ----

TVendorCollection::~TVendorCollection()
{
    if (LastVendorListRead == this)
        LastVendorListRead = nullptr;
}

TStreamable* TVendorCollection::CreateForRead()
{
    auto* c = new TVendorCollection();
    c->owns = 0; // its vendors belong to the VendorRegistry
    LastVendorListRead = c;
    return c;
}

void TVendorCollection::DeleteItem(void* item)
{
    auto* v = static_cast<TVendor*>(item);
    if (!VendorRegistryOwns(v))
        DisposeObject(v);
}
