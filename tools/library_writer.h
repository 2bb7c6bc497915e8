// Writes a device library ("devR720.rez"): "AllDevice", the vendor list in the order the
// vendors were added, and one device pool per vendor keyed by the vendor's name. Every
// addition is checked against what the reader accepts.
#pragma once
#include "devlib/catalogue.h"

#include <memory>
#include <string>
#include <vector>

class opstream;

class DeviceLibraryWriter {
public:
    DeviceLibraryWriter();
    ~DeviceLibraryWriter();

    // Names of 1 to 21 characters, unique by byte order; at most 1,000 vendors.
    int AddVendor(const char* name);
    // Names of 1 to 27 characters; indexes inside the catalogue tables; the vendor's name
    // pool at most 65,535 bytes and at most 65,535 devices.
    int AddDevice(const char* vendor, const TDevice& device);

    int WriteTo(opstream& os) const;
    int WriteFile(const std::string& path) const;
    bool HasVendor(const char* name) const { return FindVendor(name) >= 0; }

private:
    int FindVendor(const char* name) const;
    std::vector<std::unique_ptr<TVendor>> vendors;
    std::vector<std::unique_ptr<TDevPool>> pools;
};
