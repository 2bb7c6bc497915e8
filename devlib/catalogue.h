// The device catalogue of the device library "devR720.rez": the vendor list
// ("AllDevice"), one device pool per vendor (keyed by the vendor's name), devices built
// from pool columns, and the filtering of the device selection dialog.
#pragma once
#include "devlib/record_util.h"
#include "streams/object.h"
#include "streams/pstream.h"
#include "streams/stream_collections.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class TResourceFile;

constexpr size_t kDeviceNameSize = 29;   // at most 28 characters
constexpr size_t kStoredDeviceName = 27; // longest name a TDevice record stores
constexpr size_t kVendorNameSize = 23;
constexpr size_t kStoredVendorName = 21;
constexpr size_t kSearchTextLength = 51;
constexpr int kVendorRegistrySize = 1000;

// Upper-cased copy of at most limit characters of a name (null gives "").
std::string UpperCaseName(const char* text, size_t limit = std::string::npos);
// Byte-order compare of the upper-cased copies of at most limit characters.
int32_t CompareNamesUpper(const char* a, const char* b, size_t limit);

class TDevice : public TObject, public TStreamable {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDevice"; }
    // A type, ID-code, adapter or note index outside its table refuses the record.
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint16_t kernelKind = 0;
    uint16_t definitionId = 0;
    uint16_t manufacturerCode = 0;
    uint16_t deviceCode = 0;
    uint16_t idCodeIndex = 0;
    int32_t deviceType = 0;
    int32_t adapterIndex = 0;
    int32_t noteIndex = 0;
    int32_t extraAttribute = 0;
    uint32_t attribute1 = 0;
    uint32_t attribute2 = 0;
    char name[kDeviceNameSize] = {};
};

// One vendor's devices in column form. Not a TObject: disposed of by Destroy.
class TDevPool : public TStreamable {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDevPool"; }
    // Refuses name offsets outside the pool and indexes outside the catalogue tables; a
    // last name without its terminator is ended at the pool's end.
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // A new device from column index (null outside the pool).
    TDevice* MakeDevice(int index) const;
    void Destroy();
    int Count() const { return static_cast<int>(kernelKind.size()); }
    const char* Name(int index) const;

    // Appends a device (the writer's way of filling a pool).
    void Add(const TDevice& device);

    std::vector<uint16_t> nameOffset, kernelKind, definitionId;
    std::vector<int16_t> deviceType;
    std::vector<uint16_t> manufacturerCode, deviceCode, idCodeIndex;
    std::vector<int16_t> adapterIndex;
    std::vector<uint16_t> noteIndex;
    std::vector<int16_t> extraAttribute;
    std::vector<uint32_t> attribute1, attribute2;
    std::vector<char> pool; // zero-terminated names; one extra 0 after the stored bytes
    uint16_t poolSize = 0;  // stored bytes of the pool
};

class TVendor;

// A catalogue list of Item (TDevice or TVendor): items are appended in library and pool
// order and never sorted or searched by key; the key is the item's name compared case-
// insensitively over at most KeyLimit characters. Items are stored as object pointers.
template <class Item, size_t KeyLimit>
class TCatalogueCollection : public TSortedCollection {
public:
    const void* GetKey(const void* item) const override { return static_cast<const Item*>(item)->name; }
    int32_t Compare(const void* key1, const void* key2) const override
    {
        return CompareNamesUpper(static_cast<const char*>(key1), static_cast<const char*>(key2), KeyLimit);
    }
    // A missing item, or one of another class, refuses the list. A device stored twice is
    // read as a copy; a vendor has one owner and is refused.
    void* ReadItem(ipstream& is) override
    {
        Item* item = nullptr;
        int read = 0;
        if constexpr (std::is_copy_constructible_v<Item> && !std::is_same_v<Item, TVendor>)
            read = is.ReadObjectOrCopyAs(item);
        else
            read = is.ReadObjectAs(item);
        if (!read || !item) {
            RefuseRecord(is, GetStreamName(), is.Failed() ? "item unreadable or of another class" : "null item");
            return nullptr;
        }
        return item;
    }
    void WriteItem(const void* item, opstream& os) const override { os.WriteObject(static_cast<const Item*>(item)); }
    // Inserts at the end, without sorting; the index, or -1 when the list is full.
    int32_t Append(void* item)
    {
        const int32_t at = count;
        return InsertAt(at, item) ? at : -1;
    }

protected:
    // The most derived class constructs the shared TNSCollection (capacity and step).
    TCatalogueCollection() = default;
    // Makes an empty list a display copy of another: the same items in the same order,
    // never owned.
    void ShareItemsOf(const TNSCollection& source)
    {
        owns = 0;
        for (int32_t i = 0; i < source.GetCount(); ++i)
            InsertAt(count, source.At(i));
    }
};

