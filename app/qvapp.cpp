#include "app/qvapp.h"

#include "app/app_texts.h"
#include "app/command_line.h"
#include "engine/groups/device_group.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/msg_log.h"
#include "app/search_lock.h"
#include "app/state_files.h"
#include "app/window_placement.h"
#include "buffer/file_utils.h"
#include "devlib/engsect/static_record_list.h"
#include "devlib/registration.h"
#include "hardware/cspi25xx.h"
#include "hardware/link_checks.h"
#include "platform/atomic_file.h"
#include "platform/bridge/notices.h"
#include "streams/registry.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

QVAPP theApp;

namespace {

void SetMachineIdentity(const ProgrammerSerial& serial)
{
    std::memcpy(theSystemState.machineId, serial.bytes, sizeof theSystemState.machineId);
    FormatMachineSerial(theSystemState.machineId, theSystemState.machineSerial);
    std::memset(WindowPlacementSection, 0, sizeof WindowPlacementSection);
    std::memcpy(WindowPlacementSection, theSystemState.machineSerial, sizeof theSystemState.machineSerial);
}

CMsgLog* LogPane() { return dynamic_cast<CMsgLog*>(LogView); }

void LogStateWriteFailure(const std::string& path, int error)
{
    if (error != 0)
        LogMessage(LOG_Warning, "Cannot write state file : %s (%s) !", path.c_str(), std::strerror(error));
    else
        LogMessage(LOG_Warning, "Cannot write state file : %s !", path.c_str());
}

// A state file in the data directory; "" while there is no data directory.
std::string StateFilePath(const char* name)
{
    const char* dir = theSystemState.dataDir;
    size_t len = strnlen(dir, sizeof theSystemState.dataDir);
    if (len == 0 || len == sizeof theSystemState.dataDir)
        return {};
    return std::string(dir, len) + name;
}

// Writing a state file that fails is logged with its reason (the errno the failed write
// left, read first); reading one that is missing is not reported.
void ReportStateWrite(int ok, const std::string& path)
{
    const int error = errno;
    if (!ok && !path.empty())
        LogStateWriteFailure(path, error);
}

// The two outcomes of a search as the log shows them.
void LogProgrammerFound()
{
    LogMessage(LOG_Info, "Found %s - %s", ProductNameText().c_str(), theSystemState.machineSerial);
}
void LogDemoMode() { LogMessage(LOG_Error, "%s not found! System force to Demo mode!", ProductNameText().c_str()); }

// What the bridge layer found: which bridge is in use, or why none could be opened.
void LogBridgeNotices()
{
    for (const qv::bridge::Notice& notice : qv::bridge::TakeNotices()) {
        LogText(static_cast<int16_t>(notice.level), notice.text);
        if (notice.text.rfind("USB bridge: ", 0) == 0)
            theSystemState.bridgeText = notice.text;
    }
}

} // namespace

std::string DeviceLibraryPath() { return std::string(ProgramDirectory()) + "devR720.rez"; }

QVAPP::QVAPP() = default;

QVAPP::~QVAPP() = default;

int QVAPP::InitInstance(const QStringList& arguments)
{
    // The program directory is the current directory.
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    SetProgramDirectory(error ? "" : cwd.string().c_str());

    // What saves killed in an earlier run left in the data directory.
    const std::string dataDir = StateFilePath("");
    if (!dataDir.empty())
        qv::RemoveStaleTemporaries(dataDir, [](const std::string& name) { return IsOwnDataFileName(name) != 0; });

    // The stored classes, before anything reads a resource file.
    RegisterStreamsStreamables();
    RegisterDevlibStreamables();

    // The profile: QSettings under the company key.
    QCoreApplication::setOrganizationName(QStringLiteral("Veltronix Dedozuvod Corp."));
    QCoreApplication::setApplicationName(QStringLiteral("XQVR720"));

    ConnectAtStartUp();
    // The framework's own recent-file list is not shown in any menu: nothing to load.

    commandLineText_ = CommandLineProject(arguments);
    if (!ProcessShellCommand())
        return 0;

    menu = LoadMenuResource();
    TrimDiagnosticsMenu(menu);
    RebuildMenu();

    frame_->ActivateFrame();
    frame_->setWindowTitle(QString::fromStdString(WindowTitleText()));

    OnSearchMachine();
    RestoreLastState();
    return 1;
}

void QVAPP::ConnectAtStartUp()
{
    // The programmer is opened only under the lock file, so no other copy opens it at
    // the same time; the lock is let go at once, the machine search takes it again.
    MachineSearchLock lock(theSystemState.lockFilePath);
    if (!lock.Held())
        return;
    ProgrammerSerial serial;
    if (ConnectProgrammer(&serial))
        SetMachineIdentity(serial);
}

// The main frame with its panes; the document it would open holds no data.
int QVAPP::ProcessShellCommand()
{
    frame_ = std::make_unique<CMainFrame>();
    frame_->onCommand = [this](uint16_t id) { OnCommand(id); };
    frame_->onClose = [this] { SaveLastState(); };
    SetStatusViewRedraw([] {
        if (DeviceView)
            DeviceView->RedrawNow();
    });
    return 1;
}

