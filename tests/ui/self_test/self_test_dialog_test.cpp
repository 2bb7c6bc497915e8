// The self-test dialog and the command's passes: the cells, the buttons that only ask, the
// rectangle kept in the system state, and Repeat and Exit on the simulated programmer.
#include "ui/self_test_dialog.h"

#include "core/system_state.h"
#include "hardware/self_test.h"
#include "tests/hardware/self_test_support.h"
#include "tests/support/message_recorder.h"
#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/color_static.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using dlgtest::Child;

namespace {

namespace fs = std::filesystem;

// Tests the self-test dialog by itself and then inside the whole command, run against a simulated
// programmer. The dialog's buttons only raise request flags, which the command acts on after a
// pass. The command blocks, so its tests work through queued steps: one posted beforehand runs
// after the first pass, and the simulator's call hook posts another from within the second. The
// dialog pointer is global, so an open dialog is closed before the base class tears down.
class SelfTestDialogTest : public dlgtest::DialogTest {
protected:
    void TearDown() override
    {
        CloseSelfTestDialog();
        dlgtest::DialogTest::TearDown();
    }
};

TEST_F(SelfTestDialogTest, CellsShowTheirStatesInTheirColours)
{
    const int32_t states[9] = {CellBlank, CellTest, CellPass, CellFail, CellAbort,
                               CellPass,  CellPass, CellPass, CellPass};
    CSTestDlg dialog(states, nullptr);
    dialog.Create(nullptr);
    dialog.DrawCells();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("151"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Self Test"));
    // The rows are picked by the cell state itself, shown[states[i]], so they must stay in the
    // order of the state values.
    const struct {
        const char* text;
        QColor colour;
    } shown[5] = {{"", Qt::black},
                  {"Test", QColor(0xFF, 0xFF, 0x00)},
                  {"Pass", QColor(0x00, 0x80, 0x00)},
                  {"Fail", QColor(0xFF, 0x00, 0x00)},
                  {"Abort", QColor(0xFF, 0xFF, 0x80)}};
    for (int i = 0; i < 9; ++i) {
        CColorStatic* cell = Child<CColorStatic>(dialog, CSTestDlg::kCellIds[i]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), QString::fromLatin1(shown[states[i]].text)) << i;
        EXPECT_EQ(cell->textColour, shown[states[i]].colour) << i;
        // General, RAM, BOOT and Driver Pin are shown; Calibration and the modules are not.
        EXPECT_EQ(cell->isVisible(), i < 4) << i;
    }
}

TEST_F(SelfTestDialogTest, EscExitAndCloseOnlyAskToLeave)
{
    const int32_t states[9] = {};
    CSTestDlg dialog(states, nullptr);
    dialog.Create(nullptr);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.exitRequested, 1);
    EXPECT_TRUE(dialog.isVisible());
    // Cleared so that the next check can be met only by close() itself.
    dialog.exitRequested = 0;
    dialog.close();
    EXPECT_EQ(dialog.exitRequested, 1);
    EXPECT_TRUE(dialog.isVisible());

    const struct {
        int id;
        // A pointer to member names the flag that each button id must raise, so one loop serves
        // all the buttons.
        int CSTestDlg::*request;
    } buttons[] = {
        {2, &CSTestDlg::exitRequested}, {1248, &CSTestDlg::repeatRequested}, {1000, &CSTestDlg::nextRequested}};
    for (const auto& b : buttons) {
        dialog.exitRequested = dialog.repeatRequested = dialog.nextRequested = 0;
        Child<QPushButton>(dialog, b.id)->click();
        EXPECT_EQ(dialog.*b.request, 1) << b.id;
        // The sum catches a button that raises a second flag besides its own.
        EXPECT_EQ(dialog.exitRequested + dialog.repeatRequested + dialog.nextRequested, 1) << b.id;
        EXPECT_TRUE(dialog.isVisible()) << b.id;
    }
}

TEST_F(SelfTestDialogTest, TheRectangleIsKeptInTheSystemStateAndTheDialogCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    const int32_t states[9] = {};
    // Declared outside the block because it is compared after the first dialog is gone.
    QSize size;
    {
        CSTestDlg dialog(states, &owner);
        dialog.Create(&owner);
        dialog.resize(dialog.width() + 40, dialog.height() + 30);
        size = dialog.size();
        dialog.DestroyWindow();
        const ScreenRect& r = theSystemState.selfTestDialogRect;
        // The stored right and bottom lie one past the last pixel, unlike those of QRect, so plain
        // differences give the width and height of the frame.
        EXPECT_EQ(r.right - r.left, dialog.frameGeometry().width());
        EXPECT_EQ(r.bottom - r.top, dialog.frameGeometry().height());
    }
    CSTestDlg again(states, &owner);
    again.Create(&owner);
    EXPECT_EQ(again.size(), size);
    // The first dialog grew by 40 and 30 pixels from a fixed corner. Reusing its kept position
    // would leave this one 20 and 15 pixels off centre.
    EXPECT_EQ(again.frameGeometry().center(), owner.frameGeometry().center());
}

