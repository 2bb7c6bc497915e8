#include "engine/bytecode_compiler.h"
#include "family_loader.h"
#include "tests/support/message_recorder.h"
#include "tools/bytecode/bytecode_builder.h"
#include "tools/bytecode/eeprom_family.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv::bc;
using enginetest::Tables;

namespace {

// Backward jumps are stored as two's complement in an unsigned word, so Neg(-10) is 0xFFF6.
constexpr uint16_t Neg(int v) { return static_cast<uint16_t>(v); }

// Finishes the row and compiles it against fresh tables, so no pin map or list carries over
// between calls. EXPECT is used because ASSERT cannot return from a function with a result; after
// a failure the comparison in the caller still runs.
std::vector<uint16_t> Compile(const RowBuilder& b)
{
    std::vector<uint8_t> row;
    std::string why;
    EXPECT_EQ(b.Finish(row, why), 1) << why;
    Tables k;
    CompileResult r = TranslateByteCode(row.data(), static_cast<uint32_t>(row.size()), k.t);
    EXPECT_TRUE(r.ok) << r.error;
    return r.program;
}

TEST(ByteCodeBuilder, StructuredBlocksCompileToTheExpectedJumps)
{
    const BufVar v0{0}, v1{1}, v2{2}, v3{3};
    RowBuilder repeat;
    repeat.Repeat().Inc(v1).Until(v1, Cmp::Ge, 3ull);
    EXPECT_EQ(Compile(repeat), (std::vector<uint16_t>{11, 16, 1, 2, 1, 0, 5, 3, 0, 0, 0, Neg(-10)}));

    RowBuilder poll;
    poll.While(v0, Cmp::And, 1ull).If(v2, Cmp::Ge, v3).Break().EndIf().DelayV(FamSlot{0}).EndWhile();
    EXPECT_EQ(Compile(poll),
              (std::vector<uint16_t>{22, 2, 0, 0, 6, 1, 0, 0, 0, 14, 1, 2, 0, 5, 3, 0, 3, 3, 5, 68, 0, 3, Neg(-21)}));

    RowBuilder branches;
    branches.If(v0, Cmp::Eq, v1).Inc(v0).Else().Dec(v0).EndIf();
    EXPECT_EQ(Compile(branches), (std::vector<uint16_t>{13, 1, 0, 0, 0, 1, 0, 5, 16, 0, 3, 3, 17, 0}));

    RowBuilder hardware;
    hardware.SetPinMode(PinMode::High, Pin{1})
        .ControllerCmd(0x11)
        .PowerUp(FamSlot{0}, FamSlot{1})
        .Delay(2500)
        .QueueBufByte(v1, 0)
        .SendBufByteRead(v2, 0, 1, v3);
    // Pin 1 sits at socket position 0 in an empty pin map.
    EXPECT_EQ(Compile(hardware),
              (std::vector<uint16_t>{18, 72, 1, 70, 0x11, 55, 0, 1, 69, 2500, 0, 64, 1, 0, 66, 2, 0, 1, 3}));
}

TEST(ByteCodeBuilder, ComparisonNamesAreTheConditionCodes)
{
    // The array order matters: each entry must sit at the index equal to its numeric code, from Eq
    // as 0 to Mod as 8.
    const Cmp all[] = {Cmp::Eq, Cmp::Ne, Cmp::Lt, Cmp::Le, Cmp::Gt, Cmp::Ge, Cmp::And, Cmp::Or, Cmp::Mod};
    for (int i = 0; i < 9; ++i) {
        RowBuilder b;
        b.If(BufVar{0}, all[i], BufVar{1}).EndIf();
        // Byte 0 is the opcode and byte 1 the left variable, so the comparison is byte 2.
        EXPECT_EQ(b.Bytes()[2], i);
    }
}

TEST(ByteCodeBuilder, UnbalancedBlocksAreRefused)
{
    std::vector<uint8_t> row;
    std::string why;
    RowBuilder a;
    a.EndIf();
    EXPECT_EQ(a.Finish(row, why), 0);
    RowBuilder b;
    // An open IF does not count as a loop, so BREAK is refused although the blocks balance.
    b.If(BufVar{0}, Cmp::Eq, 1ull).Break().EndIf();
    EXPECT_EQ(b.Finish(row, why), 0);
    EXPECT_EQ(why, "BREAK outside a loop");
    RowBuilder c;
    c.Repeat().Inc(BufVar{0});
    EXPECT_EQ(c.Finish(row, why), 0);
    RowBuilder d;
    // A loop must be closed by its own kind: UNTIL cannot end a WHILE.
    d.While(BufVar{0}, Cmp::Eq, 1ull).Until(BufVar{0}, Cmp::Eq, 1ull);
    EXPECT_EQ(d.Finish(row, why), 0);
}

// Buffers, variables and functions are numbered separately, each from 0 in declaration order.
TEST(ByteCodeBuilder, DeclarationsGiveTheNameRecords)
{
    Declarations d;
    EXPECT_EQ(d.Buffer("_BUF_Mode").n, 0);
    EXPECT_EQ(d.Buffer("_BUF_SpiAddrCnt").n, 1);
    EXPECT_EQ(d.Variable("_VAR_VCC", FamVarRecord::Voltage(9, 1, 3300, 0, 0)).n, 0);
    EXPECT_EQ(d.Function("_FUN_POWERON").n, 0);
    EXPECT_EQ(d.Function("_FUN_ERASE").n, 1);
    EXPECT_TRUE(d.Ok());
    EXPECT_EQ(d.BufferNames(), (std::vector<std::string>{"Mode", "SpiAddrCnt"}));
    EXPECT_EQ(d.VariableNames(), (std::vector<std::string>{"VCC"}));
    EXPECT_EQ(d.VariableRecords()[0].slot, 0);
    // The list is ordered by full name, not by declaration: _FUN_ERASE comes before _FUN_POWERON
    // but keeps its number 1.
    const auto names = d.DefinedNames();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0].first, "_BUF_Mode");
    EXPECT_EQ(names[2].first, "_FUN_ERASE");
    EXPECT_EQ(names[2].second, 1);
    // A repeated name makes the whole set invalid, as does a prefix of the wrong kind below.
    d.Buffer("_BUF_Mode");
    EXPECT_FALSE(d.Ok());
    Declarations e;
    e.Function("_BUF_Wrong");
    EXPECT_FALSE(e.Ok());
}

