#include "app/subsystems.h"

#include "engine/groups/device_group.h"
#include "core/messages.h"
#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/project_wiring.h"
#include "app/qvapp.h"
#include "devlib/config_state.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/group_sheets.h"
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

namespace {

std::unique_ptr<CProgressDialogSink> progressSink;
std::unique_ptr<CInsertionDialogSink> insertionSink;
std::unique_ptr<QtEventPump> eventPump;

} // namespace

void InstallSubsystems()
{
    DeviceGroupCalls& calls = GroupCalls();
    calls.selectDevice = SelectDeviceFromLibrary;
    calls.loadDeviceDataFile = [](DeviceSelection& selection) {
        const int replaced = LoadDeviceGroup(selection);
        ShowCurrentDevice(selection);
        return replaced;
    };
    InstallProjectDialogs();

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

void SetSubsystemsMainWindow(QWidget* mainWindow)
{
    if (progressSink)
        progressSink->SetMainWindow(mainWindow);
    if (insertionSink)
        insertionSink->SetMainWindow(mainWindow);
}

void RemoveSubsystems()
{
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
    RemoveProjectDialogs();
    SetGroupSheets(GroupSheets{});
}
