/*
 * Runs small hand-assembled word programs through the rcode interpreter and checks the returned
 * result, the bytes left in the variables, the logged lines and the calls made on a fake
 * programmer. Plain variable instructions go through one table of cases, while control flow,
 * budgets, delays, hardware, configuration and buffer transfers have tests of their own on a
 * shared fixture. Time is virtual, so delays of minutes cost nothing and can be compared to the
 * microsecond. Run limits, the operator stop, the event pump and the configuration and buffer
 * pointers are global, so a test that changes one of them puts it back before it ends.
 */
#include "core/system_state.h"
#include "buffer/buffer.h"
#include "devlib/config_state.h"
#include "devlib/name_records.h"
#include "engine/kernel_services.h"
#include "engine/rcode_interpreter.h"
#include "engine_fixture.h"
#include "fake_hardware.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using enginetest::FakeHardware;
using enginetest::Tables;

namespace {

// Two's complement word for a negative operand: Neg(-1) is 0xFFFF. A 32-bit -1 takes two of them,
// as in the RemainderOverflow case.
constexpr uint16_t Neg(int v) { return static_cast<uint16_t>(v); }

// The length word counts the body without itself, so {16, 1} becomes {2, 16, 1}.
std::vector<uint16_t> Program(std::vector<uint16_t> body)
{
    body.insert(body.begin(), static_cast<uint16_t>(body.size()));
    return body;
}

// The word count handed over includes the length word, so it is one more than the value stored in
// the first word.
int RunBody(Tables& k, std::vector<uint16_t> body)
{
    std::vector<uint16_t> p = Program(std::move(body));
    return ExecuteRcode(k.t, p.data(), p.size());
}

using VarBytes = std::vector<std::pair<int, std::vector<uint8_t>>>;

// One program with the variable bytes around it. Variables not listed in `before` keep the zero
// bytes of fresh tables, which cases such as IncDec count on.
struct VarCase {
    const char* name;
    std::vector<uint16_t> body;
    VarBytes before;
    int result;
    VarBytes after; // each listed prefix of each listed variable
};

class VariableCases : public ::testing::TestWithParam<VarCase> {};

// A fresh set of tables per case keeps one program's bytes from reaching the next.
TEST_P(VariableCases, LeaveExpectedBytes)
{
    qvtest::MessageRecorder rec;
    qv::VirtualClock clock;
    qv::ScopedClock useClock(clock);
    Tables k;
    const VarCase& c = GetParam();
    for (const auto& [n, bytes] : c.before)
        std::copy(bytes.begin(), bytes.end(), k.Var(n));
    EXPECT_EQ(RunBody(k, c.body), c.result) << rec.AllText();
    // Only the listed length is compared, so many cases list one byte beyond the expected write to
    // show that the write stops there.
    for (const auto& [n, bytes] : c.after)
        EXPECT_EQ(std::vector<uint8_t>(k.Var(n), k.Var(n) + bytes.size()), bytes) << "variable " << n;
    // A refused or failed run must explain itself once: exactly one level-4 line, while lines of
    // other levels are not counted.
    if (c.result == 0) {
        int errors = 0;
        for (const auto& l : rec.lines)
            errors += l.level == 4;
        EXPECT_EQ(errors, 1) << rec.AllText();
    }
}

// IfConst on var 0 against a constant, then Inc var 1 when the condition holds.
std::vector<uint16_t> IfConstInc(uint16_t op, uint64_t k)
{
    // The 64-bit constant goes in low word first. The jump taken on a false condition counts from
    // its own operand word: that word is at body index 8, and 8 + 3 = 11 is the end of the
    // program, just past the Inc at 9 and 10.
    return {2, 0, 0, op, uint16_t(k), uint16_t(k >> 16), uint16_t(k >> 32), uint16_t(k >> 48), 3, 16, 1};
}

// Must stay above kVarCases, which copies it while being initialised; within one source file such
// objects are set up in order of definition.
const std::vector<uint8_t> kAllOnes8(8, 0xFF);

// Variables hold 32 bytes or 256 bits. InitBufBitWraps writes four bits from bit 254, so the last
// two land in bits 0 and 1 and byte 0 becomes 0x03. A held offset is refused instead: 30 + 4 bytes
// passes 32, and 250 + 10 bits passes 256. Arithmetic is signed 32-bit: 0xFFFFFFF9 is -7, giving
// -3 and remainder -1 when divided by 2. AndHighBitsOnly shows that an AND result with bits only
// above bit 31 counts as false, although UnsignedGreater compares all 64 bits.
const VarCase kVarCases[] = {
    {"LessThanTrue", IfConstInc(2, 6), {{0, {5}}}, 1, {{1, {1}}}},
    {"LessThanFalse", IfConstInc(2, 5), {{0, {5}}}, 1, {{1, {0}}}},
    {"UnsignedGreater", IfConstInc(4, 0x7FFFFFFFFFFFFFFFull), {{0, kAllOnes8}}, 1, {{1, {1}}}},
    {"AndHighBitsOnly", IfConstInc(6, 0xFF00000000ull), {{0, {0, 0, 0, 0, 0xFF}}}, 1, {{1, {0}}}},
    {"AndLowBits", IfConstInc(6, 0x10), {{0, {0x30}}}, 1, {{1, {1}}}},
    {"ModuloNonZero", IfConstInc(8, 4), {{0, {6}}}, 1, {{1, {1}}}},
    {"OperatorAboveEightIsFalse", IfConstInc(9, 0), {{0, {1}}}, 1, {{1, {0}}}},
    {"IfTwoVariables", {1, 0, 0, 0, 2, 0, 3, 16, 1}, {{0, {7}}, {2, {7}}}, 1, {{1, {1}}}},
    {"GotoSkips", {3, 3, 16, 1, 16, 2}, {}, 1, {{1, {0}}, {2, {1}}}},
    {"ReturnStops", {4, 16, 1}, {}, 1, {{1, {0}}}},
    {"SetBufByte", {7, 1, 2, 3, 0x2211, 0x0033}, {}, 1, {{1, {0, 0, 0x11, 0x22, 0x33, 0}}}},
    {"MoveBufByteFix", {11, 1, 1, 0, 0, 3}, {{0, {1, 2, 3, 4}}}, 1, {{1, {0, 1, 2, 3, 0}}}},
    {"MoveBufByteVar3", {8, 1, 2, 0, 3, 4}, {{0, {9, 8, 7}}, {2, {1}}, {3, {0}}, {4, {2}}}, 1, {{1, {0, 9, 8, 0}}}},
    {"MoveBufByteOverlap", {11, 0, 1, 0, 0, 3}, {{0, {1, 2, 3}}}, 1, {{0, {1, 1, 2, 3}}}},
    {"LogicXor", {12, 3, 1, 0, 2}, {{0, {0x0F, 0xF0, 0x55}}, {1, {0xFF, 0xFF, 0xFF}}}, 1, {{1, {0xF0, 0x0F, 0xFF}}}},
    {"LogicFixAnd", {13, 1, 1, 0x0F0F, 0, 0, 0, 2}, {{1, {0xFF, 0xFF, 0xFF}}}, 1, {{1, {0x0F, 0x0F, 0xFF}}}},
    {"LogicMove", {12, 0, 1, 0, 2}, {{0, {4, 5}}}, 1, {{1, {4, 5}}}},
    {"DivideTowardZero", {15, 3, 1, 2, 0, 0, 0}, {{1, {0xF9, 0xFF, 0xFF, 0xFF}}}, 1, {{1, {0xFD, 0xFF, 0xFF, 0xFF}}}},
    {"Remainder", {15, 4, 1, 2, 0, 0, 0}, {{1, {0xF9, 0xFF, 0xFF, 0xFF}}}, 1, {{1, {0xFF, 0xFF, 0xFF, 0xFF}}}},
    {"MultiplyWraps", {14, 2, 1, 0}, {{0, {0, 0, 1, 0}}, {1, {0, 0, 1, 0}}}, 1, {{1, {0, 0, 0, 0}}}},
    {"IncDec", {16, 1, 16, 1, 17, 2}, {}, 1, {{1, {2, 0, 0, 0}}, {2, {0xFF, 0xFF, 0xFF, 0xFF, 0}}}},
    {"InitBufBitWraps", {18, 0, 254, 0x000F, 0, 4}, {}, 1, {{0, {0x03}}}},
    {"SetBufBitHeld", {19, 0, 1, 1}, {{1, {9}}}, 1, {{0, {0, 0x02}}}},
    {"SetBufBitRun", {22, 0, 6, 1, 4}, {}, 1, {{0, {0xC0, 0x03}}}},
    {"ClearBufBitRun", {20, 0, 1, 0, 3}, {{0, {0xFF}}, {1, {1}}}, 1, {{0, {0xF1}}}},
    {"MoveBit", {23, 1, 3, 0, 0}, {{0, {1}}}, 1, {{1, {0x08}}}},
    {"MoveBitsOverlap", {24, 0, 4, 0, 0, 8}, {{0, {0x0F, 0x00}}}, 1, {{0, {0xFF, 0x00}}}},
    {"MoveBitsHeld", {25, 1, 2, 0, 3, 4}, {{0, {0xA5}}, {2, {0}}, {3, {4}}, {4, {4}}}, 1, {{1, {0x0A}}}},
    {"MoveBitsHeldDestination", {26, 1, 2, 0, 4, 3}, {{0, {0xA5}}, {2, {8}}, {3, {4}}}, 1, {{1, {0, 0x0A}}}},
    {"MoveBitsHeldSource", {27, 1, 8, 0, 2, 3}, {{0, {0xA5}}, {2, {4}}, {3, {4}}}, 1, {{1, {0, 0x0A}}}},
    {"MoveBufByteHeldDestination", {9, 1, 2, 0, 1, 2}, {{0, {7, 8, 9}}, {2, {3}}}, 1, {{1, {0, 0, 0, 8, 9, 0}}}},
    {"MoveBufByteHeldSource", {10, 1, 1, 0, 2, 2}, {{0, {7, 8, 9}}, {2, {1}}}, 1, {{1, {0, 8, 9, 0}}}},
    {"ReverseByte", {28, 0, 8}, {{0, {0x01}}}, 1, {{0, {0x80}}}},
    {"ReverseWord", {28, 0, 16}, {{0, {0x01, 0x00}}}, 1, {{0, {0x00, 0x80}}}},
    {"CurrentLimitStepsOverItsWord", {67, 16, 16, 1}, {}, 1, {{1, {1}}}},
    {"NoConfigurationMovesNothing", {34, 0, 0, 1}, {{1, {0xAB}}}, 1, {{1, {0xAB}}}},
    // Guarded failures: R = 0 and one line; nothing after them runs.
    {"DivideByZero", {15, 3, 1, 0, 0, 0, 0, 16, 2}, {{1, {5}}}, 0, {{1, {5}}, {2, {0}}}},
    {"RemainderOverflow", {15, 4, 1, Neg(-1), Neg(-1), 0, 0}, {{1, {0, 0, 0, 0x80}}}, 0, {{1, {0, 0, 0, 0x80}}}},
    {"ModuloByZeroCondition", IfConstInc(8, 0), {{0, {6}}}, 0, {{1, {0}}}},
    {"HeldOffsetPastEnd", {8, 1, 2, 0, 3, 4}, {{2, {30}}, {4, {4}}}, 0, {}},
    {"HeldBitsPastEnd", {27, 1, 0, 0, 2, 3}, {{2, {250}}, {3, {10}}}, 0, {}},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Programs, VariableCases, ::testing::ValuesIn(kVarCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every test gets its own recorder, virtual clock, tables and fake programmer. The clock is
// declared before the guard that installs it, so the guard is destroyed first.
class Interpreter : public ::testing::Test {
protected:
    qvtest::MessageRecorder rec;
    qv::VirtualClock clock;
    qv::ScopedClock useClock{clock};
    Tables k;
    FakeHardware hw;
};

TEST_F(Interpreter, MissingFunctionsAndDataRows)
{
    EXPECT_EQ(RunKernelFunction(k.t, -1), 0);
    EXPECT_TRUE(rec.Logged("Funtion not initialed yet !"));
    // Index 8 lies outside the function table; index 2 is inside it but has no program yet.
    EXPECT_EQ(RunKernelFunction(k.t, 8), 0);
    EXPECT_EQ(RunKernelFunction(k.t, 2), 0);
    // This row carries data words that do not form a program. The result 1 with no hardware call
    // shows that the row is accepted without being executed.
    k.t.functions[2] = KernelFunction{{0x0201, 0xFFFF}, 1, 3};
    EXPECT_EQ(RunKernelFunction(k.t, 2), 1);
    // A lone zero length word is a valid empty program and succeeds, unlike {0, 1} in
    // MalformedProgramsAreRefused, where the length disagrees with the word count.
    k.t.functions[3].program = {0};
    EXPECT_EQ(RunKernelFunction(3), 1); // through the tables in use
    EXPECT_TRUE(hw.calls.empty());
}

TEST_F(Interpreter, CallOfFailingFunctionStopsTheCaller)
{
    k.t.functions[1].program = Program({15, 3, 1, 0, 0, 0, 0}); // divide by zero
    // Calls function 1, then increments variable 0. That byte therefore tells whether the caller
    // went on after the call.
    k.t.functions[2].program = Program({5, 1, 16, 0});
    EXPECT_EQ(RunKernelFunction(k.t, 2), 0);
    EXPECT_EQ(k.Var(0)[0], 0);
    k.t.functions[1].program = Program({16, 1});
    EXPECT_EQ(RunKernelFunction(k.t, 2), 1);
    EXPECT_EQ(k.Var(0)[0], 1);
    EXPECT_EQ(k.Var(1)[0], 1);
}

TEST_F(Interpreter, EndlessRecursionStopsAtTheDepthLimit)
{
    // The function calls itself before its Inc. When the depth limit fails the innermost call,
    // each caller stops at its own call, so the Inc never runs, and the failure is logged once and
    // not once per level.
    k.t.functions[0].program = Program({5, 0, 16, 1});
    EXPECT_EQ(RunKernelFunction(k.t, 0), 0);
    EXPECT_EQ(k.Var(1)[0], 0);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].text, "RCODE_Call: calls nested too deep (0)");
}

TEST_F(Interpreter, EndlessLoopsEndOnTheirBudget)
{
    // A lowered limit ends the test quickly. The jump of -1 counts from the operand at body index
    // 1 and lands on index 0, the jump itself.
    CurrentKernelRunLimits().maxInstructions = 10000;
    EXPECT_EQ(RunBody(k, {3, Neg(-1)}), 0);
    EXPECT_TRUE(rec.Logged("more than 10000 instructions"));
    // The limits outlive a run, so the defaults must be back before the time budget is tried.
    CurrentKernelRunLimits() = KernelRunLimits{};
    rec.Clear();
    // A polling loop that sleeps: the time budget ends it on time.
    const uint64_t before = clock.TotalSleptMicros();
    // 0x000F4240 is 1,000,000 microseconds. The jump operand sits at body index 4, so -4 leads
    // back to the delay at index 0.
    EXPECT_EQ(RunBody(k, {69, 0x4240, 0x000F, 3, Neg(-4)}), 0); // 1 s delay, jump back
    EXPECT_TRUE(rec.Logged("ran longer than"));
    // Fifteen minutes of budget plus one second, the length of one whole delay.
    EXPECT_LE(clock.TotalSleptMicros() - before, (15 * 60 + 1) * 1000000ull);
    // The operator's time at a "Pause" box is not the function's.
    struct SlowOperator : qvtest::MessageRecorder {
        int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override
        {
            // Twenty minutes is more than the fifteen-minute budget, so the run below can return 1
            // only if the time spent in the box is not charged to it.
            Sleep(20 * 60 * 1000);
            return MessageRecorder::Show(icon, buttons, text);
        }
    } slow;
    // The delay after the box makes the run pass through timed work once more, where a budget used
    // up by the operator would end it.
    EXPECT_EQ(RunBody(k, {31, 1, 69, 1000, 0}), 1) << slow.AllText();
    EXPECT_TRUE(slow.Boxed("Pause 1"));
}

// Delays are cut to whole milliseconds but last at least one: 999 us sleeps 1 ms, 2500 us sleeps 2
// ms, and a family timing of 3 x 100 us sleeps 1 ms.
TEST_F(Interpreter, DelaysSleepWholeMilliseconds)
{
    uint64_t before = clock.TotalSleptMicros();
    EXPECT_EQ(RunBody(k, {69, 999, 0}), 1);
    EXPECT_EQ(clock.TotalSleptMicros() - before, 1000u);
    before = clock.TotalSleptMicros();
    EXPECT_EQ(RunBody(k, {69, 2500, 0}), 1);
    EXPECT_EQ(clock.TotalSleptMicros() - before, 2000u);
    k.SetVar(2, 1, 3, 0, 1); // timing: 3 x 100 us
    before = clock.TotalSleptMicros();
    EXPECT_EQ(RunBody(k, {68, 2}), 1);
    EXPECT_EQ(clock.TotalSleptMicros() - before, 1000u);
}

// Long and hostile delays: each sleeps in slices within the run's time budget.
TEST_F(Interpreter, DelaysStayInsideTheRunBudget)
{
    struct EscapeHeld : qv::EventPump {
        bool EscapePressed() override { return true; }
    };
    struct Case {
        const char* name;
        std::vector<uint16_t> body;
        int32_t famVarRaw; // timing of family variable 2 in 100 us units
        bool escape;
        int result;
        // Upper bound, not an exact time. The 50 ms on top of the 60 s budget leaves room for one
        // slice. The whole-word delay asks for 0xFFFFFFFF us, about 71 minutes, so only the budget
        // can end it.
        uint64_t maxSleptMs;
        const char* line;
    } cases[] = {
        {"WholeWordDelay", {69, 0xFFFF, 0xFFFF}, 0, false, 0, 60 * 1000 + 50, "ran longer than 60 s"},
        {"NegativeFamilyDelay", {68, 2}, -5, false, 1, 1, nullptr},
        {"EscapeStopsDelay", {69, 0x4240, 0x000F}, 0, true, 0, 50, "Escape pressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.Clear();
        // A stop left over from an earlier case would keep Escape from cutting a later delay, so
        // each case starts with the stop cleared.
        ClearKernelStop();
        CurrentKernelRunLimits().maxMilliseconds = 60 * 1000;
        // Only the program that starts with 68 reads this timing; the other cases carry their
        // delay in their own words.
        k.SetVar(2, 1, c.famVarRaw, 0, 1);
        EscapeHeld escape;
        if (c.escape)
            qv::SetEventPump(&escape);
        const uint64_t before = clock.TotalSleptMicros();
        EXPECT_EQ(RunBody(k, c.body), c.result);
        // The pump points at a local of this loop pass, so it is taken out before that object goes
        // away.
        qv::SetEventPump(nullptr);
        EXPECT_LE(clock.TotalSleptMicros() - before, c.maxSleptMs * 1000);
        if (c.line) {
            EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        }
    }
    CurrentKernelRunLimits() = KernelRunLimits{};
    ClearKernelStop();
}

// Escape stops one delay as the operator's stop; the runs after it (the power-off) sleep
// to their end although Escape is still held, until the next operation clears the stop.
TEST_F(Interpreter, EscapeStopsOneDelayUntilTheStopIsCleared)
{
    struct EscapeHeld : qv::EventPump {
        bool EscapePressed() override { return true; }
    } escape;
    qv::SetEventPump(&escape);
    ClearKernelStop();
    const std::vector<uint16_t> second = {69, 0x4240, 0x000F}; // 1 s
    struct Step {
        bool clearFirst;
        int result, stopped;
        // The first run is cut after one 50 ms slice. The second sleeps its full second with the
        // stop still reported, and clearing the stop makes Escape count again for the third.
        uint64_t sleptMs;
    } steps[] = {{false, 0, 1, 50}, {false, 1, 1, 1000}, {true, 0, 1, 50}};
    for (const Step& s : steps) {
        if (s.clearFirst)
            ClearKernelStop();
        const uint64_t before = clock.TotalSleptMicros();
        EXPECT_EQ(RunBody(k, second), s.result);
        EXPECT_EQ(KernelStoppedByOperator(), s.stopped);
        EXPECT_EQ(clock.TotalSleptMicros() - before, s.sleptMs * 1000);
    }
    EXPECT_TRUE(rec.Logged("Kernel function stopped: Escape pressed"));
    qv::SetEventPump(nullptr);
    ClearKernelStop();
}

// The power-off holds the stop: Escape held all along cuts none of its delays.
TEST_F(Interpreter, AHeldStopLetsEveryDelayRunToItsEnd)
{
    struct EscapeHeld : qv::EventPump {
        bool EscapePressed() override { return true; }
    } escape;
    qv::SetEventPump(&escape);
    ClearKernelStop();
    // While held, Escape is not even recorded as a stop: the run succeeds and
    // KernelStoppedByOperator stays 0, unlike the second step of the test above, where the earlier
    // stop is still reported.
    HoldKernelStop(true);
    const uint64_t before = clock.TotalSleptMicros();
    EXPECT_EQ(RunBody(k, {69, 0x4240, 0x000F}), 1); // 1 s
    EXPECT_EQ(KernelStoppedByOperator(), 0);
    EXPECT_EQ(clock.TotalSleptMicros() - before, 1000000u);
    // The hold is global like the pump, so both are undone here for the tests that follow.
    HoldKernelStop(false);
    qv::SetEventPump(nullptr);
}

// Configuration and data-buffer transfers do nothing while there is nothing to move.
TEST_F(Interpreter, TransfersWithoutConfigurationOrBufferDoNothing)
{
    // Both pointers are global. With either one set, the programs below would move real data and
    // prove nothing.
    ASSERT_EQ(theConfigState, nullptr);
    ASSERT_EQ(KernelDataBuffer(), nullptr);
    const std::vector<uint16_t> bodies[] = {
        {34, 1, 3, 1}, {35, 0, 3, 1},          {36, 1, 3, 1}, {37, 2, 3, 1},
        {40, 2, 1, 4}, {41, 0, 0, 0, 0, 1, 4}, {42, 2, 1, 4}, {43, 0, 0, 0, 0, 1, 4},
    };
    // Variable 1 is the data operand of every program here, so a changed 0xEE means something was
    // written to it.
    const std::vector<uint8_t> untouched(8, 0xEE);
    for (const auto& body : bodies) {
        SCOPED_TRACE(body[0]);
        std::fill(k.Var(1), k.Var(1) + 8, 0xEE);
        // Variable 2 supplies the address to the programs starting with 40 and 42, so it is set to
        // a known zero.
        std::fill(k.Var(2), k.Var(2) + 8, 0);
        EXPECT_EQ(RunBody(k, body), 1) << rec.AllText();
        EXPECT_EQ(std::vector<uint8_t>(k.Var(1), k.Var(1) + 8), untouched);
    }
}

// The supply ramps from 0 to 3300 and later back to 0 with the same timing value of 5. The pin
// operand packs a zero-based pin above two mode bits: (2 << 2) | 1 is pin 3 in mode 1.
TEST_F(Interpreter, HardwareInstructions)
{
    k.SetVar(0, 0, 3300);
    k.SetVar(1, 1, 5, 0, 0);
    EXPECT_EQ(RunBody(k, {55, 0, 1, 72, (2 << 2) | 1, 51, 0x21, 52, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0,  0, 0, 1,  71,           65, 73,   0,  56, 0, 1}),
              1);
    EXPECT_EQ(hw.calls,
              (std::vector<std::string>{"ramp 0 3300 5", "pin 3=1", "cmd 33", "cmd 17", "ind 65", "ramp 3300 0 5"}));
    // Operand 0 of instruction 73 leaves chip select at 1, operand 8 leaves it at 0.
    EXPECT_EQ(hw.chipSelect, 1u);
    EXPECT_EQ(RunBody(k, {73, 8}), 1);
    EXPECT_EQ(hw.chipSelect, 0u);
}

TEST_F(Interpreter, PinModesStayOnTheSocket)
{
    // Zero-based pin 10 is refused before the programmer is called, so the call list stays empty.
    EXPECT_EQ(RunBody(k, {72, (10 << 2) | 1}), 0);
    EXPECT_TRUE(hw.calls.empty());
    EXPECT_TRUE(rec.Logged("pin mode outside the socket"));
}

TEST_F(Interpreter, FailingHardwareLogsAndStops)
{
    // The fake now reports failure, so the Inc after the send must not run and variable 0 stays 0.
    hw.result = 0;
    EXPECT_EQ(RunBody(k, {58, 0x06, 16, 0}), 0);
    EXPECT_EQ(k.Var(0)[0], 0);
    EXPECT_TRUE(rec.Logged("RCODE_SendByte: programmer operation failed"));
}

TEST_F(Interpreter, UnopenedProgrammerFailsHardwareInstructions)
{
    // The default port: no link at all, or a link whose bridge is not open.
    SetKernelHardware(nullptr);
    EXPECT_EQ(RunBody(k, {51, 1, 16, 0}), 0);
    EXPECT_EQ(k.Var(0)[0], 0);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].level, 4);
    SetKernelHardware(&hw);
}

