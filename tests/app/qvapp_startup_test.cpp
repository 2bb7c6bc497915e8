// Start-up, machine search and shutdown of the application object against the simulated
// programmer, without any programmer, and with the lock file held by another copy.
#include "app/app_texts.h"
#include "tests/app/app_run_fixture.h"
#include "tests/app/fake_group.h"
#include "app/commands.h"
#include "engine/groups/device_group.h"
#include "core/system_state.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/menu_model.h"
#include "app/msg_log.h"
#include "app/qt_message_box.h"
#include "app/quit_signals.h"
#include "app/qvapp.h"
#include "app/window_placement.h"
#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"
#include "devlib/engsect/socket_pin_maps.h"
#include "devlib/engsect/static_record_list.h"
#include "hardware/cspi25xx.h"
#include "hardware/link_checks.h"
#include "platform/bridge/bridge.h"
#include "platform/bridge/no_bridge.h"
#include "platform/clock.h"
#include "platform/sim/sim_bridge.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so a comparison with "" accepts a
// missing file as well as an empty one.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> MenuTexts(QMenuBar* bar, int drop)
{
    std::vector<std::string> texts;
    // `drop` is the position on the bar and must belong to an entry with a menu. The list then
    // covers the menu's actions whether they are visible or not, with "-" for a separator.
    QMenu* menu = bar->actions().at(drop)->menu();
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
}

// ExitInstance frees the headers of the compiled-in record lists for good; for its scope
// the lists get copies of their headers to free, and the originals come back after it.
class KeptRecordLists {
public:
    // The originals are remembered first, then the globals are pointed at copies, so whatever is
    // freed from here on is a copy.
    KeptRecordLists()
        : sectors_(theSectorItems), pins_(theSocketPinMaps), protections_(theProtOptionSets),
          registers_(theConfigRegisterSets)
    {
        theSectorItems = Copy(sectors_);
        theSocketPinMaps = Copy(pins_);
        theProtOptionSets = Copy(protections_);
        theConfigRegisterSets = Copy(registers_);
    }
    ~KeptRecordLists()
    {
        // Has to run before the originals are put back; afterwards it would free those. If
        // ExitInstance has already freed the copies, the globals are null by now.
        FreeStaticRecordLists(); // the copies, when nothing freed them
        theSectorItems = sectors_;
        theSocketPinMaps = pins_;
        theProtOptionSets = protections_;
        theConfigRegisterSets = registers_;
    }
    // Two owners would restore twice, and the second destructor would then free the originals that
    // the first had just put back.
    KeptRecordLists(const KeptRecordLists&) = delete;
    KeptRecordLists& operator=(const KeptRecordLists&) = delete;

private:
    template <typename List>
    static List* Copy(const List* list)
    {
        // A list that is null stays null instead of being dereferenced.
        return list ? new List(*list) : nullptr;
    }

    decltype(theSectorItems) sectors_;
    decltype(theSocketPinMaps) pins_;
    decltype(theProtOptionSets) protections_;
    decltype(theConfigRegisterSets) registers_;
};

// A fresh run: the state a new process starts with, and the bridge of the test.
class StartUp : public AppRunTest {
protected:
    void SetUp() override
    {
        AppRunTest::SetUp();
        // The first two bytes appear in the serial as characters and the others as two lower-case
        // hex digits, which makes "AB01020304ef".
        sim.Controller().SetSerial({'A', 'B', 0x01, 0x02, 0x03, 0x04, 0xEF});
        // Shown byte by byte in hex, the first without its leading zero: 2.08.1c.00.
        sim.SetDriverVersion(0x02081C00);
    }
    void TearDown() override
    {
        EndRun();
        ResetRunState();
    }
    // This and the two helpers below go through the main frame, so they may be called only between
    // Start and ExitInstance.
    std::string Title() const { return app->MainFrame()->windowTitle().toStdString(); }
    std::string LogPath() const { return app->MainFrame()->LogPane()->Book().LogPath(); }
    // Refers to the live log, which grows with the commands; tests therefore note its size before
    // a step and look at what follows.
    const std::vector<CMsgLine>& Lines() const { return app->MainFrame()->LogPane()->Book().Lines(); }

    // Declared before the bridge that is made from it. Members are destroyed in reverse order, so
    // the bridge goes before the programmer it refers to.
    qv::sim::SimProgrammer sim;
    std::unique_ptr<qv::bridge::MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    qv::bridge::NoBridge none;
};

