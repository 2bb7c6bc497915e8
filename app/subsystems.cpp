#include "app/subsystems.h"

#include "app/commands.h"
#include "engine/groups/device_group.h"
#include "core/messages.h"
#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/project_wiring.h"
#include "app/qvapp.h"
#include "devlib/config_state.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/group_sheets.h"
#include "engine/groups/mem_group.h"
#include "hardware/link_checks.h"
#include "platform/events.h"
#include "ui/file_dialogs.h"
#include "ui/insertion_dialog.h"
#include "ui/mem_edit_dialog.h"
#include "ui/option_sheets.h"
#include "ui/para_page.h"
#include "ui/progress_dialog.h"
#include "ui/qt_event_pump.h"
#include "ui/sel_dev_dialog.h"
#include "ui/statistics_dialog.h"

#include <memory>
#include <string>

namespace {

std::unique_ptr<CProgressDialogSink> progressSink;
std::unique_ptr<CInsertionDialogSink> insertionSink;
std::unique_ptr<QtEventPump> eventPump;

TMemGroup* MemGroup() { return dynamic_cast<TMemGroup*>(theDeviceGroup); }

// The group's data-file name as the device view last took it.
std::string shownFileName;

// The device view takes the group's checksum and size, and its file name when a load or
// save changed it: a checksum display leaves a project's path in the File field.
void RefreshDeviceView(int repaint) {
    TMemGroup* g = MemGroup();
    if (!DeviceView || !g)
        return;
    DeviceView->SetChecksum(g->checksum);
    if (shownFileName != g->fileName) {
        shownFileName = g->fileName;
        DeviceView->fileName = g->fileName[0] ? g->fileName : "No File";
    }
    DeviceView->sizeText = g->SizeText();
    if (repaint)
        DeviceView->RedrawNow();
}

void ShowLoadedDevice(DeviceSelection& selection) {
    // LoadDeviceDataFile has already made the view let go of the old group.
    if (!DeviceView || !theDeviceGroup)
        return;
    DeviceView->SetDeviceInfo(&selection, theDeviceGroup->definition);
    DeviceView->SetSupplySources(&BoundKernel.vcc, &BoundKernel.vpp);
    if (TMemGroup* g = MemGroup()) {
        shownFileName = g->fileName;
        DeviceView->fileName = g->fileName[0] ? g->fileName : "No File";
    }
    RefreshDeviceView(1);
}

int RunCommand(uint16_t id, QWidget* parent) {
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

} // namespace

void InstallSubsystems() {
    DeviceGroupCalls& calls = GroupCalls();
    calls.selectDevice = SelectDeviceFromLibrary;
    calls.loadDeviceDataFile = [](DeviceSelection& selection) {
        const int replaced = LoadDeviceGroup(selection);
        ShowLoadedDevice(selection);
        return replaced;
    };
    calls.definitionBufferSize = DefinitionBufferSize;
    calls.showDevice = ShowLoadedDevice;
    calls.releaseAndDelete = [] { ReleaseDeviceGroup(); };
    calls.capabilityFlags = [] { return theDeviceGroup ? theDeviceGroup->CapabilityFlags() : 0u; };
    calls.configurationExists = [] { return theConfigState != nullptr; };
    calls.setBufferName = [](const char* name) {
        if (theDeviceGroup)
            theDeviceGroup->SetBufferName(name);
    };
    calls.runCommand = RunCommand;
    calls.loadFile = [](int fromList, char* path) {
        return theDeviceGroup ? theDeviceGroup->LoadFile(fromList, path) : 0;
    };
    InstallProjectCalls(calls);

    GroupSheets sheets = CurrentGroupSheets();
    sheets.deviceViewChanged = RefreshDeviceView;
    sheets.editBuffer = RunBufferEditor;
    sheets.editOptionsPage = EditOptionsPage;
    sheets.editConfiguration = [](QWidget* parent, const PageLayout* layout, ConfigDescriptor* descriptor) {
        return EditConfiguration(parent, layout, descriptor, theConfigState);
    };
    // OK shows the new values in the device view at once.
    sheets.editParameters = [](QWidget* parent, int count, KernelTables* tables, const TVarName* names) {
        const int accepted = EditProgrammingParameters(parent, count, tables, names);
        if (accepted && DeviceView)
            DeviceView->RedrawNow();
        return accepted;
    };
    SetGroupSheets(sheets);

    progressSink = std::make_unique<CProgressDialogSink>();
    SetProgressSink(progressSink.get());
    insertionSink = std::make_unique<CInsertionDialogSink>();
    SetInsertionSink(insertionSink.get());
    // The long operations hand the window its events through it.
    eventPump = std::make_unique<QtEventPump>();
    qv::SetEventPump(eventPump.get());
    SetStatisticsDialog(RunStatisticsDialog);
    InstallFileIODialogs();
}

void SetSubsystemsMainWindow(QWidget* mainWindow) {
    if (progressSink)
        progressSink->SetMainWindow(mainWindow);
    if (insertionSink)
        insertionSink->SetMainWindow(mainWindow);
}

void RemoveSubsystems() {
    CloseProgressDialog();
    SetProgressSink(nullptr);
    progressSink.reset();
    if (insertionSink)
        insertionSink->CloseInsertion();
    SetInsertionSink(nullptr);
    insertionSink.reset();
    qv::SetEventPump(nullptr);
    eventPump.reset();
    SetStatisticsDialog(nullptr);
    GroupCalls() = DeviceGroupCalls{};
    RemoveProjectCalls();
    SetGroupSheets(GroupSheets{});
}
