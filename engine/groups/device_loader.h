// The device data file loader: picks the family file of a selection's kernel kind, checks
// its version and makes the group of that kind theDeviceGroup.
#pragma once
#include "devlib/device_selection.h"
#include "devlib/family_files.h"

#include <cstdint>

// Loads the device data file of `selection`. 1 when the file was opened and its version
// matched: the previous group is then gone and theDeviceGroup is the new group, or null
// for a kind without a group class or a device that could not be loaded. 0 after an error
// box (missing file, wrong or missing version): nothing has changed.
int LoadDeviceGroup(DeviceSelection& selection);

// The buffer size of the selection's device definition, read from its family file without
// building a group (nothing changes, no message); 0 when the file or the definition cannot
// be read or the definition is no memory device.
uint64_t DefinitionBufferSize(const DeviceSelection& selection);

// ReleaseDevice, delete, and clear theDeviceGroup (nothing while there is none).
void ReleaseDeviceGroup();
