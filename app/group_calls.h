// How the shell reaches the current device group (theDeviceGroup). The group class lives
// in the engine; its operations are wired in here, so the shell's commands, the machine
// search and the shutdown need nothing of it but these calls. Each call does nothing (and
// returns 0) while no group exists or no operation is wired in.
#pragma once
#include "engine/groups/device_group.h"
#include "devlib/device_selection.h"

#include <cstdint>
#include <functional>

class QWidget;

struct DeviceGroupCalls {
    // The group operation behind a device command id; the result is the group's. The
    // mass-production id stands for RunMassProduction(0).
    std::function<int(uint16_t id, QWidget* parent)> runCommand;
    std::function<void(const char* name)> setBufferName;
    // ReleaseDevice, then delete the group.
    std::function<void()> releaseAndDelete;
    std::function<uint32_t()> capabilityFlags;
    std::function<bool()> configurationExists;
    // The device selection dialog over the device library at libraryPath; 1 with the
    // chosen device in `chosen` when it ended with OK. The library is closed afterwards.
    std::function<int(const char* libraryPath, DeviceSelection& chosen, QWidget* parent)> selectDevice;
    // Loads the device data file of a selection; replaces (or clears) theDeviceGroup.
    std::function<void(DeviceSelection& selection)> loadDeviceDataFile;
};

// The calls in use (empty until the engine installs its own).
DeviceGroupCalls& GroupCalls();

int RunGroupCommand(uint16_t id, QWidget* parent);
void SetGroupBufferName(const char* name);
// Releases and deletes theDeviceGroup and clears it; the device view lets go of it too.
void DeleteDeviceGroup();
uint32_t GroupCapabilityFlags();
bool GroupConfigurationExists();
int SelectDevice(const char* libraryPath, DeviceSelection& chosen, QWidget* parent);
void LoadDeviceDataFile(DeviceSelection& selection);
