#include "engine/bytecode_compiler.h"
#include "engine/kernel_tables.h"
#include "engine_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

using enginetest::Tables;

namespace {

// Turns a negative jump offset into the word the program stores, for example -8 into 0xFFF8.
constexpr uint16_t Neg(int v) { return static_cast<uint16_t>(v); }

// One row and the complete program expected from it, count word included. The name becomes part of
// the test name, so it must be unique and made of characters that the test framework accepts.
struct CompileCase {
    const char* name;
    std::vector<uint8_t> row;
    std::vector<uint16_t> words;
};

class CompileCases : public ::testing::TestWithParam<CompileCase> {};

// Supplies the pin map, lists and variable that the expected words depend on. For example,
// PinModeMapped names map entry 1, which holds pin 2, and the emitted word is 2 * 4 + 1 = 9;
// ChipSelect on the same entry gives 2 * 4 = 8. Changing a value here changes the words expected
// in the table below.
void PrepareTables(Tables& k)
{
    k.t.pinMap = {0, 2, 3, 7};
    k.SetList(0, {1, 2});
    k.SetList(1, {2, 3});
    k.SetList(2, {7});
    // The last argument is the DAC number: DacPinsFromFamilyVariable reads 3 from variable 1 and
    // yields the same words as DacPinsDac3, which names DAC 3 in the row itself.
    k.SetVar(1, 0, 3300, 3);
}

TEST_P(CompileCases, EmitsExpectedWords)
{
    qvtest::MessageRecorder rec;
    Tables k;
    PrepareTables(k);
    const CompileCase& c = GetParam();
    CompileResult r = TranslateByteCode(c.row.data(), static_cast<uint32_t>(c.row.size()), k.t);
    ASSERT_TRUE(r.ok) << r.error << " at " << r.errorOffset;
    EXPECT_EQ(r.program, c.words);
    // The stored function is the same program, validated.
    ASSERT_EQ(CompileKernelFunction(k.t, 3, c.row.data(), static_cast<uint32_t>(c.row.size()), 0), 1) << rec.AllText();
    EXPECT_EQ(k.t.functions[3].program, c.words);
    EXPECT_EQ(k.t.functions[3].length, static_cast<int16_t>(c.words.size()));
}

// clang-format off
const CompileCase kCompileCases[] = {
    {"Empty", {}, {0}},
    {"IfReturnEndIf", {1, 1, 0, 2, 13, 4}, {8, 1, 1, 0, 0, 2, 0, 2, 4}},
    {"IfElseEndIf", {1, 0, 0, 1, 25, 0, 3, 26, 1, 4}, {13, 1, 0, 0, 0, 1, 0, 5, 16, 0, 3, 3, 17, 1}},
    {"IfConst", {2, 0, 2, 6, 0, 0, 0, 0, 0, 0, 0, 4}, {9, 2, 0, 0, 2, 6, 0, 0, 0, 1}},
    {"WhileEmpty", {5, 0, 4, 1, 7}, {9, 1, 0, 0, 4, 1, 0, 3, 3, Neg(-8)}},
    {"WhileConstEmpty", {6, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0, 7}, {11, 2, 0, 0, 2, 5, 0, 0, 0, 3, 3, Neg(-10)}},
    {"RepeatUntil", {8, 25, 0, 9, 0, 0, 1}, {9, 16, 0, 1, 0, 0, 0, 1, 0, Neg(-8)}},
    {"RepeatUntilConst", {8, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {9, 2, 0, 0, 0, 1, 0, 0, 0, Neg(-8)}},
    {"BreakInIfInWhile", {5, 0, 4, 1, 1, 0, 0, 1, 11, 4, 7},
     {18, 1, 0, 0, 4, 1, 0, 12, 1, 0, 0, 0, 1, 0, 3, 3, 3, 3, Neg(-17)}},
    {"ContinueInIfInWhile", {5, 0, 4, 1, 1, 0, 0, 1, 12, 4, 7},
     {18, 1, 0, 0, 4, 1, 0, 12, 1, 0, 0, 0, 1, 0, 3, 3, Neg(-15), 3, Neg(-17)}},
    {"BreakInRepeat", {8, 11, 9, 0, 0, 1}, {9, 3, 8, 1, 0, 0, 0, 1, 0, Neg(-8)}},
    {"ContinueInRepeat", {8, 12, 9, 0, 0, 1}, {9, 3, 1, 1, 0, 0, 0, 1, 0, Neg(-8)}},
    {"BreakInRepeatConstUntil", {8, 11, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {11, 3, 10, 2, 0, 0, 0, 1, 0, 0, 0, Neg(-10)}},
    {"WhileInRepeatWithBreak", {8, 5, 0, 4, 1, 11, 7, 9, 0, 0, 1},
     {18, 1, 0, 0, 4, 1, 0, 5, 3, 3, 3, Neg(-10), 1, 0, 0, 0, 1, 0, Neg(-17)}},
    {"Return", {13}, {1, 4}},
    {"Call", {14, 2}, {2, 5, 2}},
    {"GetVar", {15, 1, 0, 4, 1}, {5, 6, 1, 0, 4, 1}},
    {"SetBufByteOdd", {16, 2, 3, 3, 0xAA, 0xBB, 0xCC}, {6, 7, 2, 3, 3, 0xBBAA, 0x00CC}},
    {"SetBufByteEven", {16, 2, 0, 2, 0x11, 0x22}, {5, 7, 2, 0, 2, 0x2211}},
    {"MoveBufByte", {20, 1, 2, 3, 4, 5}, {6, 11, 1, 2, 3, 4, 5}},
    {"MoveBufByteVar3", {17, 1, 2, 3, 4, 5}, {6, 8, 1, 2, 3, 4, 5}},
    {"LogicBuf", {21, 1, 2, 3, 4}, {5, 12, 1, 2, 3, 4}},
    {"LogicBufFix", {22, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 8}, {8, 13, 1, 2, 0x0201, 0x0403, 0x0605, 0x0807, 8}},
    {"Arith", {23, 3, 1, 2}, {4, 14, 3, 1, 2}},
    {"ArithFix", {24, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0}, {7, 15, 0, 1, 5, 0, 0, 0}},
    {"IncDec", {25, 1, 26, 2}, {4, 16, 1, 17, 2}},
    {"InitBufBit", {27, 0, 254, 0x0F, 0, 0, 0, 4}, {6, 18, 0, 254, 0x000F, 0, 4}},
    {"SetBufBitOne", {28, 0, 1, 1, 1}, {4, 19, 0, 1, 1}},
    {"SetBufBitMany", {28, 0, 1, 1, 2}, {5, 20, 0, 1, 1, 2}},
    {"SetBufBitFixOne", {29, 0, 9, 0, 1}, {4, 21, 0, 9, 0}},
    {"SetBufBitFixMany", {29, 0, 9, 1, 3}, {5, 22, 0, 9, 1, 3}},
    {"MoveBufBitOne", {30, 0, 1, 2, 3, 1}, {5, 23, 0, 1, 2, 3}},
    {"MoveBufBitFix", {30, 0, 1, 2, 3, 4}, {6, 24, 0, 1, 2, 3, 4}},
    {"MoveBufBitVar3", {31, 0, 1, 2, 3, 4}, {6, 25, 0, 1, 2, 3, 4}},
    {"Reverse", {34, 1, 8}, {3, 28, 1, 8}},
    {"ShowBuf", {35, 1, 2, 0}, {4, 29, 1, 2, 0}},
    {"Pause", {37, 7}, {2, 31, 7}},
    {"SetErrCode", {38, 5}, {2, 32, 5}},
    {"PrintMessage", {39, 53, 2}, {3, 33, 53, 2}},
    {"GetConfig", {40, 1, 3, 2}, {4, 34, 1, 3, 2}},
    {"SetConfigV", {43, 0, 1, 2}, {4, 37, 0, 1, 2}},
    {"TimeOut", {44, 1, 45, 9}, {4, 38, 1, 39, 9}},
    {"ReadBufferV", {46, 0, 1, 4}, {4, 40, 0, 1, 4}},
    {"ReadBuffer", {47, 1, 2, 3, 4, 5, 6, 7, 8, 0, 4}, {7, 41, 0x0201, 0x0403, 0x0605, 0x0807, 0, 4}},
    {"WriteBuffer", {49, 8, 0, 0, 0, 0, 0, 0, 0, 1, 2}, {7, 43, 8, 0, 0, 0, 1, 2}},
    {"PinModeMapped", {50, 1, 1}, {2, 72, 9}},
    {"PinList", {51, 0x21, 0}, {7, 45, 1, 2, 0, 6, 0, 10}},
    {"PinListPin", {52, 0x21, 0, 1}, {3, 44, 1, 10}},
    {"PinListPinPastCount", {52, 0x21, 0, 2}, {0}},
    {"PinSelect3", {53, 1, 2, 3}, {4, 46, 0x81, 2, 3}},
    {"PinSelect4", {54, 1, 2, 3, 4}, {5, 47, 0x81, 2, 3, 4}},
    {"PinSelect", {55, 1, 2}, {3, 44, 1, 2}},
    {"Reserved", {56, 0x3F, 57, 0x3F, 58, 0x3F}, {12, 48, 0x20, 0x10, 0x0F, 49, 0x20, 0x10, 0x0F, 50, 0x20, 0x10, 0x0F}},
    {"ControllerCmds", {59, 1, 60, 2, 62, 3, 63, 4, 65, 5}, {10, 51, 1, 51, 2, 51, 3, 51, 4, 51, 5}},
    {"DacPinsDac3", {64, 1, 3, 0x12}, {5, 53, 2, 2, 0xFF, 0xFF}},
    {"DacPinsMask", {64, 1, 1, 0x10}, {18, 52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 1}},
    {"DacPinsFromFamilyVariable", {61, 1, 1, 0x02}, {5, 53, 2, 2, 0xFF, 0xFF}},
    {"Ramp", {66, 0, 1, 2}, {4, 54, 0, 1, 2}},
    {"PowerUpDown", {67, 1, 2, 68, 1, 2}, {6, 55, 1, 2, 56, 1, 2}},
    {"QueueSend", {69, 0x9F, 70, 0x06, 71, 0x05, 72, 0x04}, {8, 57, 0x9F, 58, 6, 59, 5, 60, 4}},
    {"SendByteRead", {73, 0x05, 1, 2}, {4, 61, 5, 1, 2}},
    {"BufBytes", {74, 1, 0, 75, 1, 1, 76, 1, 2, 77, 1, 3}, {12, 62, 1, 0, 63, 1, 1, 64, 1, 2, 65, 1, 3}},
    {"SendBufByteRead", {78, 1, 0, 1, 2}, {5, 66, 1, 0, 1, 2}},
    {"PinHighViaQueue", {79, 1}, {4, 59, 0, 59, 8}},
    {"PinLowViaSend", {80, 1}, {4, 59, 0, 60, 8}},
    {"CurrentLimitDelayV", {81, 3, 82, 1}, {4, 67, 3, 68, 1}},
    {"Delay", {83, 0xE8, 0x03, 0, 0}, {3, 69, 1000, 0}},
    {"ControllerIndicator", {84, 0x21, 85, 65}, {4, 70, 0x21, 71, 65}},
    {"ChipSelect", {86, 1}, {2, 73, 8}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, CompileCases, ::testing::ValuesIn(kCompileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-zero flag stores the row as raw bytes instead of compiling it.
TEST(Compiler, DataRowIsStoredWithTerminator)
{
    Tables k;
    const uint8_t row[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(CompileKernelFunction(k.t, 2, row, 5, 7), 1);
    const KernelFunction& f = k.t.functions[2];
    EXPECT_EQ(f.rawFlag, 7);
    // Length counts bytes here, not words: five data bytes plus one 0xFF terminator.
    EXPECT_EQ(f.length, 6);
    // The bytes are kept in a vector of words, so they are read back below through a byte pointer.
    // Four words leave room for eight bytes, of which seven are checked.
    ASSERT_EQ(f.program.size(), 4u);
    const auto* b = reinterpret_cast<const uint8_t*>(f.program.data());
    EXPECT_EQ(std::vector<uint8_t>(b, b + 7), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xFF, 0xFF}));
}

// A pin that does not fit the requested DAC is not fatal. Both pins of list 2 are dropped with a
// message, no DAC instruction is emitted, and what remains is the RETURN: {1, 4}. The messages
// count pins from 1, so list values 7 and 2 appear as 8 and 3.
TEST(Compiler, IllegalDacPinIsReportedAndLeftOut)
{
    qvtest::MessageRecorder rec;
    Tables k;
    k.SetList(2, {7, 2});
    const uint8_t row[] = {64, 2, 0, 0, 13};
    ASSERT_EQ(CompileKernelFunction(k.t, 1, row, sizeof row, 0), 1);
    EXPECT_EQ(k.t.functions[1].program, (std::vector<uint16_t>{1, 4}));
    EXPECT_TRUE(rec.Logged("Pin (8)d DAC (0)d unmatch !"));
    EXPECT_TRUE(rec.Logged("Pin (3)d DAC (0)d PinDAC (ff)h !"));
    EXPECT_TRUE(rec.Boxed("Illegal DAC pin found !"));
}

// A row that has to be refused; the name serves as the test name and says which rule the row
// breaks.
struct BadRow {
    const char* name;
    std::vector<uint8_t> row;
};

class MalformedRows : public ::testing::TestWithParam<BadRow> {};

// Every malformed row ends with one message and leaves its function absent.
TEST_P(MalformedRows, AreRefusedWithOneMessage)
{
    // Must exist before the compile call, since the test counts the messages caught during it.
    qvtest::MessageRecorder rec;
    Tables k;
    k.SetList(0, {1, 2});
    k.SetList(3, {12});
    k.t.functions[4].program = {1, 4}; // an earlier definition does not survive
    const BadRow& c = GetParam();
    EXPECT_EQ(CompileKernelFunction(k.t, 4, c.row.data(), static_cast<uint32_t>(c.row.size()), 0), 0);
    EXPECT_TRUE(k.t.functions[4].program.empty());
    // A refusal may arrive as a box or as a log line of level 4, so both are added up. Exactly one
    // means that the compiler stops at the first error and does not report it twice.
    int messages = static_cast<int>(rec.boxes.size());
    for (const auto& l : rec.lines)
        messages += l.level == 4;
    EXPECT_EQ(messages, 1) << rec.AllText();
}

// Builds rows too long to write out by repeating one unit and then adding an optional tail.
std::vector<uint8_t> Repeat(std::vector<uint8_t> unit, int times, std::vector<uint8_t> tail = {})
{
    std::vector<uint8_t> row;
    for (int i = 0; i < times; ++i)
        row.insert(row.end(), unit.begin(), unit.end());
    row.insert(row.end(), tail.begin(), tail.end());
    return row;
}

// Most rows break a single rule. IfPastEnd gives two of the three operand bytes an IF needs.
// SetBufBytePastVariable writes two bytes from offset 31 and so touches offset 32.
// CallOutsideTable calls function 8 where the table ends at 7. ScratchAreaFull repeats a two-word
// instruction 8192 times, which asks for 16384 words of output. BlockStackFull opens 31 nested
// loops, and the block cases close a block with the wrong keyword or leave it open. The pin and
// list cases use indexes that the fixture's tables do not fill.
const BadRow kBadRows[] = {
    {"IfPastEnd", {1, 0, 0}},
    {"SetBufBytePastEnd", {16, 0, 0, 5, 1}},
    {"LogicFixPastEnd", {22, 1}},
    {"UnknownOpcodeZero", {0}},
    {"UnknownOpcodeHigh", {25, 0, 200, 1, 2, 3}},
    {"ElseWithoutIf", {3}},
    {"EndIfWithoutIf", {4}},
    {"EndWhileWithoutWhile", {7}},
    {"UntilWithoutRepeat", {9, 0, 0, 0}},
    {"EndWhileClosingIf", {1, 0, 0, 0, 7}},
    {"EndIfClosingWhile", {5, 0, 0, 0, 4}},
    {"EndIfClosingRepeat", {8, 4}},
    {"UntilClosingWhile", {5, 0, 0, 0, 9, 0, 0, 0}},
    {"ElseAfterElse", {1, 0, 0, 0, 3, 3, 4}},
    {"IfLeftOpen", {1, 0, 0, 0}},
    {"BreakOutsideLoop", {11}},
    {"RepeatLeftOpen", {8}},
    {"BlockStackFull", Repeat({8}, 31)},
    {"ScratchAreaFull", Repeat({25, 0}, 8192)},
    {"PinMapIndex", {50, 0, 9}},
    {"PinListIndex", {51, 0, 9}},
    {"PinListPinIndex", {52, 0, 9, 0}},
    {"DacListIndex", {64, 9, 3, 0}},
    {"DacNumber", {64, 0, 4, 0}},
    {"DacFamilyVariableMissing", {61, 0, 2, 0}},
    {"DacPinOutsideSocket", {64, 3, 3, 0}},
    {"VariableOutsideTable", {1, 200, 0, 0, 4}},
    {"NoteIndex", {39, 194, 1}},
    {"CallOutsideTable", {14, 8}},
    {"GetVarCount", {15, 0, 0, 5, 0}},
    {"SetBufBytePastVariable", {16, 0, 31, 2, 1, 2}},
    {"ReadBufferCount", {46, 0, 1, 33}},
    {"ConfigIndex", {40, 0, 32, 1}},
};

INSTANTIATE_TEST_SUITE_P(Rows, MalformedRows, ::testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Compilation stops at the first unknown opcode: three bad bytes give one box, and it names 200 in
// decimal.
TEST(Compiler, UnknownOpcodeShowsTheSystemWarning)
{
    qvtest::MessageRecorder rec;
    Tables k;
    const uint8_t row[] = {200, 201, 202};
    EXPECT_EQ(CompileKernelFunction(k.t, 0, row, sizeof row, 0), 0);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Unknow command reached ! (200)");
    EXPECT_EQ(rec.boxes[0].icon, BoxIcon::Warning);
}

// The table has eight entries, numbered 0 to 7, so both 8 and -1 must be rejected before they are
// used as an index.
TEST(Compiler, FunctionNumberOutsideTableIsRefused)
{
    qvtest::MessageRecorder rec;
    Tables k;
    const uint8_t row[] = {13};
    EXPECT_EQ(CompileKernelFunction(k.t, 8, row, 1, 0), 0);
    EXPECT_EQ(CompileKernelFunction(k.t, -1, row, 1, 0), 0);
    EXPECT_TRUE(rec.Logged("number outside the function table"));
}

} // namespace
