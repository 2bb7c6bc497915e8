#include "app/group_calls.h"

#include "app/commands.h"
#include "app/dev_view.h"
#include "devlib/kernel.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/mem_group.h"

#include <string>

namespace {

TMemGroup* MemGroup() { return dynamic_cast<TMemGroup*>(theDeviceGroup); }

// The group's data-file name as the device view last took it.
std::string shownFileName;

// The group's data file in the device view's File field, remembered as shown.
void ShowFileName(const TMemGroup& g)
{
    shownFileName = g.fileName;
    DeviceView->fileName = g.fileName[0] ? g.fileName : "No File";
}

} // namespace

DeviceGroupCalls& GroupCalls()
{
    static DeviceGroupCalls calls;
    return calls;
}

int RunGroupCommand(uint16_t id, QWidget* parent)
{
    TProgramableDevGroup* g = theDeviceGroup;
    if (!g)
        return 0;
    char path[1024] = {};
    switch (id) {
    case ID_FILE_LOAD: return g->LoadFile(0, path);
    case ID_FILE_SAVE: g->SaveFile(); return 1;
    case ID_DEVICE_EDIT: g->EditBuffer(); return 1;
    case ID_DEVICE_EDIT_ENCRYPTION:
    case ID_DEVICE_EDIT_EXTRA:
    case ID_DEVICE_TEST_BUFFER: g->EditAuxiliaryBuffer(); return 1;
    case ID_DEVICE_CONFIGURATION: return g->Configure(parent);
    case ID_OPTIONS_PARAMETERS: return g->EditParameters(parent);
    case ID_OPTIONS_OPERATION: return g->EditOperationOptions(parent);
    case ID_DEVICE_NAND_PROPERTIES: g->EditNandProperties(parent); return 1;
    case ID_DEVICE_READ: return g->Read();
    case ID_DEVICE_BLANK_CHECK: return g->BlankCheck();
    case ID_DEVICE_PROGRAM: return g->Program();
    case ID_DEVICE_VERIFY: return g->Verify();
    case ID_DEVICE_ERASE: return g->Erase();
    case ID_DEVICE_PROTECT: return g->Protect();
    case ID_DEVICE_FUNCTION_TEST: return g->FunctionTest();
    case ID_DEVICE_BLOCK_INFO: return g->GetBlockInformation();
    case ID_DEVICE_MASS_PRODUCTION: return g->RunMassProduction(0);
    default: return 0;
    }
}

int LoadGroupFile(int fromList, char* path) { return theDeviceGroup ? theDeviceGroup->LoadFile(fromList, path) : 0; }

void SetGroupBufferName(const char* name)
{
    if (theDeviceGroup)
        theDeviceGroup->SetBufferName(name);
}

void DeleteDeviceGroup()
{
    if (!theDeviceGroup)
        return;
    // The view holds pointers into the group's supply variables: drop them first.
    if (DeviceView)
        DeviceView->ForgetDeviceGroup();
    ReleaseDeviceGroup();
}

uint32_t GroupCapabilityFlags() { return theDeviceGroup ? theDeviceGroup->CapabilityFlags() : 0; }

bool GroupConfigurationExists() { return theDeviceGroup && theConfigState != nullptr; }

int SelectDevice(const char* libraryPath, DeviceSelection& chosen, QWidget* parent)
{
    if (!GroupCalls().selectDevice)
        return 0;
    return GroupCalls().selectDevice(libraryPath, chosen, parent);
}

int LoadDeviceDataFile(DeviceSelection& selection)
{
    // The load throws the current group away: the view lets go of it first.
    if (DeviceView)
        DeviceView->ForgetDeviceGroup();
    return GroupCalls().loadDeviceDataFile ? GroupCalls().loadDeviceDataFile(selection) : 0;
}

uint64_t DeviceDefinitionBufferSize(const DeviceSelection& selection) { return DefinitionBufferSize(selection); }

void ShowCurrentDevice(DeviceSelection& selection)
{
    // LoadDeviceDataFile has already made the view let go of the old group.
    if (!DeviceView || !theDeviceGroup)
        return;
    DeviceView->SetDeviceInfo(&selection, theDeviceGroup->definition);
    DeviceView->SetSupplySources(&BoundKernel.vcc, &BoundKernel.vpp);
    if (TMemGroup* g = MemGroup())
        ShowFileName(*g);
    RefreshDeviceView(1);
}

void RefreshDeviceView(int repaint)
{
    TMemGroup* g = MemGroup();
    if (!DeviceView || !g)
        return;
    DeviceView->SetChecksum(g->checksum);
    // A checksum display leaves a project's path in the File field.
    if (shownFileName != g->fileName)
        ShowFileName(*g);
    DeviceView->sizeText = g->SizeText();
    if (repaint)
        DeviceView->RedrawNow();
}

int SaveGroupProjectState(GroupProjectState& state)
{
    TProgramableDevGroup* g = theDeviceGroup;
    if (!g || !g->kernel)
        return 0;
    const int16_t count = g->kernel->header.familyVariableCount;
    state.records.assign(count > 0 ? static_cast<size_t>(count) : 0, VariableRecord{});
    g->SaveProjectState(state.options, state.config, state.fileParam, state.records.data(), &state.nand);
    g->GetEditorState(state.range);
    return 1;
}

int LoadGroupProjectState(const GroupProjectState& state, int* parametersMatch)
{
    TProgramableDevGroup* g = theDeviceGroup;
    return g ? g->LoadProjectState(state.options, state.config, state.fileParam, static_cast<int>(state.records.size()),
                                   state.records.data(), parametersMatch, &state.nand)
             : 0;
}

void SetGroupEditorState(const ChecksumRange& range)
{
    if (theDeviceGroup)
        theDeviceGroup->SetEditorState(range);
}

int SaveGroupBuffer(std::FILE* stream) { return theDeviceGroup ? theDeviceGroup->SaveBufferToStream(stream) : 0; }

int LoadGroupBuffer(std::FILE* stream) { return theDeviceGroup ? theDeviceGroup->LoadBufferFromStream(stream) : 0; }

int LoadGroupNandSettings(const uint8_t* settings, const uint8_t* properties)
{
    return theDeviceGroup ? theDeviceGroup->LoadNandSettings(settings, properties) : 0;
}

int SaveGroupNandSettings(uint8_t* settings, uint8_t* properties)
{
    if (!theDeviceGroup)
        return 0;
    theDeviceGroup->SaveNandSettings(settings, properties);
    return 1;
}
