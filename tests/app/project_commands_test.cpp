// The project commands in the running program: Save and Load Project with their dialogs,
// the last state at shutdown and the next start-up, the command-line project, the recent
// project and data-file items, and the NAND setting files.
#include "app/nand_setting_file.h"
#include "buffer/file_io_dialogs.h"
#include "tests/app/project_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace projecttest;
using Entries = std::vector<std::string>;

Entries ProjectMenuTexts(CMainFrame* frame)
{
    Entries texts;
    for (QAction* a : frame->menuBar()->actions().at(kMenuProject)->menu()->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

TEST_F(Projects, SaveAndLoadProjectAskForTheFileAndTheTexts)
{
    const std::string path = (dir / "line3.prj").string();
    const std::string folder = dir.string() + "/";
    chosen = path;
    app->OnCommand(ID_PROJECT_SAVE);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_TRUE(choices[0].save);
    EXPECT_EQ(choices[0].title, "Save A Project File");
    EXPECT_EQ(choices[0].filters, (Entries{"Project Files (*.PRJ)", "All Files (*)"}));
    EXPECT_EQ(choices[0].defaultSuffix, "PRJ");
    EXPECT_EQ(choices[0].folder, theSystemState.dataDir);
    EXPECT_EQ(choices[0].fileName, "");
    EXPECT_EQ(offered, (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(LinesWith(0, "1 Save environment to : line3.prj !"), 1u);
    EXPECT_EQ(app->recentProjects.entries, Entries{path});
    EXPECT_STREQ(theSystemState.lastProjectDir, folder.c_str());
    EXPECT_EQ(app->lastProjectName, "line3.prj");
    const Bytes saved = FileBytes(path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 20)), "Line 3 job");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 90)), "QA");

    // Saving over it offers its texts; Cancel there writes nothing.
    SetBufferByte(0, static_cast<uint8_t>(BufferByte(0) + 1));
    describeOk = false;
    app->OnCommand(ID_PROJECT_SAVE);
    EXPECT_EQ(offered, (std::pair<std::string, std::string>{"Line 3 job", "QA"}));
    EXPECT_EQ(FileBytes(path), saved);
    // Cancel in the file dialog ends the command at once.
    chosen.clear();
    app->OnCommand(ID_PROJECT_SAVE);
    EXPECT_EQ(choices.size(), 3u);
    EXPECT_EQ(FileBytes(path), saved);

    chosen = path;
    Choose("Sample Flash Co", "SIM25F040");
    rec.Clear();
    const size_t from = Lines().size();
    app->OnCommand(ID_PROJECT_LOAD);
    const FileChoice& load = choices.back();
    EXPECT_FALSE(load.save);
    EXPECT_EQ(load.title, "Load A Project File");
    EXPECT_EQ(load.folder, folder);
    EXPECT_EQ(load.fileName, "line3.prj");
    EXPECT_EQ(Group()->wordCount, 0x40000u);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Load project file : " + path + " !");
    EXPECT_EQ(LinesWith(from, "1 Load project : " + path + " !"), 1u);
    EXPECT_EQ(LinesWith(from, "1 Description  : Line 3 job"), 1u);
    EXPECT_EQ(LinesWith(from, "1 Author       : QA"), 1u);
    EXPECT_EQ(DeviceView->fileName, path);
    EXPECT_EQ(app->recentProjects.entries, Entries{path});
    EXPECT_EQ(app->capabilities, Group()->CapabilityFlags());
    // A later checksum display (a read, an edit) leaves the project's path in the File field.
    Group()->ShowChecksum(1);
    EXPECT_EQ(DeviceView->fileName, path);

    // Without a device Save Project does nothing; Load Project still asks.
    DeleteDeviceGroup();
    app->RebuildMenu();
    const size_t asked = choices.size();
    app->OnCommand(ID_PROJECT_SAVE);
    EXPECT_EQ(choices.size(), asked);
    app->OnCommand(ID_PROJECT_LOAD);
    EXPECT_EQ(choices.size(), asked + 1);
    EXPECT_NE(theDeviceGroup, nullptr);
}