TEST_F(Interpreter, StagingFlushesAFullBatchFirst)
{
    EXPECT_EQ(RunBody(k, {57, 0x9F, 62, 1, 0}), 1);
    EXPECT_EQ(hw.stageLength, 2u);
    EXPECT_EQ(hw.stage[0], 0x9F);
    // With the stage full, the next byte forces a write of all 32768 staged bytes and then becomes
    // the first byte of a new batch, leaving a length of 1.
    hw.stageLength = kStageCapacity;
    // Any nonzero hardware result would not be 1 here on purpose: 5 must still count as success
    // and the run must return plain 1.
    hw.result = 5;
    EXPECT_EQ(RunBody(k, {59, 0x03}), 1);
    EXPECT_EQ(hw.calls, (std::vector<std::string>{"write 32768"}));
    EXPECT_EQ(hw.stageLength, 1u);
    EXPECT_EQ(hw.stage[0], 0x03);
    // The first byte of variable 2 reaches the programmer as the 5 in "read 5 3"; the three bytes
    // read land in variable 1.
    k.Var(2)[0] = 0x05;
    hw.result = 1;
    EXPECT_EQ(RunBody(k, {66, 2, 0, 3, 1}), 1);
    EXPECT_EQ(hw.calls.back(), "read 5 3");
    EXPECT_EQ((std::vector<uint8_t>(k.Var(1), k.Var(1) + 3)), (std::vector<uint8_t>{0x40, 0x41, 0x42}));
    // 33 bytes is one more than the 32 a variable has.
    EXPECT_EQ(RunBody(k, {61, 5, 33, 1}), 0); // validated: more than a variable holds
}

