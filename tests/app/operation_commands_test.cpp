// The device commands as the program runs them: the operation guard in front of the
// installed group calls, the window locked while an operation pumps its events, demo mode,
// and a whole Program of the sample flash seated in the simulated socket.
#include "tests/app/wiring_fixture.h"
#include "tests/app/fake_group.h"

#include "hardware/link_checks.h"
#include "platform/events.h"
#include "platform/sim/chips/chip_factory.h"
#include "ui/progress_dialog.h"
#include "ui/qt_event_pump.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A group without a data file that records which of its operations ran.
class TRecordingGroup : public TProgramableDevGroup {
public:
    explicit TRecordingGroup(DeviceSelection& selection) : TProgramableDevGroup(selection, nullptr) {}
    int Read() override
    {
        if (duringRead)
            duringRead();
        return Ran("Read");
    }
    int BlankCheck() override { return Ran("BlankCheck"); }
    int Program() override { return Ran("Program"); }
    int Verify() override { return Ran("Verify"); }
    int Protect() override { return Ran("Protect"); }
    int Erase() override { return Ran("Erase"); }
    int FunctionTest() override { return Ran("FunctionTest"); }
    int GetBlockInformation() override { return Ran("GetBlockInformation"); }
    int EditOperationOptions(QWidget*) override { return Ran("EditOperationOptions"), optionsAccepted; }
    int Configure(QWidget*) override { return Ran("Configure"), 0; } // nothing to configure
    int RunMassProduction(int autoStop) override { return Ran("RunMassProduction " + std::to_string(autoStop)); }
    void EditAuxiliaryBuffer() override { Ran("EditAuxiliaryBuffer"); }

    std::function<void()> duringRead;
    std::vector<std::string> ran;
    int optionsAccepted = 1;

private:
    int Ran(const std::string& name)
    {
        ran.push_back(name);
        return 1;
    }
};

class OperationCommands : public Wiring {
protected:
    // The recording group as the current device, with every device command in its menus.
    TRecordingGroup& UseRecordingGroup()
    {
        auto* group = new TRecordingGroup(selection);
        theDeviceGroup = group;
        theSystemState.noDeviceData = 0;
        SetFamilyCapabilities(*group, 0x1FE0F);
        app->RebuildMenu();
        SetStatisticsDialog([this](StatisticsValues&) { return statisticsShown++, 0; });
        rec.Clear(); // the group's own "no kernel record" box
        return *group;
    }

    DeviceSelection selection{};
    int statisticsShown = 0;
};

TEST_F(OperationCommands, TheProgramPumpsItsEventsThroughQt)
{
    EXPECT_NE(dynamic_cast<QtEventPump*>(&qv::CurrentEventPump()), nullptr);
    RemoveSubsystems();
    EXPECT_EQ(dynamic_cast<QtEventPump*>(&qv::CurrentEventPump()), nullptr);
}

TEST_F(OperationCommands, EachCommandReachesItsGroupOperationAfterTheGuard)
{
    ASSERT_EQ(StartWithProgrammer(), 1);
    TRecordingGroup& group = UseRecordingGroup();
    const struct {
        uint16_t id;
        std::vector<std::string> ran;
    } cases[] = {
        {ID_DEVICE_READ, {"Read"}},
        {ID_DEVICE_BLANK_CHECK, {"BlankCheck"}},
        {ID_DEVICE_PROGRAM, {"Program"}},
        {ID_DEVICE_VERIFY, {"Verify"}},
        {ID_DEVICE_PROTECT, {"Protect"}},
        {ID_DEVICE_ERASE, {"Erase"}},
        {ID_DEVICE_FUNCTION_TEST, {"FunctionTest"}},
        {ID_DEVICE_BLOCK_INFO, {"GetBlockInformation"}},
        // Encryption array, extra buffer and test data share the group's one editor.
        {ID_DEVICE_EDIT_ENCRYPTION, {"EditAuxiliaryBuffer"}},
        {ID_DEVICE_EDIT_EXTRA, {"EditAuxiliaryBuffer"}},
        {ID_DEVICE_TEST_BUFFER, {"EditAuxiliaryBuffer"}},
        // A device without a configuration goes on to the loop.
        {ID_DEVICE_MASS_PRODUCTION, {"EditOperationOptions", "Configure", "RunMassProduction 0"}},
    };
    for (const auto& c : cases) {
        group.ran.clear();
        size_t before = Lines().size();
        app->MainFrame()->Action(c.id)->trigger();
        EXPECT_EQ(group.ran, c.ran) << c.id;
        EXPECT_EQ(LinesFrom(before), std::vector<std::string>{}) << c.id;
    }
    EXPECT_EQ(statisticsShown, 1);
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();

    // Cancel on the sheets keeps the previous settings, and production starts with them.
    group.ran.clear();
    group.optionsAccepted = 0;
    const size_t before = Lines().size();
    app->MainFrame()->Action(ID_DEVICE_MASS_PRODUCTION)->trigger();
    EXPECT_EQ(group.ran, (std::vector<std::string>{"EditOperationOptions", "Configure", "RunMassProduction 0"}));
    EXPECT_EQ(statisticsShown, 2);
    EXPECT_EQ(LinesFrom(before), std::vector<std::string>{});
}