TEST_F(StartUp, WithTheProgrammerTheRunIsNamedAfterItsSerial)
{
    ASSERT_EQ(Start(*driver), 1);
    EXPECT_EQ(theSystemState.demoMode, 0);
    EXPECT_STREQ(theSystemState.machineSerial, "AB01020304ef");
    EXPECT_STREQ(WindowPlacementSection, "AB01020304ef");
    EXPECT_EQ(Title(), "AB01020304ef - " + WindowTitleText());
    EXPECT_EQ(theSystemState.driverVersionText, "USB driver version : 2.08.1c.00");
    EXPECT_EQ(theProgrammer->m_bCalibrated, 1);
    EXPECT_FALSE(app->MainFrame()->DemoSignShown());

    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().level, 1);
    EXPECT_EQ(Lines().back().text, "Found " + ProductNameText() + " - AB01020304ef");
    std::string name = fs::path(LogPath()).filename().string();
    // The serial is followed by exactly 14 digits; the match covers the whole name, so nothing may
    // stand before or after.
    EXPECT_TRUE(std::regex_match(name, std::regex("AB01020304ef_[0-9]{14}\\.log"))) << name;
    EXPECT_NE(FileText(LogPath()).find("Found "), std::string::npos);
    // The general log must have received nothing, as the "Found" line went to the file named after
    // the serial.
    EXPECT_EQ(FileText(std::string(theSystemState.dataDir) + "Message.log"), "");
    // The lock is held only for the search.
    EXPECT_FALSE(fs::exists(theSystemState.lockFilePath));

    // The menus as start-up leaves them, with the window shown.
    EXPECT_TRUE(app->MainFrame()->isVisible());
    QMenuBar* bar = app->MainFrame()->menuBar();
    // Must hold before the menus are taken by their position.
    ASSERT_EQ(bar->actions().size(), 6);
    EXPECT_EQ(MenuTexts(bar, kMenuFile), std::vector<std::string>{"E&xit"});
    EXPECT_EQ(MenuTexts(bar, kMenuProject), std::vector<std::string>{"Load Project"});
    EXPECT_EQ(MenuTexts(bar, kMenuDevice), std::vector<std::string>{"&Change"});
    EXPECT_EQ(MenuTexts(bar, kMenuOptions), std::vector<std::string>{"Search Machine"});
    EXPECT_EQ(MenuTexts(bar, kMenuDiagnostics), std::vector<std::string>{"Self Test"});
    EXPECT_EQ(app->capabilities, 0u);
    EXPECT_EQ(app->enableLastState, 1);
}

TEST_F(StartUp, WithoutAProgrammerTheRunIsInDemoMode)
{
    ASSERT_EQ(Start(none), 1);
    EXPECT_EQ(theSystemState.demoMode, 1);
    EXPECT_STREQ(theSystemState.machineSerial, "");
    // Without a serial the window placement is kept under a general section name.
    EXPECT_STREQ(WindowPlacementSection, "Window size");
    EXPECT_EQ(Title(), WindowTitleText());
    EXPECT_EQ(theSystemState.driverVersionText, "");
    EXPECT_TRUE(app->MainFrame()->DemoSignShown());
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().level, 4);
    EXPECT_EQ(Lines().back().text, ProductNameText() + " not found! System force to Demo mode!");
    std::string name = fs::path(LogPath()).filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("Message_[0-9]{14}\\.log"))) << name;
    EXPECT_EQ(theProgrammer->m_hDevice, 0u);
}

TEST_F(StartUp, ALockHeldByAnotherCopySkipsTheSearchAndLeavesNoLinkOpen)
{
    // Optional, so that the lock can be given back in the middle of the test by destroying the
    // object.
    std::optional<LinkLockFile> other;
    other.emplace(theSystemState.lockFilePath);
    // Without this the start would find the lock free, and the checks below would say nothing
    // about a foreign lock.
    ASSERT_TRUE(other->Held());
    ASSERT_EQ(Start(*driver), 1);
    EXPECT_EQ(theSystemState.demoMode, 1);
    // The simulated programmer is present and would have answered, so a zero handle shows that it
    // was not opened.
    EXPECT_EQ(theProgrammer->m_hDevice, 0u); // start-up did not open it behind the lock
    EXPECT_STREQ(theSystemState.machineSerial, "");
    EXPECT_EQ(Title(), WindowTitleText());
    // A search that is skipped starts no log of its own: the name has neither serial nor digits,
    // and no line is written.
    EXPECT_EQ(fs::path(LogPath()).filename(), "Message.log");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(app->MainFrame()->DemoSignShown());
    other.reset();

    // Once the other copy is done, Search Machine finds the programmer.
    app->OnCommand(ID_OPTIONS_SEARCH_MACHINE);
    EXPECT_EQ(theSystemState.demoMode, 0);
    EXPECT_EQ(Title(), "AB01020304ef - " + WindowTitleText());
    EXPECT_FALSE(app->MainFrame()->DemoSignShown());
}

