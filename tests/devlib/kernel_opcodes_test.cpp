// The instruction table against the instruction set's own operand counts.
#include "devlib/kernel_opcodes.h"

#include <gtest/gtest.h>

namespace {

// Operand bytes of byte-code opcodes 0..86 (-1: not an opcode; 16 adds its data bytes).
// clang-format off
constexpr int kByteCodeBytes[kByteCodeLastOp + 1] = {
    -1, 3, 10, 0, 0, 3, 10, 0, 0, 3,  // 0-9
    10, 0, 0, 0, 1, 4, 3, 5, 5, 5,    // 10-19
    5, 4, 11, 3, 10, 1, 1, 7, 4, 4,   // 20-29
    5, 5, 5, 5, 2, 3, 3, 1, 1, 2,     // 30-39
    3, 3, 3, 3, 1, 1, 3, 10, 3, 10,   // 40-49
    2, 2, 3, 3, 4, 2, 1, 1, 1, 1,     // 50-59
    1, 3, 1, 1, 3, 1, 3, 2, 2, 1,     // 60-69
    1, 1, 1, 3, 2, 2, 2, 2, 4, 1,     // 70-79
    1, 1, 1, 4, 1, 1, 1,              // 80-86
};
// clang-format on

// Fixed operand words of RCODE opcodes 1..73 (7, 45 and 53 add their counted tail).
// clang-format off
constexpr int kRcodeWords[kRcodeLastOp + 1] = {
    0, 6, 8, 1, 0, 1, 4, 3, 5, 5, 5,   // 1-10
    5, 4, 7, 3, 6, 1, 1, 5, 3, 4,      // 11-20
    3, 4, 4, 5, 5, 5, 5, 2, 3, 3,      // 21-30
    1, 1, 2, 3, 3, 3, 3, 1, 1, 3,      // 31-40
    6, 3, 6, 2, 2, 3, 4, 3, 3, 3,      // 41-50
    1, 17, 2, 3, 2, 2, 1, 1, 1, 1,     // 51-60
    3, 2, 2, 2, 2, 4, 1, 1, 2, 1,      // 61-70
    1, 1, 1,                           // 71-73
};
// clang-format on

TEST(KernelOpcodes, OperandSizesAreTheInstructionSetsOwn)
{
    for (int op = 0; op <= kByteCodeLastOp; ++op)
        EXPECT_EQ(ByteCodeOperandBytes(op), kByteCodeBytes[op]) << "byte-code " << op;
    for (int op = kRcodeFirstOp; op <= kRcodeLastOp; ++op)
        EXPECT_EQ(RcodeFixedWords(op), 1 + kRcodeWords[op]) << RcodeInfo(op).name;
    // Only the conditions and the goto jump; the jump word is their last.
    for (int op = kRcodeFirstOp; op <= kRcodeLastOp; ++op) {
        const bool jumps = op == RCODE_If || op == RCODE_IfConst || op == RCODE_Goto;
        EXPECT_EQ(RcodeJumpWord(op), jumps ? kRcodeWords[op] - 1 : -1) << RcodeInfo(op).name;
    }
}

TEST(KernelOpcodes, OpcodesOutsideTheSetHaveNoRow)
{
    for (int op : {0, kByteCodeLastOp + 1, 255}) {
        EXPECT_EQ(ByteCodeInfo(op).op, 0) << op;
        EXPECT_EQ(ByteCodeOperandBytes(op), -1) << op;
    }
    for (int op : {0, kRcodeLastOp + 1, 0xFFFF})
        EXPECT_STREQ(RcodeInfo(op).name, "RCODE_Unknown") << op;
    EXPECT_STREQ(RcodeInfo(RCODE_QueueByte2).name, "RCODE_QueueByte");
    EXPECT_EQ(ByteCodeInfo(BC_ControllerCmd2).rcode, RCODE_ControllerCmd2);
}

} // namespace
