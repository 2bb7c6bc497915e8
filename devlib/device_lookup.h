// A chosen device in the device library: the selection's numeric attributes from a
// catalogue entry, and the lookup of a stored selection's vendor and device by name.
#pragma once
#include "devlib/device_selection.h"

class TDevice;
class TResourceFile;

// Copies the device's attributes into the fields after the two names (kernel kind to
// second attribute); the names stay as they are.
void SetSelectionAttributes(DeviceSelection& selection, const TDevice& device);

// 1 when the names are equal once every blank is taken out of both.
int SameNameWithoutBlanks(const char* a, const char* b);

// Looks the selection's vendor (exactly) and device (blanks ignored) up in the library's
// "AllDevice" list; every vendor of that name is visited and the last one that holds the
// device gives the attributes. 1 when a device was found. The library is the current
// device library while the pools are read; the vendors read stay in the VendorRegistry
// for the caller to release (ResetVendorRegistry).
int FindDeviceInLibrary(TResourceFile& library, DeviceSelection& selection);
