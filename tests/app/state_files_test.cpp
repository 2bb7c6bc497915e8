// The state files of the data directory: their byte layouts, round trips, damaged files,
// the recent lists, and their reading at start-up and writing at shutdown.
#include "app/commands.h"
#include "engine/groups/device_group.h"
#include "core/system_state.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/qvapp.h"
#include "app/state_files.h"
#include "app/window_placement.h"
#include "tests/app/app_run_fixture.h"
#include "tests/app/fake_group.h"
#include "hardware/cspi25xx.h"
#include "platform/bridge/bridge.h"
#include "platform/bridge/no_bridge.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The pieces the files are written of, by hand.
void AddText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
void AddField(Bytes& b, const std::string& text, size_t size)
{
    AddText(b, text);
    b.insert(b.end(), size - text.size(), 0);
}
void AddEntry(Bytes& b, const std::string& text)
{
    b.push_back(static_cast<unsigned char>(text.size() & 0xFF));
    b.push_back(static_cast<unsigned char>(text.size() >> 8));
    AddText(b, text);
}
Bytes RecentHeader()
{
    Bytes b;
    AddField(b, "Recent File", 12);
    return b;
}
// A whole "RecentFile.dat" from the two lists, each given oldest first (entry 3 first).
Bytes RecentBytes(const std::vector<std::string>& files, const std::vector<std::string>& projects)
{
    Bytes b = RecentHeader();
    for (const auto& t : files)
        AddEntry(b, t);
    for (const auto& t : projects)
        AddEntry(b, t);
    return b;
}

using Entries = std::vector<std::string>;