TEST_F(StartUp, EachSearchStartsALogFileOfItsOwnAndSetsDemoModeAnew)
{
    ASSERT_EQ(Start(*driver), 1);
    std::string first = LogPath();
    sim.DropLink();
    clock.Advance(2'000'000);
    app->OnCommand(ID_OPTIONS_SEARCH_MACHINE);
    EXPECT_EQ(theSystemState.demoMode, 1);
    EXPECT_NE(LogPath(), first);
    // With position 0, rfind looks only at the start of the name, which makes this a test for the
    // prefix.
    EXPECT_EQ(fs::path(LogPath()).filename().string().rfind("Message_", 0), 0u);
    EXPECT_EQ(Title(), WindowTitleText());
    EXPECT_TRUE(app->MainFrame()->DemoSignShown());
    // Serial and placement section stay those of the last programmer found.
    EXPECT_STREQ(theSystemState.machineSerial, "AB01020304ef");
}

TEST_F(StartUp, ClosingWritesTheSummaryAndExitClosesTheLink)
{
    ASSERT_EQ(Start(*driver), 1);
    ASSERT_NE(theProgrammer->m_hDevice, 0u);
    std::string log = LogPath();
    // The close writes the summary to the log; the text is checked before ExitInstance takes the
    // frame away.
    app->MainFrame()->close();
    EXPECT_NE(FileText(log).find("Current Summary"), std::string::npos);
    {
        // The null checks have to stay inside this scope, because its end puts the original lists
        // back into the globals.
        KeptRecordLists kept; // the later tests of this process still need them
        // The code passed in comes back unchanged.
        EXPECT_EQ(app->ExitInstance(3), 3);
        EXPECT_EQ(theSectorItems, nullptr);
        EXPECT_EQ(theConfigRegisterSets, nullptr);
    }
    EXPECT_EQ(app->MainFrame(), nullptr);
    // The programmer object outlives the exit; only its link is closed.
    EXPECT_EQ(theProgrammer->m_hDevice, 0u);
    EXPECT_EQ(LogView, nullptr);
}

// Start-up removes what killed saves of the program's own files left in the data folder,
// and nothing else.
TEST_F(StartUp, TemporariesOfKilledSavesInTheDataFolderAreRemoved)
{
    const std::string data = theSystemState.dataDir;
    // The names that go have a leading dot, the name of a file the program writes and a suffix of
    // six letters or digits. Each one that stays breaks a single part of this: a foreign file
    // name, a serial with letters that are no hex digits, a suffix of five, or no leading dot.
    struct Left {
        const char* name;
        bool removed;
    };
    // clang-format off
    const Left left[] = {
        {".QV2026120001.dat.Ab12Cd", true}, {".laststat.dat.AAAAAA", true},  {".EnLastState.dat.x1y2z3", true},
        {".FileDir.dat.000000", true},      {".RecentFile.dat.Zz9Zz9", true}, {".SelDev.dat.abcdef", true},
        {".AB01020304ef.rep.q1w2e3", true}, {".AB01020304ef.sdev.q1w2e3", true},
        {".out.hex.AbCdEf", false},         {".AB0102030XYZ.dat.Ab12Cd", false}, {".laststat.dat.Ab12C", false},
        {"laststat.dat.Ab12Cd", false},
    };
    // clang-format on
    for (const Left& l : left)
        std::ofstream(data + l.name) << "half a save";
    ASSERT_EQ(Start(none), 1);
    // Checks both directions, so a clean-up that takes too much fails just as one that takes too
    // little.
    for (const Left& l : left)
        EXPECT_EQ(fs::exists(data + l.name), !l.removed) << l.name;
}

