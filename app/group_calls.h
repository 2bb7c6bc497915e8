// How the shell reaches the current device group (theDeviceGroup): the group's operations
// are called straight from here. Each group call does nothing (and returns 0) while no group
// exists. Only the device selection dialog and the device data file loader of Device >
// Change are wired in (InstallSubsystems), so that a test can answer them; each does
// nothing (and returns 0) while it is not.
#pragma once
#include "engine/groups/device_group.h"
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"
#include "devlib/config_state.h"
#include "devlib/device_selection.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class QWidget;

// What a project holds of the group: the two option blocks, the file settings, the
// family-variable records, the NAND block and the checksum range.
struct GroupProjectState {
    ConfigState options{};
    ConfigState config{};
    FileIOParam fileParam{};
    std::vector<VariableRecord> records;
    NandPropertyBlock nand{};
    ChecksumRange range{};
};

struct DeviceGroupCalls {
    // The device selection dialog over the device library at libraryPath; 1 with the
    // chosen device in `chosen` when it ended with OK. The library is closed afterwards.
    std::function<int(const char* libraryPath, DeviceSelection& chosen, QWidget* parent)> selectDevice;
    // Loads the device data file of a selection and shows the new group's device: 1 when
    // the loader replaced the group (by the new one, or by none), 0 when it changed
    // nothing (missing file, wrong version).
    std::function<int(DeviceSelection& selection)> loadDeviceDataFile;
};

// The calls in use (empty until InstallSubsystems).
DeviceGroupCalls& GroupCalls();

// The group operation behind a device command id; the result is the group's. The
// mass-production id stands for RunMassProduction(0).
int RunGroupCommand(uint16_t id, QWidget* parent);
// LoadFile: from the load dialog (fromList 0; `path` receives the file loaded) or the
// listed path in `path` (fromList 1). `path` has room for 1024 characters.
int LoadGroupFile(int fromList, char* path);
void SetGroupBufferName(const char* name);
// Releases and deletes theDeviceGroup and clears it; the device view lets go of it too.
void DeleteDeviceGroup();
uint32_t GroupCapabilityFlags();
bool GroupConfigurationExists();
int SelectDevice(const char* libraryPath, DeviceSelection& chosen, QWidget* parent);
int LoadDeviceDataFile(DeviceSelection& selection);
// The buffer size of a selection's device definition, read without building a group; 0
// when it is not known.
uint64_t DeviceDefinitionBufferSize(const DeviceSelection& selection);
// Shows the current group's device in the device view under `selection`.
void ShowCurrentDevice(DeviceSelection& selection);
// The device view takes the group's checksum and size, and its file name when a load or
// save changed it; `repaint` draws it at once.
void RefreshDeviceView(int repaint);
// Project files: SaveProjectState with GetEditorState (as many records as the kernel
// header has family variables); LoadProjectState; SetEditorState; the buffer image at
// the stream's position.
int SaveGroupProjectState(GroupProjectState& state);
int LoadGroupProjectState(const GroupProjectState& state, int* parametersMatch);
void SetGroupEditorState(const ChecksumRange& range);
int SaveGroupBuffer(std::FILE* stream);
int LoadGroupBuffer(std::FILE* stream);
// NAND setting files: the 528-byte setting and the 576-byte property block.
int LoadGroupNandSettings(const uint8_t* settings, const uint8_t* properties);
int SaveGroupNandSettings(uint8_t* settings, uint8_t* properties);
