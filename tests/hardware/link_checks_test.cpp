// The link check before device commands, the module selection and the dialog seams.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/system_state.h"
#include "hardware/link_checks.h"
#include "hw_fixture.h"

namespace {

using qvtest::HardwareTest;

class LinkCheckTest : public HardwareTest {
protected:
    void SetUp() override
    {
        saved = theSystemState;
        dir = std::filesystem::temp_directory_path() / ("qv_link_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::snprintf(theSystemState.lockFilePath, sizeof theSystemState.lockFilePath, "%s",
                      (dir / "QVR720.tkn").c_str());
        ProgrammerSerial serial;
        ASSERT_EQ(ConnectProgrammer(&serial), 1);
        std::memcpy(theSystemState.machineId, serial.bytes, 7);
    }
    void TearDown() override
    {
        theSystemState = saved;
        std::filesystem::remove_all(dir);
    }
    SystemState saved;
    std::filesystem::path dir;
};

TEST_F(LinkCheckTest, AttachedProgrammerTakesOneCall)
{
    tracer.SetTracing(true);
    EXPECT_EQ(EnsureDeviceLink(), 1);
    EXPECT_EQ(tracer.Trace(), (std::vector<std::string>{"SPI_GetHiSpeedDeviceType"}));
}

TEST_F(LinkCheckTest, LostLinkIsReopenedUnderTheLockFile)
{
    sim.DropLink();
    EXPECT_EQ(EnsureDeviceLink(), 0); // still unplugged: fails at once, no hang
    EXPECT_EQ(link->m_hDevice, 0u);
    EXPECT_EQ(link->SendControllerCommand(1), 0);

    sim.RestoreLink();
    EXPECT_EQ(EnsureDeviceLink(), 1);
    EXPECT_NE(link->m_hDevice, 0u);
    EXPECT_EQ(link->m_bConnected, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "QVR720.tkn")); // left in place
    EXPECT_EQ(link->SendControllerCommand(1), 1);
}

TEST_F(LinkCheckTest, AnotherProgrammerIsClosedAgain)
{
    sim.DropLink();
    sim.RestoreLink();
    sim.Controller().SetSerial({'X', 'Y', 9, 9, 9, 9, 9});
    EXPECT_EQ(EnsureDeviceLink(), 0);
    EXPECT_EQ(link->m_bConnected, 0);
    EXPECT_EQ(link->m_hDevice, 0u);
}

TEST_F(LinkCheckTest, LockHeldByAnotherCopyRefusesTheReopen)
{
    int fd = ::open(theSystemState.lockFilePath, O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file: a second open in this process conflicts too.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    sim.DropLink();
    sim.RestoreLink();
    tracer.SetTracing(true);
    EXPECT_EQ(EnsureDeviceLink(), 0);
    for (const auto& line : tracer.Trace())
        EXPECT_EQ(line.find("SPI_OpenHiSpeedDevice"), std::string::npos);
    ::close(fd);
    EXPECT_EQ(EnsureDeviceLink(), 1);
}

TEST_F(LinkCheckTest, ApplyModuleSelectionTable)
{
    struct Case {
        int32_t demo;
        uint16_t selection, present, current;
        uint8_t active;
        uint16_t wantSelection, wantCurrent;
        uint8_t wantPass, wantFail, wantIndicator, wantIgnore;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0x0, 0xF, 2, 1, 0x4, 2, 0x4, 0xB, 8, 0xFE},
        {0, 0x13, 0xF, 0, 1, 0x3, 0, 0x3, 0xC, 0, 0xFF},
        {0, 0x13, 0xF, 0, 0, 0x2, 0, 0x2, 0xD, 0, 0xFF},
        {0, 0x5, 0xF, 1, 1, 0x5, 0, 0x5, 0xA, 0, 0xFF},   // module 1 not selected: back to 0
        {0, 0x0, 0xF, 0, 1, 0x0, 0, 0x0, 0xF, 8, 0xFE},
        {0, 0xF, 0x3, 0, 1, 0x3, 0, 0x3, 0xC, 0, 0xFF},   // modules not present dropped
        {0, 0x2, 0xF, 1, 1, 0x2, 1, 0x2, 0xD, 8, 0xFE},   // another module's state kept apart
    };
    // clang-format on
    for (const auto& c : cases) {
        theSystemState.demoMode = c.demo;
        theSystemState.moduleSelection = c.selection;
        theSystemState.modulesPresent = c.present;
        theSystemState.currentModule = c.current;
        theSystemState.moduleActive = c.active;
        sim.Controller().ClearHistory();
        EXPECT_EQ(ApplyModuleSelection(), 1);
        EXPECT_EQ(theSystemState.moduleSelection, c.wantSelection) << c.selection;
        EXPECT_EQ(theSystemState.currentModule, c.wantCurrent) << c.selection;
        EXPECT_EQ(theSystemState.passMask, c.wantPass) << c.selection;
        EXPECT_EQ(theSystemState.failMask, c.wantFail) << c.selection;
        EXPECT_EQ(theSystemState.indicatorState, c.wantIndicator) << c.selection;
        EXPECT_EQ(theSystemState.ignoreModuleMask, c.wantIgnore) << c.selection;
        EXPECT_EQ(theSystemState.moduleActive, c.active);
        bool indicatorSent = !sim.Controller().IndicatorHistory().empty();
        EXPECT_EQ(indicatorSent, !c.demo && (c.wantSelection & 1)) << c.selection;
    }
    EXPECT_EQ(ModuleIndicatorState(1), 0);
}

TEST_F(LinkCheckTest, ApplyModuleSelectionReportsAFailedIndicator)
{
    theSystemState.demoMode = 0;
    theSystemState.moduleSelection = 1;
    int redraws = 0;
    SetStatusViewRedraw([&] { ++redraws; });
    sim.DropLink();
    EXPECT_EQ(ApplyModuleSelection(), 0);
    EXPECT_EQ(redraws, 1);
    SetStatusViewRedraw(nullptr);
    RedrawStatusView(); // no view: nothing happens
}

TEST_F(LinkCheckTest, StatisticsDialogSeam)
{
    theSystemState.targetCount = 1000;
    EXPECT_EQ(EditStatisticsConfig(), 0); // no dialog yet
    SetStatisticsDialog([](StatisticsValues& v) {
        v.targetCount = 25;
        v.statisticsEnabled = 1;
        return 1;
    });
    EXPECT_EQ(EditStatisticsConfig(), 1);
    EXPECT_EQ(theSystemState.targetCount, 25);
    EXPECT_EQ(theSystemState.statisticsEnabled, 1);
    SetStatisticsDialog([](StatisticsValues& v) {
        v.targetCount = 7;
        return 0;
    });
    EXPECT_EQ(EditStatisticsConfig(), 0);
    EXPECT_EQ(theSystemState.targetCount, 25);
    SetStatisticsDialog(nullptr);
}

} // namespace
