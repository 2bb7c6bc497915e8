/*
 * Routes each menu command to its handler and keeps the menus in step with the device group and
 * the recent lists. OnCommand first turns away what may not start during a running operation, then
 * dispatches: programmer work passes the checks of RunGuardedOperation, other group commands go
 * straight to RunGroupOperation. Both end in RunGroupCommand under a RunningOperation object,
 * which marks the frame busy for its scope. `menu` holds the items without the recent entries;
 * these are added to a copy each time the frame is given its menus.
 */
#include "app/qvapp.h"

#include "app/about_dialog.h"
#include "app/app_texts.h"
#include "app/commands.h"
#include "engine/groups/device_group.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/running_operation.h"
#include "buffer/file_utils.h"
#include "devlib/record_util.h"
#include "hardware/link_checks.h"
#include "hardware/self_test.h"
#include "ui/self_test_dialog.h"

namespace {

// A path as an item text: its '&' is no mnemonic.
std::string RecentItemText(const std::string& path)
{
    // Doubling does it: "R&D.bin" becomes "R&&D.bin", which the menu shows with a single '&'.
    std::string text;
    for (char c : path) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}

// Item ids follow the list position, so the third entry gets first + 2 and OnCommand can subtract
// `first` to find it again. An empty list adds no separator either.
void AppendRecentItems(MenuDrop& drop, const RecentList& list, uint16_t first)
{
    if (list.entries.empty())
        return;
    drop.items.push_back(SeparatorItem());
    for (size_t k = 0; k < list.entries.size() && k < kRecentEntries; ++k)
        drop.items.push_back(MenuItem{static_cast<uint16_t>(first + k), RecentItemText(list.entries[k])});
}

} // namespace