// Closing the window saves the job as the last state; the next start brings it back.
TEST_F(Projects, TheLastStateIsWrittenAtCloseAndReadAtTheNextStart)
{
    // A serial whose characters a file name cannot hold names the file as the log does.
    sim.Controller().SetSerial({'Q', '/', 0x01, 0x02, 0x03, 0x04, 0x05});
    app->OnSearchMachine();
    theSystemState.targetCount = 42;
    SetBufferByte(7, 0x77);
    const fs::path lastState = fs::path(theSystemState.dataDir) / "Q_0102030405.dat";
    app->MainFrame()->close();
    EXPECT_EQ(theDeviceGroup, nullptr);
    ProjectDescription d{};
    ASSERT_EQ(ReadProjectDescription(lastState.string(), d), 1);
    EXPECT_EQ(DescriptionText(d), "Last status !");
    EXPECT_EQ(AuthorText(d), "System");

    auto restart = [this](const QStringList& args) {
        app.reset();
        theProgrammer->Close();
        theSystemState.targetCount = 1000;
        rec.Clear();
        app = std::make_unique<QVAPP>();
        return app->InitInstance(args);
    };
    ASSERT_EQ(restart(QStringList{"qvr720"}), 1);
    ASSERT_NE(Group(), nullptr) << rec.AllText();
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F020");
    EXPECT_EQ(theSystemState.targetCount, 42);
    EXPECT_EQ(BufferByte(7), 0x77);
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText(); // loaded silently
    EXPECT_NE(app->capabilities, 0u);
    EXPECT_EQ(LinesWith(0, "Load project"), 0u);
    // The search's line went with the pane's lines when the group was built; the one
    // after the project stays.
    EXPECT_EQ(LinesWith(0, "1 Found "), 1u);

    // A command-line path that does not open is reported, then the last state loads.
    ASSERT_EQ(restart(QStringList{"qvr720", QString::fromStdString((dir / "none.prj").string())}), 1);
    EXPECT_TRUE(rec.Boxed("Cannot not open file : ")) << rec.AllText();
    ASSERT_NE(Group(), nullptr);
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F020");

    // A command-line project is preferred and reported; the recent list stays as it is.
    Choose("Sample Flash Co", "SIM25F040");
    const fs::path job = WriteProject("cmd.prj", "From the line");
    Choose("Sample Flash Co", "SIM25F020");
    app->MainFrame()->close();
    ASSERT_EQ(restart(QStringList{"qvr720", QString::fromStdString(job.string())}), 1);
    ASSERT_NE(Group(), nullptr);
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F040");
    EXPECT_TRUE(rec.Boxed("Load project file : " + job.string() + " !"));
    EXPECT_EQ(LinesWith(0, "1 Description  : From the line"), 1u);
    EXPECT_TRUE(app->recentProjects.entries.empty());
    EXPECT_EQ(DeviceView->fileName, job.string());

    // Switched off, the last state is neither written nor read.
    app->OnCommand(ID_OPTIONS_LAST_STATE);
    const Bytes kept = FileBytes(lastState);
    app->MainFrame()->close();
    EXPECT_EQ(FileBytes(lastState), kept);
    ASSERT_EQ(restart(QStringList{"qvr720"}), 1);
    EXPECT_EQ(theDeviceGroup, nullptr);
}

TEST_F(Projects, RecentProjectItemsOpenTheirProjectAndMoveToTheTop)
{
    const std::string a = WriteProject("a.prj").string();
    Choose("Sample Flash Co", "SIM25F040");
    const std::string b = WriteProject("b.prj").string();
    app->AddRecentProject(a);
    app->AddRecentProject(b);
    Choose("Sample Flash Co", "SIM25F080");
    EXPECT_EQ(ProjectMenuTexts(app->MainFrame()), (Entries{"Save Project", "Load Project", "-", b, a}));

    rec.Clear();
    app->OnCommand(ID_PROJECT_MRU_FIRST + 1);
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F020");
    EXPECT_TRUE(rec.Boxed("Load project file : " + a + " !"));
    EXPECT_EQ(app->recentProjects.entries, (Entries{a, b}));
    EXPECT_EQ(ProjectMenuTexts(app->MainFrame()), (Entries{"Save Project", "Load Project", "-", a, b}));

    // An entry that does not open moves up all the same; the newest stays where it is.
    fs::remove(b);
    rec.Clear();
    app->OnCommand(ID_PROJECT_MRU_FIRST + 1);
    EXPECT_TRUE(rec.Boxed("Cannot not open file : " + b + " !"));
    EXPECT_EQ(app->recentProjects.entries, (Entries{b, a}));
    app->OnCommand(ID_PROJECT_MRU_FIRST);
    EXPECT_EQ(app->recentProjects.entries, (Entries{b, a}));
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F020");

    // The items need no device.
    DeleteDeviceGroup();
    app->OnCommand(ID_PROJECT_MRU_FIRST + 1);
    ASSERT_NE(Group(), nullptr);
    EXPECT_EQ(app->recentProjects.entries, (Entries{a, b}));
}