TEST_F(Interpreter, MessagesAndNotes)
{
    // The test owns this object. The tables are set again without names before it is deleted, so
    // no pointer to it is left in use.
    auto* names = new TBVarName;
    names->names = {"_BUF_A", "_BUF_Bee"};
    UseKernelTables(&k.t, names);
    k.Var(1)[0] = 0x12;
    k.Var(1)[1] = 0xAB;
    EXPECT_EQ(RunBody(k, {29, 1, 2, 0, 33, 1, 2, 32, 5, 31, 7, 39, 9}), 1);
    // The bytes print highest first: 0x12 and 0xAB in memory order show as "ab 12". The name is
    // entry 1 of the list, matching the variable number.
    EXPECT_TRUE(rec.Logged("_BUF_Bee : ab 12 "));
    bool noteShown = false;
    for (const auto& l : rec.lines)
        noteShown |= l.level == 2 && l.text == "Please wait 58sec more after the programming progress reach to 100% !";
    EXPECT_TRUE(noteShown);
    EXPECT_TRUE(rec.Logged("RCODE_SetErrCode"));
    EXPECT_TRUE(rec.Logged("RCODE_SetTimeOutTimer"));
    EXPECT_EQ(theSystemState.kernelMessageIndex, 5);
    theSystemState.kernelMessageIndex = 0;
    EXPECT_TRUE(rec.Boxed("Pause 7"));
    // An index past the kernel message table is logged and keeps no message; the run goes on.
    rec.Clear();
    // Starting from 5 shows that the refused index resets the message to 0 and does not merely
    // leave the old one standing.
    theSystemState.kernelMessageIndex = 5;
    EXPECT_EQ(RunBody(k, {32, 300, 16, 0}), 1);
    EXPECT_EQ(theSystemState.kernelMessageIndex, 0);
    EXPECT_EQ(k.Var(0)[0], 1);
    EXPECT_TRUE(rec.Logged("RCODE_SetErrCode: message index 300 above 7"));
    theSystemState.kernelMessageIndex = 0;
    UseKernelTables(&k.t);
    delete names;
}

