// The production line: the insertion wait with its dialog and keys, the end of an
// operation (indicator, result line, sound, counters) and mass production chip by chip.
#include "ops_fixture.h"

#include "core/insertion_sink.h"
#include "engine/groups/operation_frame.h"
#include "platform/events.h"

#include <functional>
#include <set>

using enginetest::GroupOnSimulator;

namespace {

// Option bits for SetOptions: the G_ bit goes into its first argument, the P_ bits into the
// second, where they can be combined (4 | 8 = 12).
constexpr uint32_t G_INSERTION = 1, P_PROGRAM = 4, P_VERIFY = 8;

// The insertion dialog, recorded.
class RecordingInsertion : public InsertionSink {
public:
    void OpenInsertion(int32_t, const std::string& title, int, int16_t, uint16_t) override
    {
        titles.push_back(title);
        open = true;
    }
    void ShowCountdown(int16_t value) override { countdowns.push_back(value); }
    void RefreshInsertion() override
    {
        // Only changes are stored, however often the wait refreshes, so a test can compare the
        // list with the exact sequence of states, such as 10, 8, 6.
        if (statuses.empty() || statuses.back() != theSystemState.insertionStatus)
            statuses.push_back(theSystemState.insertionStatus);
    }
    void CloseInsertion() override
    {
        ++closes;
        open = false;
    }
    // The request flags are handed out by reference, so a script that sets dialog.abort or
    // dialog.cont changes the same variable the wait reads.
    int& AbortRequested() override { return abort; }
    int& ContinueRequested() override { return cont; }
    int& IgnoreRequested() override { return ignore; }
    int& TabLatch() override { return tab; }
    Button FocusedButton() override { return focus; }
    void FocusButton(Button b) override { focus = b; }
    std::vector<std::string> titles;
    std::vector<int16_t> countdowns;
    std::vector<uint8_t> statuses;
    int closes = 0, abort = 0, cont = 0, ignore = 0, tab = 0;
    bool open = false;
    Button focus = ContinueButton;
};

// A pump that runs one scripted action per pass of the wait (then nothing).
class ScriptedPump : public qv::EventPump {
public:
    void PumpOne() override
    {
        // Empty entries and passes beyond the script do nothing, so a nullptr in the list is a way
        // to let one pass go by.
        if (pass < script.size() && script[pass])
            script[pass]();
        ++pass;
        // Only passes made while the dialog is open are counted. From the 501st on, stuck runs on
        // each pass. The count is not reset between two waits of one test.
        if (waiting && waiting() && ++waitPasses > 500 && stuck)
            stuck(); // a wait that never ends fails the test instead of hanging it
    }
    // A key stays down on every pass until a script replaces the set, so a single key press has to
    // be ended by the script.
    bool KeyDown(Key key) override { return keys.count(key) != 0; }
    std::vector<std::function<void()>> script;
    std::set<Key> keys;
    size_t pass = 0;
    size_t waitPasses = 0;
    std::function<bool()> waiting;
    std::function<void()> stuck;
};

// A sound player that runs an action at every result sound: the operator swaps the chip,
// or the programmer goes away, while it sounds.
struct HookedWavePlayer : qv::sound::WavePlayer {
    // Must be set before the first sound: calling an empty std::function throws.
    std::function<void()> action;
    bool HasOutputDevice() override { return true; }
    bool PlayFile(const std::string&) override
    {
        action();
        return true;
    }
};

class Production : public GroupOnSimulator {
protected:
    void SetUp() override
    {
        GroupOnSimulator::SetUp();
        SetInsertionSink(&dialog);
        qv::SetEventPump(&pump);
        // The pump learns from the dialog's open flag whether a wait is running, so passes pumped
        // elsewhere do not use up the limit.
        pump.waiting = [this] { return dialog.open; };
        pump.stuck = [this] {
            ADD_FAILURE() << "the insertion wait did not end";
            // Besides recording the failure, this requests an abort, which gives the wait a way
            // out.
            dialog.abort = 1;
        };
        Load("SIM25F020", 0xFF);
        theSystemState.currentCount = 0;
        theSystemState.failureCount = 0;
        theSystemState.errorState = 0;
    }
    void TearDown() override
    {
        // The pump and the dialog are members of the fixture, so the global pointers to them are
        // cleared before they are destroyed.
        qv::SetEventPump(nullptr);
        SetInsertionSink(nullptr);
        theSystemState.massProductionMode = 0;
        GroupOnSimulator::TearDown();
    }
    // Returns a blank chip: erased flash reads 0xFF, so it can be programmed without an erase
    // first. The cast pointer only borrows; ownership stays with the returned object.
    std::unique_ptr<qv::sim::BusChip> Fresh()
    {
        auto c = qv::sim::MakeSimChip("SIM25F020");
        auto* f = dynamic_cast<qv::sim::SpiFlashChip*>(c.get());
        std::fill(f->Memory().begin(), f->Memory().end(), 0xFF);
        return c;
    }
    RecordingInsertion dialog;
    ScriptedPump pump;
};

TEST_F(Production, ASeatedChipNeedsNoDialog)
{
    SetOptions(G_INSERTION, 0, 0);
    group->Program();
    EXPECT_TRUE(dialog.titles.empty());
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
}

TEST_F(Production, RemovalThenInsertionGoesThroughTheStatusTexts)
{
    // The chip is kept outside the script because std::function needs a copyable callable, and a
    // lambda that owned a unique_ptr would not be one.
    std::unique_ptr<qv::sim::BusChip> next = Fresh();
    pump.script = {
        nullptr,
        [&] { sim.Socket().Remove(); },
        nullptr,
        [&] { sim.Socket().Seat(std::move(next)); },
    };
    EXPECT_EQ(WaitForInsertion(group, "Standard Mass Production Mode", 1, 0), 1) << rec.AllText();
    EXPECT_EQ(dialog.titles, std::vector<std::string>{"Standard Mass Production Mode"});
    EXPECT_EQ(dialog.statuses, (std::vector<uint8_t>{10, 8, 6})); // PickUp Pls, Insert Pls, Ready
    EXPECT_EQ(pump.pass, 6u);                                     // accepted after two passes that find it seated
    EXPECT_GE(dialog.closes, 1);
}

TEST_F(Production, ContinueCountsOnlyAtReady)
{
    sim.Socket().SetOpenPin(3);
    // clang-format off
    pump.script = {
        [&] { dialog.cont = 1; },                      // "Poor Pin": ignored
        [&] { dialog.cont = 1; },
        [&] { sim.Socket().ClearFaults(); },
        [&] { dialog.cont = 1; },                      // "Ready": accepted
    };
    // clang-format on
    theSystemState.insertionTimerSwitch = 0;
    EXPECT_EQ(WaitForInsertion(group, "Insertion Test Report", 0, 1), 1);
    EXPECT_EQ(dialog.statuses.front(), 7);
    EXPECT_EQ(dialog.statuses.back(), 6);
    // The fourth pass is the one that presses Continue at "Ready". An end after three would mean
    // that a press made at "Poor Pin" had been remembered.
    EXPECT_EQ(pump.pass, 4u);
}

TEST_F(Production, AbortAndIgnore)
{
    sim.Socket().Remove();
    pump.keys = {qv::EventPump::Key::Escape};
    // The wait returns 1 for an abort as well, so the outcome has to be read from operationAbort
    // and errorState.
    EXPECT_EQ(WaitForInsertion(group, "Insertion Test Report", 0, 1), 1);
    EXPECT_EQ(operationAbort, 1);
    EXPECT_EQ(theSystemState.errorState, 5);
    EXPECT_EQ(theSystemState.operationModuleMask, 0);

    operationAbort = 0;
    theSystemState.errorState = 0;
    pump.keys = {qv::EventPump::Key::Tab};
    // The first wait advanced the pass counter; without the reset the new script's first entry
    // could be skipped and Tab would stay down.
    pump.pass = 0;
    pump.script = {[&] { pump.keys = {qv::EventPump::Key::Enter}; }};
    EXPECT_EQ(WaitForInsertion(group, "Insertion Test Report", 0, 1), 1);
    EXPECT_EQ(theSystemState.insertionIgnored, 1); // Tab moved the focus to Ignore
    EXPECT_EQ(operationAbort, 0);
}

TEST_F(Production, EndOperationShowsSoundsAndCounts)
{
    struct Case {
        uint8_t errorState, oldIndicator;
        int completed;
        uint8_t indicator;
        const char* line;
        const char* sound;
        int counted, failed;
    } cases[] = {
        {0, 0, 1, 1, "Read completed !", "Ding.wav", 1, 0},
        {0, 4, 1, 5, "Read completed !", "Ding.wav", 1, 0},
        {1, 1, 1, 2, "Read error found !", "Chord.wav", 1, 1},
        {1, 6, 1, 6, "Read error found !", "Chord.wav", 1, 1},
        {3, 2, 1, 0, nullptr, "Ding.wav", 0, 0}, // no module passed: no line
        {5, 1, 0, 3, nullptr, nullptr, 0, 0},
        {4, 8, 0, 8, nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // Labels a failing case with both inputs: error state 1 with old indicator 6 shows as 106.
        SCOPED_TRACE(int(c.errorState) * 100 + c.oldIndicator);
        theSystemState.errorState = c.errorState;
        theSystemState.indicatorState = c.oldIndicator;
        // EndOperation works on global state, so each case sets all of its inputs again, and the
        // masks and flags are renewed after errorState has changed.
        theSystemState.operationModuleMask = 1;
        operationAbort = 0;
        SetOperationMasks();
        PublishOperationFlags();
        // Starting from zero makes the expected counts per operation: a failed one adds 1 to both
        // counters, an abort (5) adds to neither.
        theSystemState.currentCount = theSystemState.failureCount = 0;
        rec.Clear();
        sound.played.clear();
        group->EndOperation("Read", c.completed);
        EXPECT_EQ(theSystemState.indicatorState, c.indicator);
        if (c.line) {
            EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        } else {
            EXPECT_TRUE(rec.lines.empty()) << rec.AllText() << int(c.errorState);
        }
        // Stops the test here if the number of sounds is wrong, because played[0] is read next.
        ASSERT_EQ(sound.played.size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_NE(sound.played[0].find(c.sound), std::string::npos);
        }
        EXPECT_EQ(theSystemState.currentCount, c.counted);
        EXPECT_EQ(theSystemState.failureCount, c.failed);
    }
}

TEST_F(Production, StatisticsWarningsNearTheTarget)
{
    theSystemState.statisticsEnabled = 1;
    theSystemState.targetCount = 10;
    theSystemState.maxFailures = 5;
    // The finished operation is counted before the check: 8 becomes 9, one short of 10, and 9
    // becomes 10, which reaches the target.
    for (int done : {8, 9}) {
        SCOPED_TRACE(done);
        theSystemState.currentCount = done;
        theSystemState.errorState = 0;
        SetOperationMasks();
        PublishOperationFlags();
        rec.Clear();
        group->EndOperation("Program", 1);
        const char* warning =
            done == 8 ? "Only 1 devices left to reach Target quantity !" : "Target quantity reached or exceeded !";
        EXPECT_TRUE(rec.Boxed(warning)) << rec.AllText();
    }
}

TEST_F(Production, KernelMessageTwoIsPrintedSafely)
{
    theSystemState.kernelMessageIndex = 2;
    theSystemState.errorState = 0;
    SetOperationMasks();
    group->EndOperation("Program", 1);
    EXPECT_TRUE(rec.Logged("Over current detected on module 0 !")) << rec.AllText();
    // The index is consumed by printing, so the same message does not appear again after the next
    // operation.
    EXPECT_EQ(theSystemState.kernelMessageIndex, 0);
}

TEST_F(Production, MassProductionProgramsChipAfterChipUntilTheTarget)
{
    const auto data = FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    theSystemState.statisticsEnabled = 1;
    theSystemState.targetCount = 3;
    theSystemState.maxFailures = 5;
    // The operator swaps the chip while the result sounds.
    std::vector<std::unique_ptr<qv::sim::BusChip>> done;
    HookedWavePlayer swapping;
    swapping.action = [&] {
        // Remove hands over ownership, and the list keeps each finished chip alive so that its
        // memory can be compared after the run.
        done.push_back(sim.Socket().Remove());
        sim.Socket().Seat(Fresh());
    };
    qv::sound::SetWavePlayer(&swapping);
    group->RunMassProduction(1);
    // One result sound per chip gives three swaps. The blank chip seated by the third swap is
    // never programmed, since the target has been reached.
    ASSERT_EQ(done.size(), 3u) << rec.AllText();
    for (auto& c : done)
        EXPECT_EQ(dynamic_cast<qv::sim::SpiFlashChip*>(c.get())->Memory(), data);
    EXPECT_EQ(theSystemState.currentCount, 3);
    EXPECT_EQ(theSystemState.massProductionMode, 0);
}

TEST_F(Production, ALostProgrammerEndsMassProduction)
{
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM, 0);
    int cycles = 0;
    HookedWavePlayer dropping;
    dropping.action = [&] {
        // The link drops during the second result sound, so the loop meets the loss when it goes
        // on to the next chip.
        if (++cycles == 2)
            sim.DropLink();
    };
    qv::sound::SetWavePlayer(&dropping);
    theSystemState.massProductionMode = 0;
    group->RunMassProduction(1);
    EXPECT_TRUE(rec.Logged("Mass production stopped")) << rec.AllText();
    // Allows one more result sound, from an operation that fails on the lost link, but no further
    // cycles.
    EXPECT_LE(cycles, 3);
    sim.RestoreLink();
}

} // namespace
