// The device data file loader: picks the family file of a selection's kernel kind, checks
// its version and makes the group of that kind theDeviceGroup.
#pragma once
#include "app/core/device_selection.h"

#include <cstdint>

struct FamilyFileRow {
    int32_t kernelKind;
    const char* baseName; // seven characters; the file is baseName + ".rez"
};
constexpr int kFamilyFileRows = 24;
// The 24 rows in search order, then the default row {32000, "Dummy__"}.
extern const FamilyFileRow FamilyFileTable[kFamilyFileRows + 1];

// The row of a kernel kind (the kind taken as signed 16 bits), else the default row.
const FamilyFileRow& FindFamilyFile(uint16_t kernelKind);

// Loads the device data file of `selection`. 1 when the file was opened and its version
// matched: the previous group is then gone and theDeviceGroup is the new group, or null
// for a kind without a group class or a device that could not be loaded. 0 after an error
// box (missing file, wrong or missing version): nothing has changed.
int LoadDeviceGroup(DeviceSelection& selection);

// ReleaseDevice, delete, and clear theDeviceGroup (nothing while there is none).
void ReleaseDeviceGroup();