TEST_F(Interpreter, ConfigurationTransfers)
{
    ConfigState state{};
    state.choices[3] = 3;
    state.optionChecked[2] = 0x12345678;
    state.numbers[1] = 0x1111222233334444ull;
    // Points at a local, so it must be null again before the test returns.
    theConfigState = &state;
    // The marker in byte 4 shows that a choice is widened to exactly four bytes.
    std::fill(k.Var(1), k.Var(1) + 8, 0xEE);
    EXPECT_EQ(RunBody(k, {34, 1, 3, 1}), 1);
    EXPECT_EQ((std::vector<uint8_t>(k.Var(1), k.Var(1) + 5)), (std::vector<uint8_t>{3, 0, 0, 0, 0xEE}));
    // The first operand picks the kind: 0 for options, 1 for choices, 2 for numbers. Only the low
    // four bytes of a number are read, so 0x1111222233334444 gives 44 44 33 33.
    EXPECT_EQ(RunBody(k, {34, 2, 1, 2, 34, 0, 2, 3}), 1);
    EXPECT_EQ(k.Var(2)[0], 0x44);
    EXPECT_EQ(k.Var(2)[3], 0x33);
    EXPECT_EQ(k.Var(3)[3], 0x12);
    k.Var(4)[0] = 0xFE;
    k.Var(4)[1] = 0xFF;
    k.Var(4)[2] = 0xFF;
    k.Var(4)[3] = 0xFF;
    k.Var(5)[0] = 2;
    // Storing -2 extends the sign to 64 bits for a number and keeps the low word 0xFFFE for a
    // choice. The unknown kind 7 stores nothing in the fields checked here and does not fail the
    // run.
    EXPECT_EQ(RunBody(k, {37, 2, 5, 4, 36, 1, 0, 4, 36, 7, 0, 4}), 1);
    EXPECT_EQ(state.numbers[2], static_cast<uint64_t>(-2));
    EXPECT_EQ(state.choices[0], 0xFFFE);
    // The index comes from a variable, so it can be checked only while the program runs.
    k.Var(5)[0] = 40;
    EXPECT_EQ(RunBody(k, {35, 0, 5, 1}), 0);
    EXPECT_TRUE(rec.Logged("configuration index outside 0..31 (40)"));
    theConfigState = nullptr;
}

