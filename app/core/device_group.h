// The current device-operation group: one at a time, made by the device data file loader,
// replaced by the next load and deleted at shutdown; null while no device is selected.
#pragma once

class TProgramableDevGroup;

extern TProgramableDevGroup* theDeviceGroup;