// SIGTERM while a start-up box is open (a damaged project on the command line): the box
// goes, start-up ends, and the window then closes as File > Exit closes it. The handling
// is installed before start-up, as the program does.
TEST_F(StartUp, ASignalDuringAStartUpBoxEndsTheRunCleanly)
{
    const std::string path = std::string(theSystemState.dataDir) + "damaged.prj";
    std::ofstream(path, std::ios::binary) << "not a project at all";
    QtMessageBoxSink boxes;
    // The sink is a local of this test, so it is taken out again as soon as Start returns.
    SetMessageBoxSink(&boxes);
    InstallQuitSignals([this] { app->StopRunningOperation(); });
    bool boxOpen = false;
    // Set before Start, which blocks in the box: the timer fires in the first event loop that
    // runs. `boxOpen` records that this was indeed the box's loop and that the signal arrived
    // there.
    QTimer::singleShot(0, [&] {
        boxOpen = QApplication::activeModalWidget() != nullptr;
        std::raise(SIGTERM);
    });
    // The signal does not make the start fail; it ends normally, and the wish to quit is kept for
    // later.
    EXPECT_EQ(Start(none, {"qvr720", QString::fromStdString(path)}), 1);
    SetMessageBoxSink(nullptr);
    EXPECT_TRUE(boxOpen);
    EXPECT_EQ(QuitRequested(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    CMainFrame* frame = app->MainFrame();
    ASSERT_TRUE(frame->isVisible());
    // No window was known when the signal came, so the pending request can act only now.
    SetQuitWindow(frame);
    // The close arrives through the event loop. The count limits the waits, so a window that never
    // hides ends in a failed check below.
    for (int passes = 200; frame->isVisible() && passes > 0; --passes)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(frame->isVisible());
    // Written by the close hook, which shows that the window closed in the regular way and was not
    // just hidden.
    EXPECT_TRUE(fs::exists(std::string(theSystemState.dataDir) + "EnLastState.dat"));
    RemoveQuitSignals();
}

// Device commands reach the group only through the guard.
class Guard : public StartUp {
protected:
    // A group standing for a loaded device; its operations note their commands.
    TFakeGroup& UseFakeGroup()
    {
        // The bare pointer goes to theDeviceGroup, which stands for ownership by the application:
        // the last test with a group sees it released by SaveLastState.
        auto* group = new TFakeGroup(selection);
        // Notes the state from inside the command, since the lock on the menus exists only while
        // the operation runs.
        group->command = [this](uint16_t id) {
            ran.push_back(id);
            CMainFrame* frame = app->MainFrame();
            busy = frame->OperationRunning();
            // True if even one of the three commands is still enabled.
            dropEnabled = frame->Action(ID_DEVICE_CHANGE)->isEnabled()
                          || frame->Action(ID_OPTIONS_SEARCH_MACHINE)->isEnabled()
                          || frame->Action(ID_PROJECT_LOAD)->isEnabled();
            return 1;
        };
        theDeviceGroup = group;
        // Returned so that a test can swap the command for its own.
        return *group;
    }
    std::vector<std::string> NewLines(size_t from) const
    {
        std::vector<std::string> out;
        // Puts the level in front of the text, as in "3 No Active Module Found!!", so one
        // comparison covers both.
        for (size_t i = from; i < Lines().size(); ++i)
            out.push_back(std::to_string(Lines()[i].level) + " " + Lines()[i].text);
        return out;
    }
    std::vector<uint16_t> ran;
    // The starting values are the wrong ones on purpose: if the command never runs, `busy` stays
    // false and `dropEnabled` true, and the test fails.
    bool busy = false;
    bool dropEnabled = true;
    DeviceSelection selection{};
};

TEST_F(Guard, WithoutAGroupDeviceCommandsDoNothing)
{
    ASSERT_EQ(Start(none), 1);
    size_t before = Lines().size();
    for (uint16_t id : {ID_DEVICE_READ, ID_DEVICE_PROGRAM, ID_DEVICE_MASS_PRODUCTION, ID_FILE_LOAD, ID_DEVICE_EDIT,
                        ID_OPTIONS_PARAMETERS, ID_PROJECT_SAVE})
        app->OnCommand(id);
    EXPECT_TRUE(ran.empty());
    // Not even a refusal is logged; those lines need a group, as the test of the refusals shows.
    EXPECT_TRUE(NewLines(before).empty());
}

TEST_F(Guard, ACommandWithoutItsImplementationSaysSoInOneLine)
{
    ASSERT_EQ(Start(none), 1);
    for (uint16_t id : {ID_HELP, ID_DEVICE_SELECT}) {
        size_t before = Lines().size();
        app->OnCommand(id);
        // The text is built from the command's own tool tip, so the test follows a change of the
        // wording there.
        EXPECT_EQ(NewLines(before),
                  std::vector<std::string>{"3 " + std::string(FindCommand(id)->toolTip) + " : not implemented yet"});
    }
}

TEST_F(Guard, RefusalsAreLevelThreeLinesInTheirOrder)
{
    ASSERT_EQ(Start(none), 1);
    UseFakeGroup();
    size_t before = Lines().size();
    // The checks run in a fixed order, and each step below clears one obstacle so that the next
    // one answers. Start without a programmer has set demo mode, which is why this is the first.
    app->OnCommand(ID_DEVICE_READ); // demo mode
    theSystemState.demoMode = 0;
    // Demo mode is off, but missing device data is refused with the same text, so the first two
    // lines are equal.
    app->OnCommand(ID_DEVICE_READ); // still no device data
    theSystemState.noDeviceData = 0;
    theSystemState.moduleActive = 0;
    app->OnCommand(ID_DEVICE_ERASE);
    theSystemState.moduleActive = 1;
    // All earlier checks pass now, and the command gets as far as the link, where the empty bridge
    // has no programmer to offer.
    app->OnCommand(ID_DEVICE_VERIFY); // no programmer answers
    theSystemState.demoMode = 1;
    // A diagnostic command is held back by demo mode as well.
    app->OnCommand(ID_DIAG_SELF_TEST);
    EXPECT_EQ(NewLines(before), (std::vector<std::string>{
                                    "3 This function is not supported in demo mode !",
                                    "3 This function is not supported in demo mode !",
                                    "3 No Active Module Found!!",
                                    "3 Power on Quorvex-R720 and check USB port interface !",
                                    "3 This function is not supported in demo mode !",
                                }));
    EXPECT_TRUE(ran.empty());
}

TEST_F(Guard, ARunningOperationLocksOutTheCommandsThatDropTheGroup)
{
    ASSERT_EQ(Start(*driver), 1);
    TFakeGroup& group = UseFakeGroup();
    // The fake group brings no data, so the flag is cleared by hand to get past the guard.
    theSystemState.noDeviceData = 0;
    app->OnCommand(ID_DEVICE_PROGRAM);
    EXPECT_EQ(ran, std::vector<uint16_t>{ID_DEVICE_PROGRAM});
    EXPECT_TRUE(busy);
    EXPECT_FALSE(dropEnabled);
    CMainFrame* frame = app->MainFrame();
    // The lock is lifted once the command has returned.
    EXPECT_FALSE(frame->OperationRunning());
    EXPECT_TRUE(frame->Action(ID_DEVICE_CHANGE)->isEnabled());

    // A close request while the group works is refused.
    group.command = [&](uint16_t) { return frame->close() ? 1 : 0; };
    // The close is tried from inside the command. Window and group must both still be there
    // afterwards, since the group's own code is on the call stack at that moment.
    app->OnCommand(ID_DEVICE_READ);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(theDeviceGroup, nullptr);
}

TEST_F(Guard, TheSearchNeverKeepsTheLockFromTheLinkReopen)
{
    ASSERT_EQ(Start(*driver), 1);
    UseFakeGroup();
    theSystemState.noDeviceData = 0;
    // The link is lost and back: the guard re-opens it under the same lock file.
    sim.DropLink();
    // The programmer answers again, but the link opened earlier was lost, so the guard has to open
    // a new one.
    sim.RestoreLink();
    size_t before = Lines().size();
    app->OnCommand(ID_DEVICE_PROGRAM);
    EXPECT_EQ(ran, std::vector<uint16_t>{ID_DEVICE_PROGRAM});
    // The re-open is silent: the command runs, and the log shows nothing.
    EXPECT_TRUE(NewLines(before).empty());
    EXPECT_EQ(EnsureDeviceLink(), 1);

    // The re-open leaves its lock file in place; the next search takes it and deletes it.
    EXPECT_TRUE(fs::exists(theSystemState.lockFilePath));
    app->OnCommand(ID_OPTIONS_SEARCH_MACHINE);
    EXPECT_EQ(theSystemState.demoMode, 0);
    EXPECT_FALSE(fs::exists(theSystemState.lockFilePath));
    sim.DropLink();
    sim.RestoreLink();
    // The search has deleted the lock file, so this re-open has to manage without finding one.
    EXPECT_EQ(EnsureDeviceLink(), 1);
}

TEST_F(Guard, ChangeWithoutTheLibraryOnlySaysWhereItLooked)
{
    ASSERT_EQ(Start(none), 1);
    bool asked = false;
    // The comma notes the call and then returns 1; if the dialog were reached, it would count as
    // confirmed.
    GroupCalls().selectDevice = [&](const char*, DeviceSelection&, QWidget*) { return asked = true, 1; };
    // Differs from the 1000 that a confirmed change sets, so a reset would be noticed.
    theSystemState.targetCount = 7;
    size_t before = Lines().size();
    app->OnCommand(ID_DEVICE_CHANGE);
    EXPECT_FALSE(asked);
    EXPECT_EQ(theSystemState.targetCount, 7);
    auto lines = NewLines(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Device library not found: "), std::string::npos);
    EXPECT_NE(lines[0].find("devR720.rez"), std::string::npos);
}

TEST_F(Guard, ChangeConfirmedResetsTheRunSettingsBeforeTheLoad)
{
    // HOME must be set, as the path is built directly from it.
    fs::path dir = fs::path(std::getenv("HOME")) / "qv_shell_change"; // this test's own home
    fs::create_directories(dir);
    // The content does not matter, because both the selection and the load are replaced below; the
    // file just has to exist.
    std::ofstream(dir / "devR720.rez") << "x";
    fs::path old = fs::current_path();
    // The working folder is switched only around Start and is back before the command runs.
    fs::current_path(dir);
    ASSERT_EQ(Start(none), 1);
    fs::current_path(old);

    GroupCalls().selectDevice = [](const char* path, DeviceSelection& chosen, QWidget*) {
        EXPECT_EQ(fs::path(path).filename(), "devR720.rez");
        std::strcpy(chosen.vendorName, "WINBOND");
        std::strcpy(chosen.deviceName, "W25Q64");
        return 1;
    };
    int targetAtLoad = 0;
    GroupCalls().loadDeviceDataFile = [&](DeviceSelection& selection) {
        EXPECT_STREQ(selection.deviceName, "W25Q64");
        // Taken inside the load, because only there can the order be seen: 1000 instead of 7 means
        // that the reset came first.
        targetAtLoad = theSystemState.targetCount;
        // The capabilities set for the group have to reach the application, where 0x200 is checked
        // after the command.
        SetFamilyCapabilities(UseFakeGroup(), 0x200);
        return 1;
    };
    theSystemState.targetCount = 7;
    app->OnCommand(ID_DEVICE_CHANGE);
    EXPECT_EQ(targetAtLoad, 1000);
    EXPECT_STREQ(app->deviceSelection.vendorName, "WINBOND");
    EXPECT_EQ(app->capabilities, 0x200u);
    EXPECT_TRUE(app->MainFrame()->Action(ID_DEVICE_READ)->isEnabled());

    // Shutdown with a group releases it.
    bool released = false;
    // The cast is valid because the loader above put a TFakeGroup there. The flag is a local, so
    // the group has to be released before this test ends.
    static_cast<TFakeGroup*>(theDeviceGroup)->released = &released;
    app->SaveLastState();
    EXPECT_TRUE(released);
    // The pointer must be cleared as well, so that the tear-down does not meet a group that is
    // already gone.
    EXPECT_EQ(theDeviceGroup, nullptr);
    fs::remove_all(dir);
}

TEST_F(Guard, EnableLastStateTogglesItsCheckMark)
{
    ASSERT_EQ(Start(none), 1);
    QAction* item = app->MainFrame()->Action(ID_OPTIONS_LAST_STATE);
    EXPECT_TRUE(item->isChecked());
    app->OnCommand(ID_OPTIONS_LAST_STATE);
    // Flag and check mark must change together; the second command brings the mark back.
    EXPECT_EQ(app->enableLastState, 0);
    EXPECT_FALSE(item->isChecked());
    app->OnCommand(ID_OPTIONS_LAST_STATE);
    EXPECT_TRUE(item->isChecked());
}

} // namespace