TEST_F(Projects, RecentDataFilesComeFromLoadFileAndLoadTheirFile)
{
    struct ScriptedDialogs : FileIODialogs {
        std::string next;
        int ChooseOpenPath(const char*, const char*, std::string& path) override
        {
            path = next;
            return !next.empty();
        }
        int ChooseSavePath(const char*, const char*, std::string&) override { return 0; }
        int EditLoadParam(FileIOParam& param) override
        {
            param.fileFormat = 0; // Binary
            return 1;
        }
        int EditSaveParam(FileIOParam&) override { return 0; }
    } dialogs;
    FileIODialogs* previous = CurrentFileIODialogs();
    SetFileIODialogs(&dialogs);
    const std::string one = (dir / "one.bin").string(), two = (dir / "two.bin").string();
    PutFile(one, Bytes(16, 0x11));
    PutFile(two, Bytes(16, 0x22));

    for (const std::string* p : {&one, &two}) {
        dialogs.next = *p;
        app->OnCommand(ID_FILE_LOAD);
    }
    EXPECT_EQ(app->recentFiles.entries, (Entries{two, one}));
    EXPECT_EQ(BufferByte(0), 0x22);
    dialogs.next.clear();
    app->OnCommand(ID_FILE_LOAD); // cancelled: no entry
    EXPECT_EQ(app->recentFiles.entries, (Entries{two, one}));

    app->OnCommand(ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(BufferByte(0), 0x11);
    EXPECT_EQ(app->recentFiles.entries, (Entries{one, two}));
    EXPECT_EQ(app->MainFrame()->Action(ID_FILE_MRU_FIRST)->text().toStdString(), one);
    SetFileIODialogs(previous);
}

TEST_F(Projects, NandSettingFilesAreSavedAndLoadedWhole)
{
    const std::string path = (dir / "part.nsf").string();
    chosen = path;
    app->OnCommand(ID_PROJECT_SAVE_NAND);
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.back().title, "Save A NAND Setting File");
    EXPECT_EQ(choices.back().filters, (Entries{"NAND Setting Files (*.NSF)", "All Files (*)"}));
    EXPECT_EQ(choices.back().defaultSuffix, "NSF");
    Bytes want(1136, 0);
    std::memcpy(want.data(), "QVT950 NAND Setting File", 24);
    PutLe16(want.data() + 30, 550);
    EXPECT_EQ(FileBytes(path), want);
    EXPECT_EQ(LinesWith(0, "1 Save NAND setting to : part.nsf !"), 1u);
    EXPECT_EQ(app->lastNsfName, "part.nsf");
    EXPECT_EQ(std::string(theSystemState.lastNsfDir), dir.string() + "/");

    // Any version word loads; another banner or a short file does not.
    Bytes anyVersion = want;
    PutLe16(anyVersion.data() + 30, 0);
    Bytes otherBanner = want;
    otherBanner[3] = '1';
    struct Case {
        const char* what;
        Bytes bytes;
        const char* box;
    };
    const Case cases[] = {
        {"version 0", anyVersion, "Load NAND setting file : "},
        {"other banner", otherBanner, "Wrong file format or file is corrupt !"},
        {"short", Bytes(want.begin(), want.end() - 1), "Wrong file format or file is corrupt !"},
        {"missing", {}, "Cannot not open file : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.empty())
            fs::remove(path);
        else
            PutFile(path, c.bytes);
        rec.Clear();
        const size_t from = Lines().size();
        app->OnCommand(ID_PROJECT_LOAD_NAND);
        EXPECT_EQ(choices.back().title, "Load A NAND Setting File");
        EXPECT_EQ(choices.back().fileName, "part.nsf");
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text.rfind(c.box, 0), 0u) << rec.boxes[0].text;
        EXPECT_EQ(LinesWith(from, "1 Load NAND setting file : " + path + " !"), c.bytes == anyVersion ? 1u : 0u);
    }

    // A save that cannot create its file says so and logs nothing.
    chosen = (dir / "none" / "x.nsf").string();
    rec.Clear();
    const size_t from = Lines().size();
    app->OnCommand(ID_PROJECT_SAVE_NAND);
    EXPECT_TRUE(rec.Boxed("Cannot not open file : " + chosen + " !"));
    EXPECT_EQ(LinesWith(from, "Save NAND setting"), 0u);

    // Without a device both commands do nothing.
    DeleteDeviceGroup();
    const size_t asked = choices.size();
    app->OnCommand(ID_PROJECT_SAVE_NAND);
    app->OnCommand(ID_PROJECT_LOAD_NAND);
    EXPECT_EQ(choices.size(), asked);
}

} // namespace