void QVAPP::OnSearchMachine()
{
    MachineSearchLock lock(theSystemState.lockFilePath);
    if (!lock.Held()) {
        if (frame_)
            frame_->SetDemoSign(theSystemState.demoMode != 0);
        return; // another copy is searching: nothing changes
    }
    SystemState& s = theSystemState;
    CMsgLog* log = frame_ ? frame_->LogPane() : nullptr;

    ProgrammerSerial serial;
    if (ConnectProgrammer(&serial)) {
        SetMachineIdentity(serial);
        if (log)
            log->SwitchLogFile(LogFileBase(s.machineSerial));
        LogBridgeNotices();
        uint32_t version = 0;
        qv::bridge::CurrentBridge().SPI_GetDriverVersion(theProgrammer->m_hDevice, &version);
        char text[64];
        std::snprintf(text, sizeof text, "USB driver version : %x.%02x.%02x.%02x", (version >> 24) & 0xFF,
                      (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);
        s.driverVersionText = text;
        theProgrammer->LoadVccCalibration(&theProgrammer->m_bCalibrated);
        LogProgrammerFound();
        if (frame_)
            frame_->setWindowTitle(QString::fromStdString(MainWindowTitle(s.machineSerial)));
        SetGroupBufferName(s.machineSerial);
        s.demoMode = 0;
    } else {
        if (frame_)
            frame_->setWindowTitle(QString::fromStdString(WindowTitleText()));
        if (log)
            log->SwitchLogFile("Message");
        SetGroupBufferName("mainbuf");
        s.driverVersionText.clear();
        s.machineInfoText.clear();
        s.bridgeText.clear();
        LogBridgeNotices();
        LogDemoMode();
        s.demoMode = 1;
    }
    if (frame_)
        frame_->SetDemoSign(s.demoMode != 0);
    // Leaving the scope deletes the lock file and lets go of it.
}

void QVAPP::LogSearchResult()
{
    if (!theSystemState.demoMode) {
        LogProgrammerFound();
        if (theSystemState.noDeviceData)
            LogMessage(LOG_Warning, "CF card size limited!!");
    } else {
        LogDemoMode();
    }
}

void QVAPP::RestoreLastState()
{
    ReadStateFiles();
    int loaded = 0;
    if (!commandLineText_.empty())
        loaded = OpenCommandLineProject();
    if (!loaded && enableLastState)
        loaded = OpenLastStateProject();
    if (loaded)
        LogSearchResult();
    ReadRecentFiles();
}

void QVAPP::SaveLastState()
{
    if (CMsgLog* log = LogPane())
        log->WriteSummary();
    WriteEnableLastState();
    if (theDeviceGroup) {
        if (enableLastState)
            WriteLastStateProject();
        WriteFoldersAndRecentFiles();
        DeleteDeviceGroup();
    }
}

void QVAPP::StopRunningOperation()
{
    if (!frame_ || !frame_->OperationRunning())
        return;
    RequestProgressAbort(); // what Cancel does: every chunk from now on ends the run
    operationAbort = 1;
}

int QVAPP::ExitInstance(int exitCode)
{
    frame_.reset();
    SetStatusViewRedraw(nullptr);
    if (theProgrammer)
        theProgrammer->Close();
    DeviceHistory.clear();
    DeviceHistory.shrink_to_fit();
    FreeStaticRecordLists();
    return exitCode;
}

// The project named on the command line, reported as Load Project reports it (the recent
// list stays as it is).
int QVAPP::OpenCommandLineProject()
{
    const std::string path =
        ResolveCommandLineProject(commandLineText_, ProgramDirectory(), theSystemState.lastProjectDir);
    ProjectDescription description{};
    if (path.empty() || !ReadProjectFile(path, description))
        return 0;
    ReportLoadedProject(path, description);
    return 1;
}

std::string QVAPP::LastStateProjectPath() const
{
    const SystemState& s = theSystemState;
    return StateFilePath(s.demoMode ? kDemoLastStateName : (LogFileBase(s.machineSerial) + ".dat").c_str());
}

// The last state loads silently; a missing file is no error.
int QVAPP::OpenLastStateProject()
{
    const std::string path = LastStateProjectPath();
    ProjectDescription description{};
    if (path.empty() || !FileExists(path.c_str()) || !ReadProjectFile(path, description))
        return 0;
    RebuildMenu();
    return 1;
}

// A missing or damaged state file is skipped: what it would fill keeps its value.
void QVAPP::ReadStateFiles()
{
    std::string folders = StateFilePath(kFolderFileName);
    if (!folders.empty())
        ReadFolderFile(folders, theSystemState);
    std::string lastState = StateFilePath(kLastStateFileName);
    if (!lastState.empty())
        ReadLastStateFile(lastState, enableLastState);
}

void QVAPP::ReadRecentFiles()
{
    std::string path = StateFilePath(kRecentFileName);
    if (!path.empty() && ReadRecentFile(path, recentFiles, recentProjects))
        UpdateRecentMenus();
}

void QVAPP::WriteEnableLastState()
{
    std::string path = StateFilePath(kLastStateFileName);
    if (!path.empty())
        ReportStateWrite(WriteLastStateFile(path, enableLastState), path);
}

void QVAPP::WriteFoldersAndRecentFiles()
{
    std::string folders = StateFilePath(kFolderFileName);
    if (!folders.empty())
        ReportStateWrite(WriteFolderFile(folders, theSystemState), folders);
    std::string recent = StateFilePath(kRecentFileName);
    if (!recent.empty())
        ReportStateWrite(WriteRecentFile(recent, recentFiles, recentProjects), recent);
}
void QVAPP::WriteLastStateProject()
{
    const std::string path = LastStateProjectPath();
    int error = 0;
    if (!path.empty() && !WriteProjectFile(path, MakeProjectDescription("Last status !", "System"), &error))
        LogStateWriteFailure(path, error);
}
