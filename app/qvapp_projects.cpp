// QVAPP's project files: the reader and writer, Save Project, Load Project and the recent
// projects.
#include "app/qvapp.h"

#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/project_dialogs.h"
#include "app/project_format.h"
#include "app/running_operation.h"
#include "buffer/file_utils.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/catalogue.h"
#include "devlib/device_lookup.h"
#include "platform/atomic_file.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The unique_ptr in ReadProjectFile closes the file through this on each of its returns. It does
// not call the deleter for a null pointer, so a failed fopen needs no extra test.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// loadingProject is 1 while a project is read, whichever way the read ends.
class LoadingProject {
public:
    LoadingProject() { theSystemState.loadingProject = 1; }
    ~LoadingProject() { theSystemState.loadingProject = 0; }
    // A copy's destructor would clear the flag while the original is still reading.
    LoadingProject(const LoadingProject&) = delete;
    LoadingProject& operator=(const LoadingProject&) = delete;
};

// The device of a project in the device library: 1 found (attributes filled), 0 not
// found, -1 no library; the two failures after their box.
int LookUpProjectDevice(DeviceSelection& selection)
{
    const std::string library = DeviceLibraryPath();
    std::string problem = qv::RegularFileProblem(library);
    auto* stream = problem.empty() ? new fpstream(library.c_str(), 0) : nullptr;
    if (!stream || !stream->Good()) {
        if (problem.empty())
            problem = std::strerror(errno);
        delete stream;
        ShowError("Cannot not open file : %s !\n%s", library.c_str(), FileReasonLine(library, problem).c_str());
        return -1;
    }
    auto file = std::make_unique<TResourceFile>(stream);
    const int found = FindDeviceInLibrary(*file, selection);
    ResetVendorRegistry();
    file.reset();
    if (!found)
        ShowError("The device : %s %s is not found !\n%s", selection.vendorName, selection.deviceName,
                  FileReasonLine(library, "no such device in the device library").c_str());
    return found;
}

ProjectRunFields RunFieldsOf(const SystemState& s)
{
    ProjectRunFields r;
    r.currentModule = s.currentModule;
    r.moduleSelection = s.moduleSelection;
    r.targetCount = s.targetCount;
    r.maxFailures = s.maxFailures;
    r.statisticsEnabled = s.statisticsEnabled;
    r.currentCount = s.currentCount;
    r.failureCount = s.failureCount;
    return r;
}

// A module number beyond the four modules becomes 0; the selection keeps the four bits.
void ApplyRunFields(const ProjectRunFields& r, SystemState& s)
{
    s.currentModule = r.currentModule <= 3 ? r.currentModule : 0;
    s.moduleSelection = r.moduleSelection & 15;
    s.targetCount = r.targetCount;
    s.maxFailures = r.maxFailures;
    s.statisticsEnabled = r.statisticsEnabled;
    s.currentCount = r.currentCount;
    s.failureCount = r.failureCount;
}

constexpr char kCutImage[] = "the file ends before its buffer image does";

// "Wrong file format or file is corrupt !" with the file and what is wrong with it; 0.
int ReportCorruptProject(const std::string& path, const char* reason)
{
    ShowError("Wrong file format or file is corrupt !\n%s", FileReasonLine(path, reason).c_str());
    return 0;
}

void ReportIncompatible(uint16_t version)
{
    const double v = version / 100.0;
    ShowWarning("The project file, originally created by Ver.%1.2f is incompatible with the current version "
                "Please reset all the Options, then save as a new project file.",
                v);
    LogMessage(LOG_Warning, "The project file (Ver.%1.2f) is incompatible with the current version.", v);
    LogMessage(LOG_Warning, "Please reset all the Options, then save as a new project file.");
}

void ReportParametersDiffer()
{
    ShowWarning("The Algorithm Parameters load from project file are different with default setting "
                "Please make sure they are correct !");
    LogMessage(LOG_Warning, "The Algorithm Parameters load from project file are different with default setting.");
    LogMessage(LOG_Warning, "Please make sure they are correct !");
}

} // namespace

int QVAPP::ReadProjectFile(const std::string& path, ProjectDescription& description)
{
    // The image load pumps the window's events: nothing else may start meanwhile.
    RunningOperation running(frame_.get());
    LoadingProject loading;
    std::string problem;
    std::unique_ptr<std::FILE, FileCloser> in(qv::OpenRegularFile(path, &problem));
    if (!in) {
        ShowError("Cannot not open file : %s !\n%s", path.c_str(), FileReasonLine(path, problem).c_str());
        return 0;
    }
    // Everything up to the NAND block is read and checked before anything changes.
    ProjectHead head;
    if (!ReadProjectHead(in.get(), head, description))
        return ReportCorruptProject(path, "no project file, or it ends early");
    DeviceSelection selection = head.selection;
    if (LookUpProjectDevice(selection) != 1)
        return 0;
    // So is the length of the buffer image the device needs.
    if (BytesLeftInFile(in.get()) < DeviceDefinitionBufferSize(selection))
        return ReportCorruptProject(path, kCutImage);

    // The run settings are reset only for a device that was found; a loader that keeps
    // the previous group (missing or old family file) gets them and the selection back.
    const SystemState settings = theSystemState;
    const DeviceSelection previous = deviceSelection;
    theSystemState.ResetOperationOptions();
    deviceSelection = selection;
    if (!LoadDeviceDataFile(deviceSelection)) {
        theSystemState = settings;
        deviceSelection = previous;
        ShowCurrentDevice(deviceSelection);
        return 0;
    }
    // The loader has reported a device it could not build.
    if (!theDeviceGroup) {
        RebuildMenu();
        return 0;
    }
    ForgetProgressCancel();
    const int applied = ApplyProject(in.get(), head);
    // The group has changed: the menus follow it even when the rest fails.
    if (!applied) {
        if (ProgressWasCancelled()) {
            // The operator's stop during the image, not a damaged file.
            LogMessage(LOG_Warning, "File read cancelled: the buffer keeps what was read !");
            LogMessage(LOG_Error, "File read incomplete !");
        } else {
            ReportCorruptProject(path, kCutImage);
        }
        RebuildMenu();
    }
    return applied;
}