// Each toolbar button is enabled exactly when its command's update rule allows it, before
// any device and with one; the key of a disabled command does nothing.
TEST_F(OperationCommands, EveryToolbarButtonFollowsItsCommandsUpdateRule)
{
    ASSERT_EQ(StartWithProgrammer(), 1);
    CMainFrame* frame = app->MainFrame();
    auto check = [&](uint32_t capabilities, int hasConfiguration) {
        for (QAction* a : frame->ToolBar()->actions()) {
            if (a->isSeparator())
                continue;
            const uint16_t id = static_cast<uint16_t>(a->data().toUInt());
            EXPECT_EQ(frame->ToolBar()->widgetForAction(a)->isEnabled(),
                      CommandEnabled(id, capabilities, hasConfiguration))
                << id << " with capabilities " << capabilities;
        }
    };
    check(0, 0);
    EXPECT_FALSE(frame->ToolBar()->widgetForAction(frame->Action(ID_OPTIONS_OPERATION))->isEnabled());

    TRecordingGroup& group = UseRecordingGroup();
    check(0x1FE0F, 0);
    SetFamilyCapabilities(group, 0x201); // Edit and Read only
    app->RebuildMenu();
    check(0x201, 0);
    group.ran.clear();
    for (uint16_t id : {ID_DEVICE_PROGRAM, ID_DEVICE_VERIFY})
        frame->Action(id)->trigger(); // disabled: nothing runs
    EXPECT_EQ(group.ran, std::vector<std::string>{});
}

TEST_F(OperationCommands, ARunningOperationLeavesOnlyAboutAndEnableLastState)
{
    ASSERT_EQ(StartWithProgrammer(), 1);
    TRecordingGroup& group = UseRecordingGroup();
    CMainFrame* frame = app->MainFrame();
    ASSERT_TRUE(frame->Action(ID_DEVICE_PROGRAM)->isEnabled());
    int lastState = app->enableLastState;
    bool changeAsked = false;
    GroupCalls().selectDevice = [&](const char*, DeviceSelection&, QWidget*) { return changeAsked = true, 0; };

    std::vector<uint16_t> enabledDuring;
    std::vector<uint16_t> toolbarEnabledDuring;
    group.duringRead = [&] {
        size_t count = 0;
        const CommandInfo* commands = CommandTable(&count);
        for (size_t i = 0; i < count; ++i)
            if (frame->Action(commands[i].id)->isEnabled())
                enabledDuring.push_back(commands[i].id);
        for (QAction* a : frame->ToolBar()->actions())
            if (!a->isSeparator() && frame->ToolBar()->widgetForAction(a)->isEnabled())
                toolbarEnabledDuring.push_back(static_cast<uint16_t>(a->data().toUInt()));
        // Clicks and keys that wait for the pump, and direct calls: only the harmless run.
        for (uint16_t id : {ID_DEVICE_PROGRAM, ID_DEVICE_CHANGE, ID_DEVICE_READ, ID_OPTIONS_LAST_STATE})
            QMetaObject::invokeMethod(frame->Action(id), "trigger", Qt::QueuedConnection);
        qv::CurrentEventPump().PumpOne();
        frame->Action(ID_DEVICE_ERASE)->trigger();
        for (uint16_t id : {ID_DEVICE_VERIFY, ID_DEVICE_CHANGE, ID_FILE_LOAD, ID_OPTIONS_OPERATION,
                            ID_OPTIONS_STATISTIC, ID_OPTIONS_SEARCH_MACHINE})
            app->OnCommand(id);
    };
    frame->Action(ID_DEVICE_READ)->trigger();

    EXPECT_EQ(group.ran, std::vector<std::string>{"Read"});
    EXPECT_EQ(enabledDuring, (std::vector<uint16_t>{ID_OPTIONS_LAST_STATE, ID_APP_ABOUT}));
    EXPECT_EQ(toolbarEnabledDuring, std::vector<uint16_t>{});
    EXPECT_FALSE(changeAsked);
    EXPECT_EQ(statisticsShown, 0);
    EXPECT_EQ(app->enableLastState, lastState ? 0 : 1); // the pump did hand the clicks over
    EXPECT_EQ(theSystemState.demoMode, 0);

    // Afterwards everything is back.
    EXPECT_FALSE(frame->OperationRunning());
    for (uint16_t id : {ID_DEVICE_READ, ID_DEVICE_PROGRAM, ID_DEVICE_CHANGE, ID_FILE_LOAD, ID_OPTIONS_STATISTIC})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
}

