#include "engine/groups/device_loader.h"

#include "engine/groups/device_group.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "buffer/file_utils.h"
#include "devlib/dev_records.h"
#include "devlib/kernel.h"
#include "devlib/record_util.h"
#include "engine/device_notes.h"
#include "engine/groups/addtab_group.h"
#include "engine/groups/beep_group.h"
#include "engine/groups/mcu_mem_group.h"
#include "engine/groups/mem_group.h"
#include "platform/atomic_file.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <cstdio>
#include <new>

namespace {

// The group class of a kernel kind, or null for a kind that has none.
TProgramableDevGroup* CreateGroup(int32_t kind, DeviceSelection& selection, TResourceFile* file)
{
    switch (kind) {
    case 0:
    case 10: return new (std::nothrow) TMemGroup(selection, file);
    case 100:
    case 110: return new (std::nothrow) TBEEPGroup(selection, file);
    case 200:
    case 210: return new (std::nothrow) TMCUMemGroup(selection, file);
    case 300:
    case 310: return new (std::nothrow) TAddTabMemGroup(selection, file);
    case 400:
    case 410: return new (std::nothrow) TAddTabMCUGroup(selection, file);
    default: return nullptr;
    }
}

} // namespace

void ReleaseDeviceGroup()
{
    TProgramableDevGroup* group = theDeviceGroup;
    if (group == nullptr)
        return;
    // The global is cleared first, so code that runs during the release finds no current group.
    // ReleaseDevice is a separate call because a base destructor can no longer reach a derived
    // override.
    theDeviceGroup = nullptr;
    group->ReleaseDevice();
    delete group;
}

namespace {

// The family file of a selection's kernel kind in the program directory; 0 when the path
// does not fit or no regular file is there.
int FamilyFilePath(const DeviceSelection& selection, char (&path)[1024])
{
    std::snprintf(path, sizeof path, "%s.rez", FindFamilyFile(selection.kernelKind).baseName);
    return MakeProgramPath(path, sizeof path) && FileExists(path);
}

} // namespace

uint64_t DefinitionBufferSize(const DeviceSelection& selection)
{
    char path[1024];
    if (!FamilyFilePath(selection, path))
        return 0;
    TResourceFile file(new fpstream(path, 0));
    TDev* dev = file.GetAs<TDev>(MakeRecordKey('D', selection.definitionId).c_str());
    const TMemDev* mem = dynamic_cast<const TMemDev*>(dev);
    const uint64_t size = mem != nullptr ? mem->bufferSize : 0;
    DisposeObject(dev);
    return size;
}

int LoadDeviceGroup(DeviceSelection& selection)
{
    char path[1024];
    if (!FamilyFilePath(selection, path)) {
        const std::string problem = qv::RegularFileProblem(path);
        ShowError("Cannot not open file : %s !\n%s", path, FileReasonLine(path, problem).c_str());
        return 0;
    }

    TResourceFile* file = new TResourceFile(new fpstream(path, 0));
    TVersion* version = file->GetAs<TVersion>("Version");
    if (version == nullptr || version->version != kDataFileVersion) {
        ShowError("Data file version unmatched !");
        DisposeObject(file);
        DisposeObject(version);
        return 0;
    }
    DisposeObject(version);

    ReleaseDeviceGroup();
    const int32_t kind = static_cast<int16_t>(selection.kernelKind);
    TProgramableDevGroup* group = CreateGroup(kind, selection, file);
    SystemState& ss = theSystemState;
    if (group == nullptr) {
        // No group takes the file over; the device is refused, not left without commands
        // that silently do nothing.
        DisposeObject(file);
        ShowError("The device %s %s has no device operations in this program !", selection.vendorName,
                  selection.deviceName);
        ss.noDeviceData = 0;
        return 1;
    }
    if (!group->IsComplete()) {
        // A device that could not be loaded leaves no half-made group behind.
        group->ReleaseDevice();
        delete group;
        ss.noDeviceData = 1;
        return 1;
    }
    theDeviceGroup = group;

    const int note = 12 + selection.noteIndex;
    if (selection.noteIndex > 0 && note < kDeviceNoteCount)
        AskUser(0x402, "%s", DeviceNoteText(note));
    ss.noDeviceData = 0;
    return 1;
}