TEST(SampleFamilies, EveryRowCompilesAndValidates)
{
    // clang-format off
    const struct { const char* what; BuiltFamily (*build)(); } families[] = {
        {"25-series", BuildSpi25Family},          {"25-series with a security area", BuildSpi25SecureFamily},
        {"93-series", BuildMicrowireFamily},      {"24-series", BuildI2cFamily},
        {"24-series with an identification page", BuildI2cIdPageFamily},
    };
    // clang-format on
    for (const auto& family : families) {
        SCOPED_TRACE(family.what);
        // A new recorder for each family keeps one family's messages out of the next one's check.
        qvtest::MessageRecorder rec;
        const BuiltFamily f = family.build();
        ASSERT_TRUE(f.error.empty()) << f.error;
        std::unique_ptr<Tables> k(enginetest::LoadFamily(f));
        EXPECT_TRUE(rec.lines.empty() && rec.boxes.empty()) << rec.AllText();
        for (const BuiltFunction& fn : f.functions)
            EXPECT_FALSE(k->t.functions[fn.number].program.empty()) << fn.name;
        EXPECT_EQ(theSystemState.PinRoleMasks.first[0], (1u << 4) | (1u << 8)); // ground and supply
        EXPECT_EQ(theSystemState.PinRoleMasks.second[0], 0x201u);
        // The shared names keep the sample library's numbers.
        EXPECT_EQ(f.sharedBuffers, 28);
        EXPECT_EQ(f.sharedVariables, 9);
    }
}

} // namespace