void QVAPP::OnCommand(uint16_t id)
{
    SystemState& s = theSystemState;
    if (frame_ && frame_->OperationRunning() && !CommandRunsDuringOperation(id))
        return; // the running operation pumps the window's events: nothing else may start
    switch (id) {
    case ID_DEVICE_CHANGE: OnChangeDevice(); return;
    case ID_OPTIONS_SEARCH_MACHINE: OnSearchMachine(); return;
    case ID_APP_ABOUT: OnAppAbout(); return;
    case ID_PROJECT_SAVE: OnSaveProject(); return;
    case ID_PROJECT_LOAD: OnLoadProject(); return;
    case ID_PROJECT_SAVE_NAND: OnSaveNandSetting(); return;
    case ID_PROJECT_LOAD_NAND: OnLoadNandSetting(); return;
    case ID_APP_EXIT:
        if (frame_)
            frame_->close();
        return;
    case ID_OPTIONS_MODULES:
        s.currentModule = 0;
        s.moduleSelection = 15;
        ApplyModuleSelection();
        return;
    case ID_OPTIONS_STATISTIC:
        if (EditStatisticsConfig() && DeviceView)
            DeviceView->RedrawNow();
        return;
    case ID_OPTIONS_LAST_STATE:
        enableLastState = enableLastState ? 0 : 1;
        if (frame_)
            frame_->SetEnableLastState(enableLastState);
        return;
    // The inner braces end `running` before the return and keep its initialization out of reach of
    // the later case labels, which C++ would otherwise reject.
    case ID_DIAG_SELF_TEST:
        if (s.demoMode) {
            LogMessage(LOG_Warning, "This function is not supported in demo mode !");
            return;
        }
        {
            // The dialog takes the operator's input until Exit: nothing else may start.
            RunningOperation running(frame_.get());
            theSelfTest.productName = ProductNameText();
            RunHardwareSelfTest(frame_.get());
        }
        return;
    // These commands need a programmer that answers, hence the guarded path; the later group that
    // ends in RunGroupOperation also works in demo mode.
    case ID_DEVICE_MASS_PRODUCTION:
    case ID_DEVICE_READ:
    case ID_DEVICE_BLANK_CHECK:
    case ID_DEVICE_PROGRAM:
    case ID_DEVICE_FUNCTION_TEST:
    case ID_DEVICE_VERIFY:
    case ID_DEVICE_PROTECT:
    case ID_DEVICE_ERASE:
    case ID_DEVICE_BLOCK_INFO: RunGuardedOperation(id); return;
    case ID_FILE_LOAD: LoadDataFile(0, ""); return;
    case ID_FILE_SAVE:
    case ID_DEVICE_EDIT:
    case ID_DEVICE_EDIT_ENCRYPTION:
    case ID_DEVICE_EDIT_EXTRA:
    case ID_DEVICE_TEST_BUFFER:
    case ID_DEVICE_NAND_PROPERTIES:
    case ID_DEVICE_CONFIGURATION:
    case ID_OPTIONS_PARAMETERS:
    case ID_OPTIONS_OPERATION: RunGroupOperation(id); return;
    default: break;
    }
    // The range test comes before the subtraction, so k cannot wrap. An id such as
    // ID_FILE_MRU_FIRST + 2 with only two entries gives k = 2 and is dropped by the size test.
    if (id >= ID_FILE_MRU_FIRST && id < ID_FILE_MRU_FIRST + 4) {
        const size_t k = static_cast<size_t>(id - ID_FILE_MRU_FIRST);
        if (!theDeviceGroup || k >= recentFiles.entries.size())
            return;
        // With fromList 1 LoadDataFile does not add to the list, so the promotion of entry k below
        // is what reorders it.
        LoadDataFile(1, recentFiles.entries[k]);
        // The entry used goes to the top, whether or not it loaded.
        if (k != 0) {
            PromoteRecentEntry(recentFiles, k);
            UpdateRecentMenus();
        }
        return;
    }
    if (id >= ID_PROJECT_MRU_FIRST && id < ID_PROJECT_MRU_FIRST + 4) {
        const size_t k = static_cast<size_t>(id - ID_PROJECT_MRU_FIRST);
        if (k >= recentProjects.entries.size())
            return;
        // A copy, so the text stays valid whatever happens to the list while the project opens.
        const std::string path = recentProjects.entries[k];
        OpenRecentProject(path);
        // The entry used goes to the top, whether or not it opened.
        if (k != 0) {
            PromoteRecentEntry(recentProjects, k);
            UpdateRecentMenus();
        }
        return;
    }
    // A command without its implementation yet says so instead of doing nothing.
    const CommandInfo* info = FindCommand(id);
    LogMessage(LOG_Warning, "%s : not implemented yet", info && info->toolTip ? info->toolTip : "This command");
}

void QVAPP::RunGroupOperation(uint16_t id)
{
    if (!theDeviceGroup || (frame_ && frame_->OperationRunning()))
        return;
    RunningOperation running(frame_.get());
    RunGroupCommand(id, frame_.get());
}

// `path` goes in holding the listed entry, or empty for Load File, and is read back after the load
// as the name for the recent list. The inner block ends the busy state before AddRecentFile sets
// the menus again.
void QVAPP::LoadDataFile(int fromList, const std::string& listed)
{
    if (!theDeviceGroup || (frame_ && frame_->OperationRunning()))
        return;
    char path[1024] = {};
    CopyRecordText(path, sizeof path, listed.c_str());
    int loaded = 0;
    {
        RunningOperation running(frame_.get());
        loaded = LoadGroupFile(fromList, path);
    }
    if (loaded && !fromList)
        AddRecentFile(path);
}

// The first failing check ends the command with its own log line; a missing device group ends it
// silently. The stored flags are tested before EnsureDeviceLink, so demo mode never gets as far as
// the link check.
void QVAPP::RunGuardedOperation(uint16_t id)
{
    SystemState& s = theSystemState;
    if (!theDeviceGroup)
        return;
    if (s.demoMode || s.noDeviceData) {
        LogMessage(LOG_Warning, "This function is not supported in demo mode !");
        return;
    }
    if (!s.moduleActive) {
        LogMessage(LOG_Warning, "No Active Module Found!!");
        return;
    }
    if (!EnsureDeviceLink()) {
        LogMessage(LOG_Warning, "Power on Quorvex-R720 and check USB port interface !");
        return;
    }
    ApplyModuleSelection();
    if (id == ID_DEVICE_MASS_PRODUCTION)
        OnMassProduction();
    else
        RunGroupOperation(id);
}

