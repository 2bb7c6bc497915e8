/*
 * Gives an instruction's name and its length in words, both looked up in one table indexed by
 * opcode number. The length is one opcode word plus the row's operand count, except for three
 * opcodes that carry extra data, whose count is read from the program itself. A caller steps
 * through a program by adding the returned length to its position, and must stop on 0, which would
 * otherwise leave it in place for ever.
 */
#include "engine/rcode_ops.h"

namespace {

struct OpInfo {
    const char* name;
    int8_t operands; // fixed operand words; variable-length instructions add their data
};

// The row position is the opcode, so rows can't be reordered or dropped without renaming and
// resizing the ones after them. Row 0 doubles as the answer for numbers out of range. Raising
// kRcodeLastOp without adding a row would leave a null name and a count of 0.
const OpInfo kOps[kRcodeLastOp + 1] = {
    {"RCODE_Unknown", 0},
    {"RCODE_If", 6},                 // 1
    {"RCODE_IfConst", 8},            // 2
    {"RCODE_Goto", 1},               // 3
    {"RCODE_Return", 0},             // 4
    {"RCODE_Call", 1},               // 5
    {"RCODE_GetVar", 4},             // 6
    {"RCODE_SetBufByte", 3},         // 7, + packed data
    {"RCODE_MoveBufByteVar3", 5},    // 8
    {"RCODE_MoveBufByteT", 5},       // 9
    {"RCODE_MoveBufByteS", 5},       // 10
    {"RCODE_MoveBufByteFix", 5},     // 11
    {"RCODE_LogicBuf", 4},           // 12
    {"RCODE_LogicBufFix", 7},        // 13
    {"RCODE_Arith", 3},              // 14
    {"RCODE_ArithFix", 6},           // 15
    {"RCODE_Inc", 1},                // 16
    {"RCODE_Dec", 1},                // 17
    {"RCODE_InitBufBit", 5},         // 18
    {"RCODE_SetBufBit1", 3},         // 19
    {"RCODE_SetBufBit", 4},          // 20
    {"RCODE_SetBufBitFix1", 3},      // 21
    {"RCODE_SetBufBitFix", 4},       // 22
    {"RCODE_MoveBufBit1", 4},        // 23
    {"RCODE_MoveBufBitFix", 5},      // 24
    {"RCODE_MoveBufBitVar3", 5},     // 25
    {"RCODE_MoveBufBitT", 5},        // 26
    {"RCODE_MoveBufBitS", 5},        // 27
    {"RCODE_Reverse", 2},            // 28
    {"RCODE_ShowBuf", 3},            // 29
    {"RCODE_ShowBufV", 3},           // 30
    {"RCODE_Pause", 1},              // 31
    {"RCODE_SetErrCode", 1},         // 32
    {"RCODE_PrintMessage", 2},       // 33
    {"RCODE_GetConfig", 3},          // 34
    {"RCODE_GetConfigV", 3},         // 35
    {"RCODE_SetConfig", 3},          // 36
    {"RCODE_SetConfigV", 3},         // 37
    {"RCODE_SetTimeOutTimerV", 1},   // 38
    {"RCODE_SetTimeOutTimer", 1},    // 39
    {"RCODE_ReadBufferV", 3},        // 40
    {"RCODE_ReadBuffer", 6},         // 41
    {"RCODE_WriteBufferV", 3},       // 42
    {"RCODE_WriteBuffer", 6},        // 43
    {"RCODE_PinSelect", 2},          // 44
    {"RCODE_PinSelectList", 2},      // 45, + n pairs
    {"RCODE_PinSelect3", 3},         // 46
    {"RCODE_PinSelect4", 4},         // 47
    {"RCODE_Reserved48", 3},         // 48
    {"RCODE_Reserved49", 3},         // 49
    {"RCODE_ResetController", 3},    // 50
    {"RCODE_ControllerCmd", 1},      // 51
    {"RCODE_SetPinDriver", 17},      // 52
    {"RCODE_SetDacPins", 2},         // 53, + n codes
    {"RCODE_RampVcc", 3},            // 54
    {"RCODE_PowerUp", 2},            // 55
    {"RCODE_PowerDown", 2},          // 56
    {"RCODE_QueueByte", 1},          // 57
    {"RCODE_SendByte", 1},           // 58
    {"RCODE_QueueByte", 1},          // 59
    {"RCODE_SendByte", 1},           // 60
    {"RCODE_SendByteRead", 3},       // 61
    {"RCODE_QueueBufByte", 2},       // 62
    {"RCODE_SendBufByte", 2},        // 63
    {"RCODE_QueueBufByte", 2},       // 64
    {"RCODE_SendBufByte", 2},        // 65
    {"RCODE_SendBufByteRead", 4},    // 66
    {"RCODE_SetCurrentLimit", 1},    // 67
    {"RCODE_DelayV", 1},             // 68
    {"RCODE_Delay", 2},              // 69
    {"RCODE_ControllerCmd", 1},      // 70
    {"RCODE_SetIndicator", 1},       // 71
    {"RCODE_SetPinMode", 1},         // 72
    {"RCODE_SetChipSelect", 1},      // 73
};

} // namespace

const char* RcodeName(int op)
{
    return op >= kRcodeFirstOp && op <= kRcodeLastOp ? kOps[op].name : kOps[0].name;
}

// Reads program[pc] without comparing pc to `end`, so the caller must pass pc below `end`. A
// length returned here can still reach past `end`; the caller has to compare pc plus the length
// with it.
int RcodeInstructionWords(const uint16_t* program, uint32_t pc, uint32_t end)
{
    const int op = program[pc];
    if (op < kRcodeFirstOp || op > kRcodeLastOp)
        return 0;
    const int fixed = 1 + kOps[op].operands;
    // Operands are numbered from 0, so operand 2 of an instruction at word 10 is word 13.
    auto countAt = [&](uint32_t operand, int& n) {
        const uint32_t at = pc + 1 + operand;
        if (at >= end)
            return false;
        n = program[at];
        return true;
    };
    int n = 0;
    switch (op) {
    case 7: // W2 = byte count, data packed two to a word
        if (!countAt(2, n))
            return 0;
        n &= 0xFF;
        // An odd count still takes a whole last word: 5 bytes fill 3 words, which with the opcode
        // and 3 operands makes 7.
        return fixed + (n + 1) / 2;
    case 45: // W1 = pair count
        if (!countAt(1, n))
            return 0;
        // 3 pairs give 3 + 6 = 9 words.
        return fixed + 2 * n;
    case 53: // W1 = code count
        if (!countAt(1, n))
            return 0;
        // 4 codes give 3 + 4 = 7 words.
        return fixed + n;
    default:
        return fixed;
    }
}