// The programmer answers again, but the run is in demo mode until the next search: the
// operation commands say so and leave the hardware alone.
TEST_F(OperationCommands, InDemoModeTheOperationsOnlySaySoAndCallNoBridge)
{
    sim.Socket().Seat(qv::sim::MakeSimChip("SIM25F020"));
    ASSERT_EQ(StartWithProgrammer(), 1);
    ChooseSampleDevice("SIM25F020");
    ASSERT_NE(theDeviceGroup, nullptr) << rec.AllText();
    sim.DropLink();
    clock.Advance(2'000'000);
    app->OnCommand(ID_OPTIONS_SEARCH_MACHINE);
    ASSERT_EQ(theSystemState.demoMode, 1);
    sim.RestoreLink();
    tracer.ClearTrace();
    tracer.SetTracing(true);
    rec.Clear();

    const uint16_t ids[] = {ID_DEVICE_READ,    ID_DEVICE_BLANK_CHECK, ID_DEVICE_PROGRAM,        ID_DEVICE_VERIFY,
                            ID_DEVICE_PROTECT, ID_DEVICE_ERASE,       ID_DEVICE_MASS_PRODUCTION};
    for (uint16_t id : ids) {
        size_t before = Lines().size();
        app->OnCommand(id);
        EXPECT_EQ(LinesFrom(before), std::vector<std::string>{"3 This function is not supported in demo mode !"}) << id;
    }
    EXPECT_EQ(tracer.Trace(), std::vector<std::string>{});
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
    EXPECT_EQ(ProgressDialog, nullptr);
}

// Needs the device operations of engine/groups (Program over the SPI range workers):
// until they are in, this test fails at the result line.
TEST_F(OperationCommands, ProgramWritesTheBufferIntoTheSeatedChip)
{
    auto chip = qv::sim::MakeSimChip("SIM25F020");
    auto* flash = dynamic_cast<qv::sim::SpiFlashChip*>(chip.get());
    ASSERT_NE(flash, nullptr);
    sim.Socket().Seat(std::move(chip));
    ASSERT_EQ(StartWithProgrammer(), 1);
    ChooseSampleDevice("SIM25F020");
    ASSERT_NE(theDeviceGroup, nullptr) << rec.AllText();
    ASSERT_NE(theMainBuffer, nullptr);
    ASSERT_EQ(flash->Memory().size(), theMainBuffer->size);

    // A pattern that differs from page to page and from the blank chip.
    std::vector<uint8_t> pattern(theMainBuffer->size);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
    ASSERT_EQ(theMainBuffer->Write(pattern.data(), 0, static_cast<uint32_t>(pattern.size())), pattern.size());

    QAction* program = app->MainFrame()->Action(ID_DEVICE_PROGRAM);
    ASSERT_TRUE(program->isEnabled());
    size_t before = Lines().size();
    program->trigger();

    std::vector<std::string> lines = LinesFrom(before);
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 Program completed !"), lines.end()) << all << rec.AllText();
    EXPECT_TRUE(flash->Memory() == pattern) << "the chip does not hold the buffer";
    EXPECT_EQ(ProgressDialog, nullptr);
    EXPECT_FALSE(app->MainFrame()->OperationRunning());
}

} // namespace