class TDeviceCollection : public TCatalogueCollection<TDevice, kDeviceNameSize - 1> {
public:
    TDeviceCollection() : TDeviceCollection(10, 10) {}
    TDeviceCollection(int32_t capacity, int32_t step) : TNSCollection(capacity, step) {}
    // A display copy (capacity the source's count, step 10): same items, never owns them.
    explicit TDeviceCollection(const TDeviceCollection& source)
        : TNSCollection(source.GetCount(), 10), TCatalogueCollection()
    {
        ShareItemsOf(source);
    }
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDeviceCollection"; }
    void DeleteItem(void* item) override;
    TDevice* Device(int index) const { return static_cast<TDevice*>(At(index)); }
};

class TVendor : public TObject, public TStreamable {
public:
    TVendor() = default;
    // A vendor made in code (the library writer's); it does not enter the VendorRegistry.
    explicit TVendor(const char* name);
    ~TVendor() override;
    TVendor(const TVendor&) = delete;
    TVendor& operator=(const TVendor&) = delete;

    // Makes a vendor and enters it in the VendorRegistry, which then owns it.
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TVendor"; }
    // Refuses the vendor when it could not enter the registry (more than 1,000 vendors).
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // Rebuilds the device list for DeviceSearchText and DeviceTypeFilter (nothing is rebuilt
    // while both are unchanged); true when the list is not empty.
    bool FilterDevices();
    // Whether a device passes, without building any: a text that the vendor's name takes up
    // whole, with type filter 0, passes at once. Empties the device list and drops the
    // cache. A vendor without a pool has no match.
    bool HasMatch();
    // The first listed device whose key begins with the search text (mode 0 vendor and
    // device name, 1 the device name from its first digit, any other the device name).
    bool FindDevice(int mode, int& index);

    // The pool, read on first use from the current device library (null when missing).
    TDevPool* Pool();
    bool Registered() const { return registered; }

    char name[kVendorNameSize] = {};
    TDeviceCollection devices{30, 50};

private:
    bool CacheCurrent() const;
    TDevPool* pool = nullptr;
    int32_t loaded = 0;
    bool hasCache = false;
    std::string cachedText;
    int16_t cachedFilter = 0;
    bool registered = false;
};

class TVendorCollection : public TCatalogueCollection<TVendor, kVendorNameSize - 1> {
public:
    TVendorCollection() : TVendorCollection(10, 10) {}
    TVendorCollection(int32_t capacity, int32_t step) : TNSCollection(capacity, step) {}
    explicit TVendorCollection(const TVendorCollection& source)
        : TNSCollection(source.GetCount(), 10), TCatalogueCollection()
    {
        ShareItemsOf(source);
    }
    ~TVendorCollection() override;
    // The list read from a library: it does not own its vendors (the VendorRegistry does);
    // recorded as the last vendor list read.
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TVendorCollection"; }
    // Disposes of a vendor that the registry does not own.
    void DeleteItem(void* item) override;
    TVendor* Vendor(int index) const { return static_cast<TVendor*>(At(index)); }
};

// The vendor list most recently read (null after it has been disposed of).
extern TVendorCollection* LastVendorListRead;

// Vendors read from a library, owned here.
struct VendorRegistryTable {
    TVendor* entries[kVendorRegistrySize];
    int32_t count;
};
extern VendorRegistryTable VendorRegistry;
// Deletes every registered vendor and empties the table.
void ResetVendorRegistry();
bool VendorRegistryOwns(const TVendor* vendor);

// Search state of the device selection dialog.
extern char DeviceSearchText[kSearchTextLength + 1];
extern int16_t DeviceTypeFilter;
// Stores a typed text as the search text: upper case, blanks removed, at most 51
// characters.
void SetDeviceSearchText(const char* text);
// The open device library that vendors read their pools from, or null.
void SetCurrentDeviceLibrary(TResourceFile* library);
TResourceFile* CurrentDeviceLibrary();

// The in-order match: the rest of text after matching it greedily as a subsequence of the
// upper-cased name (empty when the whole text was found in order).
std::string InOrderMatchRest(const char* text, const char* name);