class SelfTestCommandTest : public SelfTestDialogTest {
protected:
    void SetUp() override
    {
        SelfTestDialogTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("qv_selftest_dialog_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s/", dir_.c_str());
        // The report is named after this serial, which is why Report() reads QV2026120001.rep.
        std::snprintf(theSystemState.machineSerial, sizeof theSystemState.machineSerial, "QV2026120001");
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        SelfTestDialogTest::TearDown();
    }
    // Runs `step` once the events waiting now are handed over, that is after the pass running then.
    static void AfterThePass(std::function<void()> step)
    {
        // The queued call waits for the event loop, so it cannot cut into a pass. A step may refer
        // to locals of the test because the command ends only after a step has pressed Exit.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
    }
    // Needs an open dialog, so it belongs in a step that runs while the command is active.
    static void Click(int id) { Child<QPushButton>(*SelfTestDialog, id)->click(); }
    std::vector<std::string> Report() const { return qvtest::ReportLines((dir_ / "QV2026120001.rep").string()); }

    fs::path dir_;
};

TEST_F(SelfTestCommandTest, RepeatRunsAnotherPassThatOverwritesTheReportAndExitEndsTheCommand)
{
    qvtest::SelfTestRig rig;
    qvtest::MessageRecorder rec;
    std::vector<std::string> first, second;
    std::vector<bool> repeatEnabledInPass;
    int passes = 0;
    bool exitPosted = false;
    // The hook runs in the middle of a pass, where it can sample the Repeat button while the
    // programmer is in use.
    rig.sim.SetCallHook([&] {
        if (!SelfTestDialog)
            return;
        repeatEnabledInPass.push_back(SelfTestDialog->repeatButton->isEnabled());
        // Exit pressed during the second pass is taken after it.
        if (passes == 1 && !exitPosted) {
            // The count stays at 1 until the posted step runs, so without this flag every further
            // call in the pass would post another Exit.
            exitPosted = true;
            AfterThePass([&] {
                ++passes;
                second = Report();
                Click(2);
            });
        }
    });
    // Posted before the command starts, so it runs once the first pass is over. It has to read the
    // report before Repeat starts the pass that overwrites it.
    AfterThePass([&] {
        ++passes;
        first = Report();
        EXPECT_EQ(qvtest::SelfTestCells(), "PPPP.....");
        EXPECT_TRUE(SelfTestDialog->repeatButton->isEnabled());
        EXPECT_FALSE(SelfTestDialog->nextButton->isVisible());
        EXPECT_EQ(Child<CColorStatic>(*SelfTestDialog, 1233)->text(), QStringLiteral("Pass"));
        Click(1248);
    });
    // Blocks through both passes: the first step asks for Repeat, the second for Exit.
    EXPECT_EQ(RunHardwareSelfTest(nullptr), 1);

    EXPECT_EQ(passes, 2);
    // The command has to leave nothing behind that still refers to the closed dialog, neither the
    // pointer nor the callback.
    EXPECT_EQ(SelfTestDialog, nullptr);
    EXPECT_FALSE(theSelfTest.onCellsChanged);
    // Two passes give one box: the request to empty the adapter is not repeated.
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(rec.boxes[0].text, "Please remove the device from the adapter !");
    // The report is named once, after the first pass.
    ASSERT_EQ(rec.lines.size(), 2u) << rec.AllText();
    EXPECT_EQ(rec.lines[0].text, "Report file path: " + dir_.string() + "/");
    EXPECT_EQ(rec.lines[1].text, "Report file: QV2026120001.rep");
    EXPECT_EQ(rec.lines[0].level, 1);
    // Repeat is disabled while a pass talks to the programmer.
    ASSERT_FALSE(repeatEnabledInPass.empty());
    EXPECT_EQ(std::count(repeatEnabledInPass.begin(), repeatEnabledInPass.end(), true), 0);
    // The second pass wrote a report of its own over the first: another scramble of the same memory.
    const auto a = qvtest::DecodeReport(first), b = qvtest::DecodeReport(second);
    ASSERT_TRUE(a.framed && b.framed);
    EXPECT_TRUE(a.sumValid && b.sumValid);
    EXPECT_NE(std::vector<std::string>(first.begin() + a.textLines, first.end()),
              std::vector<std::string>(second.begin() + b.textLines, second.end()));
    EXPECT_EQ(a.memory, b.memory);
    // The file on disk is still the one the second step read, so Exit did not write another.
    EXPECT_EQ(Report(), second);
}

TEST_F(SelfTestCommandTest, APassWithoutAReportDoesNotNameOne)
{
    qvtest::SelfTestRig rig;
    qvtest::MessageRecorder rec;
    rig.sim.Controller().SetSerial({'Q', 'V', 0x20, 0x26, 0x12, 0x00, 0x01}, false);
    // Exit is queued in advance, so the command ends after a single pass.
    AfterThePass([] { Click(2); });
    RunHardwareSelfTest(nullptr);
    // The first cell fails and the other eight are aborted, whereas the passing run leaves five of
    // them as dots.
    EXPECT_EQ(qvtest::SelfTestCells(), "FAAAAAAAA");
    EXPECT_TRUE(rec.lines.empty()) << rec.AllText();
    EXPECT_TRUE(Report().empty());
}

} // namespace
