// The operator's stop on the sample flash in the simulated socket: only a stop asked for
// during an operation stops it (never a request or a key left from an earlier one), a
// stop in a kernel delay aborts rather than fails, and an aborted operation shows the
// aborted indicator, sounds nothing and counts nothing.
#include "ops_fixture.h"

#include "devlib/fam_code.h"
#include "devlib/name_records.h"
#include "engine/kernel_tables.h"
#include "platform/events.h"

#include <algorithm>

namespace {

using namespace enginetest;

// Escape as the event pump reports it: held until ClearKeys when `forgotten` (a release
// the program never saw), else for as long as the test says.
struct EscapePump : qv::EventPump {
    bool held = false;
    bool forgotten = true;
    bool EscapePressed() override { return held; }
    void ClearKeys() override
    {
        if (forgotten)
            held = false;
    }
};

// The progress dialog of a socket operation, on which Escape may stop the run; the
// operator presses Escape as chunk `escapeAt` ends.
struct SocketProgress : CountingProgress {
    int ProgressShowsSocket() override { return 1; }
    void AdvanceProgress(int64_t n) override
    {
        CountingProgress::AdvanceProgress(n);
        if (escape != nullptr && chunks == escapeAt)
            escape->held = true;
    }
    EscapePump* escape = nullptr;
    int escapeAt = -1;
};

class AbortOps : public GroupOnSimulator {
protected:
    void SetUp() override
    {
        GroupOnSimulator::SetUp();
        SetProgressSink(&socketProgress);
        qv::SetEventPump(&pump);
        theSystemState.currentCount = theSystemState.failureCount = 0;
    }
    void TearDown() override
    {
        qv::SetEventPump(nullptr);
        GroupOnSimulator::TearDown();
    }
    // Sets the raw value of the family variable the device names so.
    void SetFamilyRaw(const char* name, int32_t raw)
    {
        ASSERT_NE(group->variableNames, nullptr);
        const std::vector<std::string>& names = group->variableNames->names;
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        TFamVar* v = KernelFamVar(*CurrentKernelTables(), static_cast<int>(at - names.begin()));
        ASSERT_NE(v, nullptr) << name;
        v->raw = raw;
    }
    // What an aborted operation must leave: its line, no failure, the aborted indicator
    // (on the programmer too), no sound, nothing counted, the socket off.
    void ExpectAborted(const char* name, uint8_t indicator)
    {
        EXPECT_TRUE(rec.Logged(std::string(name) + " Aborted !")) << rec.AllText();
        EXPECT_FALSE(rec.Logged(std::string(name) + " error found !")) << rec.AllText();
        EXPECT_FALSE(rec.Logged(std::string(name) + " completed !")) << rec.AllText();
        EXPECT_EQ(theSystemState.indicatorState, indicator);
        ASSERT_FALSE(sim.Controller().IndicatorHistory().empty());
        EXPECT_EQ(sim.Controller().IndicatorHistory().back(), 64); // the lamp of an abort, not 65
        EXPECT_TRUE(sound.played.empty()) << sound.played.front();
        EXPECT_EQ(speaker.opens, 0);
        EXPECT_EQ(theSystemState.currentCount, 0);
        EXPECT_EQ(theSystemState.failureCount, 0);
        EXPECT_FALSE(sim.Socket().Powered());
    }

    SocketProgress socketProgress;
    EscapePump pump;
};

// Cancel half-way through Program: the indicator shows the abort (grey, in the style it
// had), never the green pass, and the half-programmed chip is neither sounded nor counted.
TEST_F(AbortOps, AnAbortedProgramShowsTheAbortedIndicatorAndCountsNothing)
{
    for (const uint8_t oldIndicator : {uint8_t{0}, uint8_t{4}}) {
        SCOPED_TRACE(int(oldIndicator));
        Load("SIM25F020", 0xFF);
        SetOptions(0, 1u << 2, 0); // program only
        FillBuffer(0x40000);
        theSystemState.indicatorState = oldIndicator;
        rec.Clear();
        sound.played.clear();
        socketProgress.chunks = 0;
        socketProgress.abortAfter = 2;
        group->Program();
        ExpectAborted("Program", oldIndicator == 0 ? 3 : 7);
        EXPECT_TRUE(AllBytes(0x10000, 0x40000, 0xFF)); // stopped after two chunks
        ReleaseDeviceGroup();
    }
}

// Escape held in a kernel delay (the erase's status polling) stops the run as the
// operator's stop: the erase is aborted, not failed, and the power-off still runs.
TEST_F(AbortOps, EscapeInAKernelDelayAbortsTheOperation)
{
    Load("SIM25F020", 0x00);
    SetFamilyRaw("tPoll", 2000); // 200 ms in 100 us units: long enough to look at the keys
    SetProgressSink(&progress);  // no socket shown: only the delay reads Escape
    pump.forgotten = false;
    pump.held = true;
    rec.Clear();
    group->Erase();
    EXPECT_TRUE(rec.Logged("Kernel function stopped: Escape pressed")) << rec.AllText();
    ExpectAborted("Erase", 3);
    for (const auto& line : rec.lines)
        EXPECT_LT(line.level, 4) << line.text;

    // The next operation is not stopped by the stop of the last one.
    pump.held = false;
    rec.Clear();
    group->BlankCheck();
    EXPECT_FALSE(rec.Logged("Aborted")) << rec.AllText();
}

// A stop request left on an open progress dialog, or an Escape whose release the program
// never saw, does not stop the next operation.
TEST_F(AbortOps, AStopLeftFromEarlierDoesNotStopTheNextOperation)
{
    Load("SIM25F020", 0x5A);
    struct Case {
        const char* name;
        bool dialogStop, escapeHeld;
    } cases[] = {
        {"Cancel of a dialog left open", true, false},
        {"Escape released elsewhere", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.Clear();
        socketProgress.abort = c.dialogStop ? 1 : 0;
        socketProgress.abortAfter = -1;
        pump.held = c.escapeHeld;
        group->Read();
        EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
        EXPECT_FALSE(rec.Logged("Aborted")) << rec.AllText();
        EXPECT_EQ(theSystemState.indicatorState, 1);
        std::vector<uint8_t> got(0x40000);
        theMainBuffer->Read(got.data(), 0, 0x40000);
        EXPECT_EQ(got, Image());
    }

    // Escape during a run stops it; with its release lost, the next run still goes on.
    rec.Clear();
    socketProgress.chunks = 0;
    socketProgress.escape = &pump;
    socketProgress.escapeAt = 2;
    group->Read();
    ASSERT_TRUE(rec.Logged("User Break Address 10000h")) << rec.AllText();
    ASSERT_TRUE(rec.Logged("Read Aborted !")) << rec.AllText();
    socketProgress.escape = nullptr;
    rec.Clear();
    group->Verify();
    EXPECT_TRUE(rec.Logged("Verify completed !")) << rec.AllText();
}

} // namespace