TEST_F(Interpreter, DataBufferTransfersUseTheAddressUnit)
{
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array.
    char dirTemplate[] = "/tmp/qvengine.XXXXXX";
    const std::string dir = std::string(::mkdtemp(dirTemplate)) + "/";
    std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s", dir.c_str());
    TBuffer::SetDefaultSegmentSize(4096);
    {
        TBuffer buffer(64, "enginebuf");
        ASSERT_TRUE(buffer.IsOpen());
        // An address unit of 2 makes the interpreter double each address before it touches the
        // buffer.
        SetKernelDataBuffer(&buffer, 2);
        k.Var(1)[0] = 0x11;
        k.Var(1)[1] = 0x22;
        k.Var(1)[2] = 0x33;
        k.Var(3)[0] = 3; // address 3 = byte 6
        // WriteBuffer at address 3 from var 1, then ReadBufferV at the address in var 3.
        EXPECT_EQ(RunBody(k, {43, 3, 0, 0, 0, 1, 3, 40, 3, 2, 3}), 1) << rec.AllText();
        uint8_t bytes[4] = {};
        // Reading starts at byte 5, one before the write, so the leading 0xFF shows that the data
        // did not land early.
        ASSERT_EQ(buffer.Read(bytes, 5, 4), 4u);
        EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{0xFF, 0x11, 0x22, 0x33}));
        EXPECT_EQ((std::vector<uint8_t>(k.Var(2), k.Var(2) + 4)), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0}));
        // A negative count is refused before the buffer is touched.
        EXPECT_EQ(RunBody(k, {41, 0, 0, 0, 0, 1, Neg(-1)}), 0);
        // The pointer is dropped while the buffer still exists; the closing brace then destroys
        // the buffer before its folder is removed.
        SetKernelDataBuffer(nullptr, 1);
    }
    TBuffer::SetDefaultSegmentSize(0);
    std::filesystem::remove_all(dir);
}