// Operation options, configuration and statistics, then the loop, whatever the dialogs
// returned: Cancel keeps the previous settings. The window stays locked from the first
// sheet to the end of the loop.
void QVAPP::OnMassProduction()
{
    if (frame_ && frame_->OperationRunning())
        return;
    RunningOperation running(frame_.get());
    // The steps call RunGroupCommand directly because RunGroupOperation would return at once while
    // `running` marks the frame busy. One object spans them all, so no other command slips in
    // between two sheets.
    RunGroupCommand(ID_OPTIONS_OPERATION, frame_.get());
    RunGroupCommand(ID_DEVICE_CONFIGURATION, frame_.get());
    if (EditStatisticsConfig())
        RedrawStatusView();
    RunGroupCommand(ID_DEVICE_MASS_PRODUCTION, frame_.get());
}

void QVAPP::OnChangeDevice()
{
    std::string path = DeviceLibraryPath();
    if (!FileExists(path.c_str())) {
        // Nothing else happens, but say where the library was looked for.
        LogMessage(LOG_Warning, "Device library not found: %s", path.c_str());
        return;
    }
    // The dialog works on a copy, so a cancelled choice leaves deviceSelection as it was.
    DeviceSelection chosen = deviceSelection;
    if (!SelectDevice(path.c_str(), chosen, frame_.get()))
        return;
    deviceSelection = chosen;
    // The options are reset before the new device's data is loaded, and the menus are rebuilt last
    // so that they reflect the group as it stands after the load.
    theSystemState.ResetOperationOptions();
    LoadDeviceDataFile(deviceSelection);
    RebuildMenu();
}

void QVAPP::OnAppAbout() { RunAboutBox(frame_.get()); }

void QVAPP::RebuildMenu()
{
    // `state` carries the previous values into the free RebuildMenu, and the results are stored
    // back so that UpdateRecentMenus can show the menus again without working them out anew.
    MenuState state{capabilities, hasConfiguration};
    ::RebuildMenu(menu, state, theDeviceGroup != nullptr, GroupCapabilityFlags(), GroupConfigurationExists());
    capabilities = state.capabilities;
    hasConfiguration = state.hasConfiguration;
    if (frame_)
        frame_->SetMenu(MenuWithRecentItems(), state, enableLastState);
}

// Data files can be loaded only into a device group: their items show while one exists.
MenuModel QVAPP::MenuWithRecentItems() const
{
    // Appending to `menu` itself would repeat the recent items at each update. The size tests skip
    // a drop-down that the loaded menu does not have.
    MenuModel shown = menu;
    if (theDeviceGroup && shown.drops.size() > kMenuFile)
        AppendRecentItems(shown.drops[kMenuFile], recentFiles, ID_FILE_MRU_FIRST);
    if (shown.drops.size() > kMenuProject)
        AppendRecentItems(shown.drops[kMenuProject], recentProjects, ID_PROJECT_MRU_FIRST);
    return shown;
}

void QVAPP::UpdateRecentMenus()
{
    if (frame_)
        frame_->SetMenu(MenuWithRecentItems(), MenuState{capabilities, hasConfiguration}, enableLastState);
}

void QVAPP::AddRecentFile(const std::string& path)
{
    // A zero result from AddRecentPath leaves the menus as they are shown.
    if (AddRecentPath(recentFiles, path))
        UpdateRecentMenus();
}

void QVAPP::AddRecentProject(const std::string& path)
{
    if (AddRecentPath(recentProjects, path))
        UpdateRecentMenus();
}
