// The insertion wait as the program runs it: the insertion dialog on the main window, its
// buttons clicked by the operator while the wait hands Qt its events, and the socket of
// the simulated programmer.
#include "tests/app/wiring_fixture.h"

#include "core/insertion_sink.h"
#include "engine/groups/operation_frame.h"
#include "platform/sim/chips/chip_factory.h"
#include "ui/color_static.h"
#include "ui/insertion_dialog.h"

#include <QPushButton>

#include <functional>
#include <vector>

namespace {

// Acts once per pass of the wait (a posted call that posts itself again while the dialog
// is open); a wait that does not end within a few hundred passes is aborted and fails.
class Operator {
public:
    explicit Operator(std::vector<std::function<void()>> script) : script_(std::move(script)) {}
    void Start() { Post(); }
    // The calls still waiting in the event queue find no dialog and stop.
    void Finish() { QCoreApplication::processEvents(); }
    size_t passes = 0;
    QString statusShown;
    QWidget* parentShown = nullptr;

private:
    void Post() {
        QMetaObject::invokeMethod(qApp, [this] { Step(); }, Qt::QueuedConnection);
    }
    void Step() {
        if (!InsertionDialog)
            return;
        statusShown = InsertionDialog->statusText->text();
        parentShown = InsertionDialog->parentWidget();
        if (passes < script_.size() && script_[passes])
            script_[passes]();
        if (++passes > 300) {
            ADD_FAILURE() << "the insertion wait did not end";
            CurrentInsertionSink()->AbortRequested() = 1;
        }
        Post();
    }
    std::vector<std::function<void()>> script_;
};

class InsertionWait : public Wiring {
protected:
    void SetUp() override {
        Wiring::SetUp();
        if (IsSkipped())
            return;
        sim.Socket().Seat(qv::sim::MakeSimChip("SIM25F020"));
        ASSERT_EQ(StartWithProgrammer(), 1);
        SetSubsystemsMainWindow(app->MainFrame());
        ChooseSampleDevice("SIM25F020");
        ASSERT_NE(theDeviceGroup, nullptr) << rec.AllText();
        operationAbort = 0;
        theSystemState.insertionTimerSwitch = 0;
    }
    static void Click(QPushButton* CPoorDlgII::*button) { (InsertionDialog->*button)->click(); }
};

TEST_F(InsertionWait, TheOperatorsButtonsEndTheWaitForAChip) {
    struct Case {
        const char* what;
        std::vector<std::function<void()>> script;
        int aborted, ignored;
        uint8_t errorState;
    };
    qv::sim::SimSocket& socket = sim.Socket();
    const Case cases[] = {
        {"Abort", {nullptr, [] { Click(&CPoorDlgII::abortButton); }}, 1, 0, 5},
        {"Ignore", {nullptr, [] { Click(&CPoorDlgII::ignoreButton); }}, 0, 1, 0},
        // Continue counts only at "Ready": the wait goes on until the chip is seated.
        {"Continue, then a chip",
         {[] { Click(&CPoorDlgII::continueButton); }, nullptr,
          [&socket] { socket.Seat(qv::sim::MakeSimChip("SIM25F020")); }},
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        socket.Remove();
        operationAbort = 0;
        theSystemState.errorState = 0;
        Operator op(c.script);
        op.Start();
        EXPECT_EQ(WaitForInsertion(theDeviceGroup, "Insertion Test Report", 0, 1), 1) << rec.AllText();
        op.Finish();
        EXPECT_EQ(InsertionDialog, nullptr);
        EXPECT_EQ(op.parentShown, app->MainFrame());
        EXPECT_EQ(operationAbort, c.aborted);
        EXPECT_EQ(theSystemState.insertionIgnored, c.ignored);
        EXPECT_EQ(theSystemState.errorState, c.errorState);
        if (c.aborted || c.ignored) {
            EXPECT_EQ(op.statusShown, QStringLiteral("Insert Pls"));
        } else {
            EXPECT_GE(op.passes, 4u); // the click at "Insert Pls" did not end it
            EXPECT_EQ(op.statusShown, QStringLiteral("Ready"));
        }
    }
}

} // namespace