// 0 when the NAND block or the buffer image is cut short, or the image load was stopped.
int QVAPP::ApplyProject(std::FILE* in, const ProjectHead& head)
{
    GroupProjectState state;
    // The family's own flags decide whether the file holds a NAND block.
    if ((GroupCapabilityFlags() & kNandCapability) && !ReadProjectNandBlock(in, head.version, state.nand))
        return 0;
    ApplyRunFields(head.run, theSystemState);
    if (head.hasRange)
        SetGroupEditorState(head.range);
    state.options = head.options;
    state.config = head.config;
    state.fileParam = head.fileParam;
    state.records = head.records;
    int parametersMatch = 1;
    if (!LoadGroupProjectState(state, &parametersMatch))
        ReportIncompatible(head.version);
    if (parametersMatch == 0)
        ReportParametersDiffer();
    return LoadGroupBuffer(in);
}

int QVAPP::WriteProjectFile(const std::string& path, const ProjectDescription& description, int* error)
{
    if (error)
        *error = 0;
    RunningOperation running(frame_.get());
    GroupProjectState state;
    if (!SaveGroupProjectState(state))
        return 0;
    const std::vector<uint8_t> head =
        EncodeProjectHead(description, deviceSelection, state.options, state.config, state.fileParam, state.records,
                          RunFieldsOf(theSystemState), state.range);
    qv::AtomicFile out(path);
    if (!out.IsOpen()) {
        if (error)
            *error = out.Error();
        ShowError("Cannot not open file : %s !\n%s", path.c_str(), FileReasonLine(path, out.Problem()).c_str());
        return 0;
    }
    out.Write(head.data(), head.size());
    if (GroupCapabilityFlags() & kNandCapability)
        out.Write(state.nand.bytes, sizeof state.nand.bytes);
    ForgetProgressCancel();
    if (!SaveGroupBuffer(out.Stream())) {
        out.Fail();
        if (ProgressWasCancelled()) {
            // The operator's stop: the temporary file goes with `out`, an old file stays.
            LogMessage(LOG_Warning, "File write cancelled: no file was written !");
            return 0;
        }
    }
    if (!out.Commit()) {
        if (error)
            *error = out.Error();
        ShowError("File write error !\n%s", FileReasonLine(path, out.Problem()).c_str());
        return 0;
    }
    return 1;
}

void QVAPP::ReportLoadedProject(const std::string& path, const ProjectDescription& description)
{
    RebuildMenu();
    if (DeviceView) {
        DeviceView->fileName = path;
        DeviceView->RedrawNow();
    }
    ShowInfo("Load project file : %s !", path.c_str());
    LogMessage(LOG_Info, "Load project : %s !", path.c_str());
    LogMessage(LOG_Info, "Description  : %s", DescriptionText(description).c_str());
    LogMessage(LOG_Info, "Author       : %s", AuthorText(description).c_str());
}

void QVAPP::OnSaveProject()
{
    if (!theDeviceGroup)
        return;
    const ProjectDialogCalls& dialogs = ProjectDialogs();
    std::string path;
    if (!dialogs.choosePath || !dialogs.choosePath(ProjectFileChoice(true, ""), path))
        return;
    RememberChosenFile(path, theSystemState.lastProjectDir, lastProjectName);

    // Saving over a project offers its texts.
    ProjectDescription offered{};
    ReadProjectDescription(path, offered);
    std::string description = DescriptionText(offered), author = AuthorText(offered);
    if (!dialogs.describe || !dialogs.describe(path, description, author))
        return;
    if (!WriteProjectFile(path, MakeProjectDescription(description, author)))
        return;
    LogMessage(LOG_Info, "Save environment to : %s !", FileNameOf(path).c_str());
    AddRecentProject(path);
}

void QVAPP::OnLoadProject()
{
    const ProjectDialogCalls& dialogs = ProjectDialogs();
    std::string path;
    if (!dialogs.choosePath || !dialogs.choosePath(ProjectFileChoice(false, lastProjectName), path))
        return;
    RememberChosenFile(path, theSystemState.lastProjectDir, lastProjectName);
    ProjectDescription description{};
    if (!ReadProjectFile(path, description))
        return;
    ReportLoadedProject(path, description);
    AddRecentProject(path);
}

void QVAPP::OpenRecentProject(const std::string& path)
{
    ProjectDescription description{};
    if (ReadProjectFile(path, description))
        ReportLoadedProject(path, description);
}
