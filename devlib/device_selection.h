// The chosen device: vendor and device name and the numeric attributes of the device
// catalogue entry. Held by the application object; the device view, the device data file
// loader and the project files read it. Its first 52 bytes (the two names) head every
// project file.
#pragma once
#include <cstddef>
#include <cstdint>

struct DeviceSelection {
    char vendorName[23];   // zero-terminated, zero-filled after the terminator
    char deviceName[29];   // the same
    uint16_t kernelKind;   // picks the device data file and the group class
    uint16_t definitionId; // the "D" record of the device definition
    uint16_t manufacturerCode;
    uint16_t deviceCode;
    uint16_t idCodeIndex; // 0: the two codes above; else a row of the ID-code table
    int32_t deviceType;   // 0 EPROM, 1 Flash, 2 MCU
    int32_t adapterIndex;
    int32_t noteIndex;
    int32_t extraAttribute;
    uint32_t firstAttribute;
    uint32_t secondAttribute;
};

static_assert(sizeof(DeviceSelection) == 88, "the record is stored as 88 bytes");
static_assert(offsetof(DeviceSelection, kernelKind) == 52);
static_assert(offsetof(DeviceSelection, deviceType) == 64);
static_assert(offsetof(DeviceSelection, secondAttribute) == 84);