TEST_F(Interpreter, GetVarCopiesTheComputedValue)
{
    k.SetVar(3, 2, 0x01020304);
    // Three bytes of the value go to offset 2 of variable 1, low byte first: 04 03 02. The top
    // byte 01 is left out and the next byte stays 0.
    EXPECT_EQ(RunBody(k, {6, 1, 2, 3, 3}), 1);
    EXPECT_EQ((std::vector<uint8_t>(k.Var(1), k.Var(1) + 6)), (std::vector<uint8_t>{0, 0, 4, 3, 2, 0}));
    EXPECT_EQ(RunBody(k, {6, 1, 0, 1, 2}), 0); // empty slot
    EXPECT_TRUE(rec.Logged("family variable missing"));
}

TEST_F(Interpreter, UnknownOpcodeStopsTheRunWhereItStands)
{
    // An unknown opcode is met only when execution reaches it: the Inc before it has taken effect,
    // the one after it has not.
    EXPECT_EQ(RunBody(k, {16, 0, 74, 16, 1}), 0);
    EXPECT_EQ(k.Var(0)[0], 1);
    EXPECT_EQ(k.Var(1)[0], 0);
    ASSERT_EQ(rec.lines.size(), 1u) << rec.AllText();
    EXPECT_EQ(rec.lines[0].level, 2);
    EXPECT_EQ(rec.lines[0].text, "Unknow runtime command reached ! (74 = 0x4a)");
    rec.Clear();
    EXPECT_EQ(RunBody(k, {0}), 0);
    EXPECT_TRUE(rec.Logged("Unknow runtime command reached ! (0 = 0x0)"));
}

