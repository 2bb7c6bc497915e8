// The insertion wait as the program runs it: the insertion dialog on the main window, its
// buttons clicked by the operator while the wait hands Qt its events, and the socket of
// the simulated programmer.
#include "tests/app/wiring_fixture.h"

#include "core/insertion_sink.h"
#include "engine/groups/operation_frame.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/chips/spi_flash_chip.h"
#include "platform/sim/sim_reseat.h"
#include "ui/color_static.h"
#include "ui/insertion_dialog.h"

#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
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
    void Post()
    {
        QMetaObject::invokeMethod(
            qApp, [this] { Step(); }, Qt::QueuedConnection);
    }
    void Step()
    {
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
    void SetUp() override
    {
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

TEST_F(InsertionWait, TheOperatorsButtonsEndTheWaitForAChip)
{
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
         0,
         0,
         0},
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

// Mass production as the README runs it: the simulated operator lifts each chip a while
// after the wait asks for it (the chip seated at the start too) and seats a blank one; the
// operator here only aborts once three chips are done.
TEST_F(InsertionWait, TheSimulatedOperatorFeedsMassProductionChipAfterChip)
{
    clock.SetReadStep(10); // the passes of the wait take their own time, not the reads
    auto schedule = std::make_shared<qv::sim::ReseatSchedule>(sim, "SIM25F020", 3000);
    sim.SetCallHook([schedule] { schedule->Step(); });
    std::vector<uint8_t> pattern(theMainBuffer->size);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    ASSERT_EQ(theMainBuffer->Write(pattern.data(), 0, static_cast<uint32_t>(pattern.size())), pattern.size());
    theSystemState.currentCount = theSystemState.failureCount = 0;

    std::vector<QString> statuses;
    size_t passes = 0;
    bool running = true;
    std::function<void()> look = [&] {
        if (!running)
            return;
        if (InsertionDialog) {
            const QString status = InsertionDialog->statusText->text();
            if (statuses.empty() || statuses.back() != status)
                statuses.push_back(status);
            if (theSystemState.currentCount >= 3 || ++passes > 20000)
                Click(&CPoorDlgII::abortButton);
        }
        QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    const size_t before = Lines().size();
    theDeviceGroup->RunMassProduction(0);
    running = false;
    QCoreApplication::processEvents();
    sim.SetCallHook(nullptr);

    EXPECT_LE(passes, 20000u) << "mass production did not go on by itself";
    EXPECT_EQ(theSystemState.currentCount, 3);
    EXPECT_EQ(theSystemState.failureCount, 0);
    EXPECT_EQ(schedule->Reseated(), 3);
    const std::vector<std::string> lines = LinesFrom(before);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "2 Program completed !"), 3) << rec.AllText();
    auto* chip = dynamic_cast<qv::sim::SpiFlashChip*>(sim.Socket().Chip());
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->Memory() == pattern) << "the last chip does not hold the buffer";
    // Each cycle: the old chip asked for, the empty socket, the new chip seen seated.
    const QStringList cycle{"PickUp Pls", "Insert Pls", "Ready"};
    EXPECT_EQ(QStringList(statuses.begin(), statuses.end()), cycle + cycle + cycle + QStringList{"PickUp Pls"});
}

} // namespace
