// The application object: start-up, the machine search that chooses between the
// programmer and demo mode, the menu commands with their guards, and shutdown. It owns
// the device selection, the menus, the recent lists and the main frame.
#pragma once
#include "devlib/device_selection.h"
#include "app/menu_model.h"
#include "app/project_format.h"
#include "app/state_files.h"

#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class QVAPP {
public:
    QVAPP();
    ~QVAPP();
    QVAPP(const QVAPP&) = delete;
    QVAPP& operator=(const QVAPP&) = delete;

    // Start-up; `arguments` as the application object has them (its own options taken
    // out). Returns 1 when start-up succeeded, 0 to end the program.
    int InitInstance(const QStringList& arguments);
    // Closes the programmer and frees what the run held; returns the exit code.
    int ExitInstance(int exitCode = 0);

    // Opens the programmer under the lock file or falls back to demo mode; switches the
    // log to a file of its own for this run. Options > Search Machine.
    void OnSearchMachine();
    // The state files, the command-line or last-state project, then the recent lists.
    void RestoreLastState();
    // Before the main window closes: the log summary, the state files, and the device
    // group is released.
    void SaveLastState();

    // SIGTERM and SIGINT: a running device operation stops at its next chunk, as Cancel
    // makes it (its end powers the socket off).
    void StopRunningOperation();

    // Every command the main frame does not carry out itself.
    void OnCommand(uint16_t id);
    void OnChangeDevice();
    void OnAppAbout();
    // Adapts the menus to the current device group and shows them.
    void RebuildMenu();

    CMainFrame* MainFrame() const { return frame_.get(); }

    DeviceSelection deviceSelection{};
    uint32_t capabilities = 0;
    int32_t hasConfiguration = 0;
    std::string lastProjectName;
    std::string lastNsfName;
    MenuModel menu;
    RecentList recentFiles;
    RecentList recentProjects;
    int32_t enableLastState = 1;

    // Project files (qvapp_projects.cpp). The reader returns 1 when the project's device
    // was found and loaded and its data handed to the new group; a bad file changes
    // nothing. `description` receives the file's description block when it holds one.
    int ReadProjectFile(const std::string& path, ProjectDescription& description);
    // 1 when the whole file was written; otherwise the old file is kept (after a box that
    // says why) and `error`, when given, receives the errno of the failed step (0 when
    // the group gave nothing to write).
    int WriteProjectFile(const std::string& path, const ProjectDescription& description, int* error = nullptr);
    void OnSaveProject();
    void OnLoadProject();
    void OpenRecentProject(const std::string& path);
    // NAND setting files (qvapp_nand.cpp); the reader returns 1 when the group took them.
    int ReadNandSettingFile(const std::string& path);
    void OnSaveNandSetting();
    void OnLoadNandSetting();

    // A path that was used: it goes to the top of its list and the items are renamed.
    void AddRecentFile(const std::string& path);
    void AddRecentProject(const std::string& path);
    // Shows the menus again with the recent items named after the lists' entries.
    void UpdateRecentMenus();

private:
    int ProcessShellCommand();
    void ConnectAtStartUp();
    // The operation guard of the device commands; runs the group operation when it passes.
    void RunGuardedOperation(uint16_t id);
    // A group command that needs no guard beyond an existing group; none while another runs.
    void RunGroupOperation(uint16_t id);
    // Load File (fromList 0; a loaded file enters the recent list) or a recent data file.
    void LoadDataFile(int fromList, const std::string& listed);
    void OnMassProduction();
    void LogSearchResult();
    // `menu` with the recent items at the end of the File and Project drop-downs.
    MenuModel MenuWithRecentItems() const;
    // The reports of a project that loaded by command or from the command line: menus,
    // device view, box and log lines.
    void ReportLoadedProject(const std::string& path, const ProjectDescription& description);
    // The project's blocks, NAND block, statistics and image into the new group.
    int ApplyProject(std::FILE* in, const ProjectHead& head);
    // "laststat.dat" in demo mode, else the serial and ".dat", in the data directory.
    std::string LastStateProjectPath() const;
    // Project and state-file steps of the start-up and shutdown (their own files).
    int OpenCommandLineProject();
    int OpenLastStateProject();
    void ReadStateFiles();
    void ReadRecentFiles();
    void WriteEnableLastState();
    void WriteFoldersAndRecentFiles();
    void WriteLastStateProject();

    std::unique_ptr<CMainFrame> frame_;
    std::string commandLineText_;
};

// The application object of the process.
extern QVAPP theApp;

// The device library in the program directory.
std::string DeviceLibraryPath();