TEST_F(Interpreter, MalformedProgramsAreRefused)
{
    // clang-format off
    const std::vector<std::vector<uint16_t>> bad = {
        {0, 1},               // length word wrong (N = 0, two words)
        {2, 3, 5},            // jump past the end
        {2, 7, 0},            // operands past the end
        {3, 3, Neg(-2), 4},   // jump into an operand
        {4, 3, 2, 74, 4},     // jump past an unknown opcode
    };
    // clang-format on
    for (const auto& p : bad) {
        rec.Clear();
        // These programs carry a hand-written length word and bypass Program(), so that the length
        // itself can be wrong. Each must be refused with a single line.
        EXPECT_EQ(ExecuteRcode(k.t, p.data(), p.size()), 0);
        EXPECT_EQ(rec.lines.size(), 1u) << rec.AllText();
    }
}

TEST_F(Interpreter, GroupHelpers)
{
    EXPECT_EQ(ResetController(), 1);
    EXPECT_EQ(hw.calls, (std::vector<std::string>{"cmd 32", "cmd 16"}));
    hw.calls.clear();
    hw.result = 0;
    EXPECT_EQ(ResetController(), 0);
    // The second command is not sent once the first has failed.
    EXPECT_EQ(hw.calls.size(), 1u);
    // With a zero condition nothing is sent, so the result is 1 even though the programmer is
    // still set to fail.
    EXPECT_EQ(SetIndicatorIf(0, 66), 1);
    EXPECT_EQ(SetIndicatorIf(1, 66), 0);
    theSystemState.passMask = 0x0B;
    theSystemState.failMask = 0x10;
    EXPECT_EQ(PublishInactiveModules(), 1);
    EXPECT_EQ(theSystemState.passMask, 0x0B);
    // Modules absent from the pass mask are published as failed: of four modules, 0x0B lacks bit
    // 2, which gives 0x04. The earlier 0x10 is replaced, not merged.
    EXPECT_EQ(theSystemState.failMask, 0x04);
    theSystemState.passMask = 0x0F;
    theSystemState.failMask = 0x01;
    EXPECT_EQ(PublishInactiveModules(), 1);
    EXPECT_EQ(theSystemState.delayExpired, 1);
    // The masks are global, so they are set again for the tests that follow.
    theSystemState.passMask = 15;
    theSystemState.failMask = 0;
}

} // namespace