Entries MenuTexts(CMainFrame* frame, int drop)
{
    Entries texts;
    for (QAction* a : frame->menuBar()->actions().at(drop)->menu()->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

class StateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qv_state_files_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(StateFiles, FolderFileIsThreeFieldsOf260BytesInOrder)
{
    SystemState s;
    std::strcpy(s.lastDataDir, "/data/in/");
    std::strcpy(s.lastProjectDir, "/projects/");
    std::strcpy(s.lastNsfDir, "");
    // Bytes behind a shorter text do not reach the file.
    std::memset(s.lastNsfDir + 1, 'x', 50);
    ASSERT_EQ(WriteFolderFile(Path("FileDir.dat"), s), 1);
    Bytes want;
    AddField(want, "/data/in/", 260);
    AddField(want, "/projects/", 260);
    AddField(want, "", 260);
    EXPECT_EQ(FileBytes(Path("FileDir.dat")), want);

    SystemState back;
    ASSERT_EQ(ReadFolderFile(Path("FileDir.dat"), back), 1);
    EXPECT_STREQ(back.lastDataDir, "/data/in/");
    EXPECT_STREQ(back.lastProjectDir, "/projects/");
    EXPECT_STREQ(back.lastNsfDir, "");

    // A folder of 259 characters fills its field with the terminator last.
    std::string longest(259, 'p');
    std::strcpy(s.lastProjectDir, longest.c_str());
    ASSERT_EQ(WriteFolderFile(Path("FileDir.dat"), s), 1);
    ASSERT_EQ(ReadFolderFile(Path("FileDir.dat"), back), 1);
    EXPECT_EQ(std::string(back.lastProjectDir), longest);
}

TEST_F(StateFiles, LastStateFileIsOneLittleEndianInt32)
{
    ASSERT_EQ(WriteLastStateFile(Path("EnLastState.dat"), 0), 1);
    EXPECT_EQ(FileBytes(Path("EnLastState.dat")), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(WriteLastStateFile(Path("EnLastState.dat"), 1), 1);
    EXPECT_EQ(FileBytes(Path("EnLastState.dat")), (Bytes{1, 0, 0, 0}));

    PutFile(Path("EnLastState.dat"), {0x04, 0x03, 0x02, 0x81});
    int32_t value = 1;
    ASSERT_EQ(ReadLastStateFile(Path("EnLastState.dat"), value), 1);
    EXPECT_EQ(value, static_cast<int32_t>(0x81020304u));
}

TEST_F(StateFiles, RecentFileWritesEachListOldestFirstWithEmptyEntries)
{
    RecentList files, projects;
    AddRecentPath(files, "/a/first.bin");
    AddRecentPath(files, "/a/second.hex");
    AddRecentPath(projects, "/p/one.prj");
    ASSERT_EQ(WriteRecentFile(Path("RecentFile.dat"), files, projects), 1);
    EXPECT_EQ(FileBytes(Path("RecentFile.dat")),
              RecentBytes({"", "", "/a/first.bin", "/a/second.hex"}, {"", "", "", "/p/one.prj"}));

    RecentList f2, p2;
    ASSERT_EQ(ReadRecentFile(Path("RecentFile.dat"), f2, p2), 1);
    EXPECT_EQ(f2.entries, (Entries{"/a/second.hex", "/a/first.bin"}));
    EXPECT_EQ(p2.entries, (Entries{"/p/one.prj"}));

    // Four in each list come back in their order; a full-length path passes.
    std::string longest = "/" + std::string(254, 'q');
    for (const char* p : {"/a/3", "/a/4"})
        AddRecentPath(files, p);
    for (const std::string& p : {std::string("/p/2"), std::string("/p/3"), longest})
        AddRecentPath(projects, p);
    ASSERT_EQ(WriteRecentFile(Path("RecentFile.dat"), files, projects), 1);
    RecentList f3, p3;
    ASSERT_EQ(ReadRecentFile(Path("RecentFile.dat"), f3, p3), 1);
    EXPECT_EQ(f3.entries, files.entries);
    EXPECT_EQ(p3.entries, projects.entries);
    EXPECT_EQ(p3.entries[0], longest);
}

TEST(RecentLists, AddingAndPromotingFollowTheListRules)
{
    RecentList list;
    EXPECT_EQ(AddRecentPath(list, ""), 0);
    EXPECT_EQ(AddRecentPath(list, std::string(256, 'x')), 0);
    EXPECT_TRUE(list.entries.empty());

    for (const char* p : {"/a", "/b", "/c", "/d"})
        AddRecentPath(list, p);
    EXPECT_EQ(list.entries, (Entries{"/d", "/c", "/b", "/a"}));
    // Another letter case is the same path: it changes places with entry 0, no new item.
    EXPECT_EQ(AddRecentPath(list, "/B"), 1);
    EXPECT_EQ(list.entries, (Entries{"/b", "/c", "/d", "/a"}));
    // The fifth distinct path pushes out the oldest.
    AddRecentPath(list, "/e");
    EXPECT_EQ(list.entries, (Entries{"/e", "/b", "/c", "/d"}));

    PromoteRecentEntry(list, 2);
    EXPECT_EQ(list.entries, (Entries{"/c", "/b", "/e", "/d"}));
    PromoteRecentEntry(list, 7); // no such entry
    EXPECT_EQ(list.entries, (Entries{"/c", "/b", "/e", "/d"}));
}

// Damaged files are refused whole: what they would fill keeps its value.
TEST_F(StateFiles, DamagedFilesChangeNothing)
{
    Bytes goodFolders;
    AddField(goodFolders, "/x/", 260);
    AddField(goodFolders, "/y/", 260);
    AddField(goodFolders, "/z/", 260);
    Bytes unterminated = goodFolders;
    std::memset(unterminated.data() + 260, 'A', 260);
    struct Case {
        const char* what;
        const char* file;
        Bytes bytes;
    };
    Bytes header = RecentHeader();
    auto withEntryBytes = [&](Bytes tail) {
        Bytes b = header;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    Bytes truncatedText = RecentBytes({"", "", "", "/abc"}, {"", "", "", "/p"});
    truncatedText.pop_back();
    Bytes overlong = header;
    AddEntry(overlong, std::string(256, 'l'));
    Bytes withZero = RecentBytes({"", "", "", std::string("/a\0b", 4)}, {"", "", "", ""});
    Bytes badHeader = RecentBytes({"", "", "", "/a"}, {"", "", "", ""});
    badHeader[0] = 'r';
    std::vector<Case> cases = {
        {"empty folder file", "FileDir.dat", {}},
        {"short folder file", "FileDir.dat", Bytes(goodFolders.begin(), goodFolders.end() - 1)},
        {"folder without terminator", "FileDir.dat", unterminated},
        {"short last-state file", "EnLastState.dat", {0, 0, 0}},
        {"short header", "RecentFile.dat", Bytes(header.begin(), header.end() - 1)},
        {"other header", "RecentFile.dat", badHeader},
        {"header alone", "RecentFile.dat", header},
        {"negative length", "RecentFile.dat", withEntryBytes({0xFF, 0xFF, 'a'})},
        {"length above 255", "RecentFile.dat", overlong},
        {"length byte cut", "RecentFile.dat", withEntryBytes({0x01})},
        {"text cut", "RecentFile.dat", truncatedText},
        {"zero byte in text", "RecentFile.dat", withZero},
        {"project list missing", "RecentFile.dat", RecentBytes({"", "", "", "/a"}, {"", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(Path(c.file), c.bytes);
        SystemState s;
        std::strcpy(s.lastDataDir, "keep");
        int32_t flag = 7;
        RecentList files, projects;
        AddRecentPath(files, "/kept");
        std::string file = c.file;
        int read = file == "FileDir.dat"       ? ReadFolderFile(Path(c.file), s)
                   : file == "EnLastState.dat" ? ReadLastStateFile(Path(c.file), flag)
                                               : ReadRecentFile(Path(c.file), files, projects);
        EXPECT_EQ(read, 0);
        EXPECT_STREQ(s.lastDataDir, "keep");
        EXPECT_EQ(flag, 7);
        EXPECT_EQ(files.entries, Entries{"/kept"});
        EXPECT_TRUE(projects.entries.empty());
    }
    // Missing files are failures too, and bytes behind a whole file are ignored.
    SystemState s;
    int32_t flag = 7;
    RecentList files, projects;
    EXPECT_EQ(ReadFolderFile(Path("none.dat"), s), 0);
    EXPECT_EQ(ReadLastStateFile(Path("none.dat"), flag), 0);
    EXPECT_EQ(ReadRecentFile(Path("none.dat"), files, projects), 0);
    Bytes longer = RecentBytes({"", "", "", "/a"}, {"", "", "", ""});
    longer.insert(longer.end(), 5000, 'z');
    PutFile(Path("RecentFile.dat"), longer);
    EXPECT_EQ(ReadRecentFile(Path("RecentFile.dat"), files, projects), 1);
    EXPECT_EQ(files.entries, Entries{"/a"});
}

// A named pipe (with no writer) or a folder in place of a state file is refused at once.
TEST_F(StateFiles, NonRegularFilesAreRefusedWithoutBlocking)
{
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    for (const char* name : {"pipe", "folder"}) {
        SCOPED_TRACE(name);
        SystemState s;
        int32_t flag = 7;
        RecentList files, projects;
        EXPECT_EQ(ReadFolderFile(Path(name), s), 0);
        EXPECT_EQ(ReadLastStateFile(Path(name), flag), 0);
        EXPECT_EQ(ReadRecentFile(Path(name), files, projects), 0);
        EXPECT_EQ(flag, 7);
    }
}

// Start-up reads the state files of the data directory, shutdown writes them.
class StateAtStartUp : public AppRunTest {
protected:
    void SetUp() override
    {
        AppRunTest::SetUp();
        for (const char* name : {"FileDir.dat", "EnLastState.dat", "RecentFile.dat"})
            fs::remove(Data(name));
    }
    void TearDown() override
    {
        EndRun();
        for (const char* name : {"FileDir.dat", "EnLastState.dat", "RecentFile.dat"})
            fs::remove(Data(name));
        ResetRunState();
    }
    static std::string Data(const char* name) { return std::string(theSystemState.dataDir) + name; }
    int Start() { return AppRunTest::Start(none); }

    qv::bridge::NoBridge none;
    DeviceSelection selection{};
};

TEST_F(StateAtStartUp, FirstStartFindsNothingAndClosingWithoutAGroupWritesOnlyTheSwitch)
{
    ASSERT_NE(theSystemState.dataDir[0], 0);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(app->enableLastState, 1);
    EXPECT_TRUE(app->recentFiles.entries.empty());
    EXPECT_TRUE(app->recentProjects.entries.empty());
    EXPECT_STREQ(theSystemState.lastProjectDir, "");
    app->OnCommand(ID_OPTIONS_LAST_STATE);
    app->MainFrame()->close();
    EXPECT_EQ(FileBytes(Data("EnLastState.dat")), (Bytes{0, 0, 0, 0}));
    EXPECT_FALSE(fs::exists(Data("FileDir.dat")));
    EXPECT_FALSE(fs::exists(Data("RecentFile.dat")));
}

TEST_F(StateAtStartUp, StartUpRestoresAndShutdownWithAGroupSavesAll)
{
    Bytes folders;
    AddField(folders, "/d/", 260);
    AddField(folders, "/p/", 260);
    AddField(folders, "/n/", 260);
    PutFile(Data("FileDir.dat"), folders);
    PutFile(Data("EnLastState.dat"), {0, 0, 0, 0});
    Bytes recent = RecentBytes({"", "/d/old.bin", "/d/mid.hex", "/d/new.s19"}, {"", "", "", "/p/a.prj"});
    PutFile(Data("RecentFile.dat"), recent);

    ASSERT_EQ(Start(), 1);
    EXPECT_STREQ(theSystemState.lastDataDir, "/d/");
    EXPECT_STREQ(theSystemState.lastProjectDir, "/p/");
    EXPECT_STREQ(theSystemState.lastNsfDir, "/n/");
    EXPECT_EQ(app->enableLastState, 0);
    EXPECT_EQ(app->recentFiles.entries, (Entries{"/d/new.s19", "/d/mid.hex", "/d/old.bin"}));
    EXPECT_EQ(app->recentProjects.entries, Entries{"/p/a.prj"});
    // Without a device group only the project items show.
    EXPECT_EQ(MenuTexts(app->MainFrame(), kMenuFile), Entries{"E&xit"});
    EXPECT_EQ(MenuTexts(app->MainFrame(), kMenuProject), (Entries{"Load Project", "-", "/p/a.prj"}));

    // The run changes them; closing with a device group writes all three files.
    auto* group = new TFakeGroup(selection);
    theDeviceGroup = group;
    bool released = false;
    group->released = &released;
    std::strcpy(theSystemState.lastNsfDir, "/nsf/");
    app->AddRecentProject("/p/b.prj");
    app->OnCommand(ID_OPTIONS_LAST_STATE);
    app->MainFrame()->close();
    EXPECT_TRUE(released);
    EXPECT_EQ(FileBytes(Data("EnLastState.dat")), (Bytes{1, 0, 0, 0}));
    Bytes wantFolders;
    AddField(wantFolders, "/d/", 260);
    AddField(wantFolders, "/p/", 260);
    AddField(wantFolders, "/nsf/", 260);
    EXPECT_EQ(FileBytes(Data("FileDir.dat")), wantFolders);
    EXPECT_EQ(FileBytes(Data("RecentFile.dat")),
              RecentBytes({"", "/d/old.bin", "/d/mid.hex", "/d/new.s19"}, {"", "", "/p/a.prj", "/p/b.prj"}));
}

TEST_F(StateAtStartUp, ARecentDataFileItemPromotesItsEntry)
{
    PutFile(Data("RecentFile.dat"), RecentBytes({"", "/c", "/b", "/a"}, {"", "", "", ""}));
    ASSERT_EQ(Start(), 1);
    std::vector<std::string> ran;
    auto* group = new TFakeGroup(selection);
    group->loadFile = [&](int fromList, char* path) {
        EXPECT_EQ(fromList, 1);
        return ran.push_back(path), 0;
    };
    // Without a group the item does nothing.
    app->OnCommand(ID_FILE_MRU_FIRST + 2);
    EXPECT_EQ(app->recentFiles.entries, (Entries{"/a", "/b", "/c"}));
    theDeviceGroup = group;
    app->OnCommand(ID_FILE_MRU_FIRST + 2); // the load fails: the entry moves all the same
    EXPECT_EQ(app->recentFiles.entries, (Entries{"/c", "/b", "/a"}));
    EXPECT_EQ(MenuTexts(app->MainFrame(), kMenuFile), (Entries{"E&xit", "-", "/c", "/b", "/a"}));
    app->AddRecentFile("/R&D/x.bin");
    EXPECT_EQ(MenuTexts(app->MainFrame(), kMenuFile), (Entries{"E&xit", "-", "/R&&D/x.bin", "/c", "/b", "/a"}));
    EXPECT_EQ(app->MainFrame()->Action(ID_FILE_MRU_FIRST + 3)->text().toStdString(), "/a");
    // The newest entry stays where it is.
    app->OnCommand(ID_FILE_MRU_FIRST);
    EXPECT_EQ(app->recentFiles.entries, (Entries{"/R&D/x.bin", "/c", "/b", "/a"}));
    EXPECT_EQ(ran, (Entries{"/c", "/R&D/x.bin"}));
}

} // namespace
