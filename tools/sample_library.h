// The sample device library and family data files the program is run and tested with.
#pragma once
#include <cstdint>
#include <string>

// Writes "devR720.rez" and the family data files of the sample devices into dir.
// Returns 1 when every file was written.
int WriteSampleLibrary(const std::string& dir);

// A device of the sample library as a device selection names it.
struct SampleDeviceEntry {
    const char* vendor = "";
    const char* name = "";
    int16_t kernelKind = 0;
    uint16_t definitionId = 0;
    uint16_t manufacturerCode = 0;
    uint16_t deviceCode = 0;
};
// The entry of a device name; false for a name the sample library does not hold.
bool FindSampleDevice(const std::string& name, SampleDeviceEntry& out);
