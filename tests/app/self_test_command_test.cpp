// Diagnostics > Self Test (F8) in the running program with the simulated programmer and an
// empty socket: the report in the data directory, named from the serial, and the window
// locked while the dialog is open.
#include "tests/app/wiring_fixture.h"

#include "hardware/self_test.h"
#include "tests/hardware/self_test_support.h"
#include "ui/self_test_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SelfTestCommand : public Wiring {
protected:
    // Exit, pressed while the first pass runs: taken after it.
    void ExitAfterThePass()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                commandsEnabled = app->MainFrame()->Action(ID_DEVICE_CHANGE)->isEnabled();
                SelfTestDialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
            },
            Qt::QueuedConnection);
    }
    std::string DataDir() const { return theSystemState.dataDir; }

    bool commandsEnabled = true;
};

TEST_F(SelfTestCommand, F8RunsThePassAndWritesTheReportInTheDataDirectory)
{
    ASSERT_EQ(StartWithProgrammer(), 1);
    const size_t before = Lines().size();
    ExitAfterThePass();
    app->MainFrame()->Action(ID_DIAG_SELF_TEST)->trigger();

    EXPECT_EQ(qvtest::SelfTestCells(), "PPPP.....");
    EXPECT_FALSE(commandsEnabled);
    EXPECT_TRUE(app->MainFrame()->Action(ID_DEVICE_CHANGE)->isEnabled());
    EXPECT_EQ(SelfTestDialog, nullptr);
    EXPECT_TRUE(rec.Boxed("Please remove the device from the adapter !"));
    EXPECT_EQ(LinesFrom(before),
              (std::vector<std::string>{"1 Report file path: " + DataDir(), "1 Report file: QV2026120001.rep"}));
    const auto lines = qvtest::ReportLines(DataDir() + "QV2026120001.rep");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Quorvex-R720 self test report on ", 0), 0u) << lines[0];
    EXPECT_EQ(std::string("Operation System > ") + theSystemState.osDescription, lines[3]);
    const auto decoded = qvtest::DecodeReport(lines);
    EXPECT_TRUE(decoded.sumValid);
    const auto& memory = sim.Controller().Memory();
    EXPECT_EQ(decoded.memory, std::vector<uint8_t>(memory.begin() + 0x4000, memory.begin() + 0x4280));
}

TEST_F(SelfTestCommand, ASerialThatIsNoFileNameStillNamesAReportInTheDataDirectory)
{
    sim.Controller().SetSerial({'/', '.', 0x20, 0x26, 0x12, 0x00, 0x01});
    ASSERT_EQ(StartWithProgrammer(), 1);
    EXPECT_STREQ(theSystemState.machineSerial, "_.2026120001");
    ExitAfterThePass();
    app->MainFrame()->Action(ID_DIAG_SELF_TEST)->trigger();
    const auto lines = qvtest::ReportLines(DataDir() + "_.2026120001.rep");
    ASSERT_FALSE(lines.empty());
    // The report itself shows the serial as the programmer keeps it.
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Serial number > /.2026120001") != lines.end());
}

} // namespace
