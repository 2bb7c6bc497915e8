// The kernel's instruction set: the RCODE instructions the interpreter runs and the
// byte-code opcodes of a family's rows that the compiler turns into them. Each opcode has
// one row below; the compiler, the validator, the interpreter and the row builder all
// read it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Operand layout: one letter per operand, as the byte-code stores it and as the RCODE
// instruction holds it (operand words after the opcode word).
//   b  one byte, one word
//   p  one byte, a 32-bit word pair (low word first)
//   w  two bytes (low first), one word
//   q  eight bytes, four words (low first)
//   j  no byte; a signed jump word, counted in words from its own address
//   n  a count byte, then that many bytes packed two to a word (first in the low half),
//      padded to a whole word; the RCODE count word's low byte counts
//   l  RCODE only: a count word, then that many words
//   r  RCODE only: a count word, then that many word pairs
//
// Rows:
//   OP(RCODE enumerator, opcode, logged name, trace, layout, byte-code enumerator, opcode)
//      an instruction and the byte-code opcode compiled into it operand for operand
//   RC(RCODE enumerator, opcode, logged name, trace, layout)
//      an instruction that other byte-code opcodes' translations emit
//   BC(byte-code enumerator, opcode, layout, RCODE it compiles to)
//      a byte-code opcode with a translation of its own (blocks, variants, pins), or a
//      second spelling of an instruction; the compiler's switch names the former
// Traced instructions log their name at level 0 before they run.
// clang-format off
#define QV_KERNEL_OPCODES(OP, RC, BC) \
    OP(RCODE_If,               1, "RCODE_If",               Quiet,  "pbpj", BC_If,               1) \
    BC(BC_While,               5, "pbpj", RCODE_If) \
    BC(BC_Until,               9, "pbpj", RCODE_If) \
    OP(RCODE_IfConst,          2, "RCODE_IfConst",          Quiet,  "pbqj", BC_IfConst,          2) \
    BC(BC_WhileConst,          6, "pbqj", RCODE_IfConst) \
    BC(BC_UntilConst,         10, "pbqj", RCODE_IfConst) \
    RC(RCODE_Goto,             3, "RCODE_Goto",             Quiet,  "j") \
    BC(BC_Else,                3, "", RCODE_Goto) \
    BC(BC_EndIf,               4, "", RCODE_None) \
    BC(BC_EndWhile,            7, "", RCODE_Goto) \
    BC(BC_Repeat,              8, "", RCODE_None) \
    BC(BC_Break,              11, "", RCODE_Goto) \
    BC(BC_Continue,           12, "", RCODE_Goto) \
    OP(RCODE_Return,           4, "RCODE_Return",           Traced, "",      BC_Return,          13) \
    OP(RCODE_Call,             5, "RCODE_Call",             Quiet,  "b",     BC_Call,            14) \
    OP(RCODE_GetVar,           6, "RCODE_GetVar",           Quiet,  "bbbb",  BC_GetVar,          15) \
    OP(RCODE_SetBufByte,       7, "RCODE_SetBufByte",       Quiet,  "bbn",   BC_SetBufByte,      16) \
    OP(RCODE_MoveBufByteVar3,  8, "RCODE_MoveBufByteVar3",  Quiet,  "bbbbb", BC_MoveBufByteVar3, 17) \
    OP(RCODE_MoveBufByteT,     9, "RCODE_MoveBufByteT",     Traced, "bbbbb", BC_MoveBufByteT,    18) \
    OP(RCODE_MoveBufByteS,    10, "RCODE_MoveBufByteS",     Traced, "bbbbb", BC_MoveBufByteS,    19) \
    OP(RCODE_MoveBufByteFix,  11, "RCODE_MoveBufByteFix",   Quiet,  "bbbbb", BC_MoveBufByteFix,  20) \
    OP(RCODE_LogicBuf,        12, "RCODE_LogicBuf",         Quiet,  "bbbb",  BC_LogicBuf,        21) \
    OP(RCODE_LogicBufFix,     13, "RCODE_LogicBufFix",      Quiet,  "bbqb",  BC_LogicBufFix,     22) \
    OP(RCODE_Arith,           14, "RCODE_Arith",            Quiet,  "bbb",   BC_Arith,           23) \
    OP(RCODE_ArithFix,        15, "RCODE_ArithFix",         Quiet,  "bbq",   BC_ArithFix,        24) \
    OP(RCODE_Inc,             16, "RCODE_Inc",              Quiet,  "b",     BC_Inc,             25) \
    OP(RCODE_Dec,             17, "RCODE_Dec",              Quiet,  "b",     BC_Dec,             26) \
    OP(RCODE_InitBufBit,      18, "RCODE_InitBufBit",       Traced, "bbwwb", BC_InitBufBit,      27) \
    RC(RCODE_SetBufBit1,      19, "RCODE_SetBufBit1",       Traced, "bbb") \
    RC(RCODE_SetBufBit,       20, "RCODE_SetBufBit",        Traced, "bbbb") \
    BC(BC_SetBufBit,          28, "bbbb", RCODE_SetBufBit) \
    RC(RCODE_SetBufBitFix1,   21, "RCODE_SetBufBitFix1",    Traced, "bbb") \
    RC(RCODE_SetBufBitFix,    22, "RCODE_SetBufBitFix",     Traced, "bbbb") \
    BC(BC_SetBufBitFix,       29, "bbbb", RCODE_SetBufBitFix) \
    RC(RCODE_MoveBufBit1,     23, "RCODE_MoveBufBit1",      Quiet,  "bbbb") \
    RC(RCODE_MoveBufBitFix,   24, "RCODE_MoveBufBitFix",    Quiet,  "bbbbb") \
    BC(BC_MoveBufBit,         30, "bbbbb", RCODE_MoveBufBitFix) \
    OP(RCODE_MoveBufBitVar3,  25, "RCODE_MoveBufBitVar3",   Traced, "bbbbb", BC_MoveBufBitVar3,  31) \
    OP(RCODE_MoveBufBitT,     26, "RCODE_MoveBufBitT",      Quiet,  "bbbbb", BC_MoveBufBitT,     32) \
    OP(RCODE_MoveBufBitS,     27, "RCODE_MoveBufBitS",      Quiet,  "bbbbb", BC_MoveBufBitS,     33) \
    OP(RCODE_Reverse,         28, "RCODE_Reverse",          Traced, "bb",    BC_Reverse,         34) \
    OP(RCODE_ShowBuf,         29, "RCODE_ShowBuf",          Quiet,  "bbb",   BC_ShowBuf,         35) \
    OP(RCODE_ShowBufV,        30, "RCODE_ShowBufV",         Quiet,  "bbb",   BC_ShowBufV,        36) \
    OP(RCODE_Pause,           31, "RCODE_Pause",            Quiet,  "b",     BC_Pause,           37) \
    OP(RCODE_SetErrCode,      32, "RCODE_SetErrCode",       Traced, "b",     BC_SetErrCode,      38) \
    OP(RCODE_PrintMessage,    33, "RCODE_PrintMessage",     Traced, "bb",    BC_PrintMessage,    39) \
    OP(RCODE_GetConfig,       34, "RCODE_GetConfig",        Quiet,  "bbb",   BC_GetConfig,       40) \
    OP(RCODE_GetConfigV,      35, "RCODE_GetConfigV",       Quiet,  "bbb",   BC_GetConfigV,      41) \
    OP(RCODE_SetConfig,       36, "RCODE_SetConfig",        Quiet,  "bbb",   BC_SetConfig,       42) \
    OP(RCODE_SetConfigV,      37, "RCODE_SetConfigV",       Quiet,  "bbb",   BC_SetConfigV,      43) \
    OP(RCODE_SetTimeOutTimerV, 38, "RCODE_SetTimeOutTimerV", Traced, "b",    BC_SetTimeOutTimerV, 44) \
    OP(RCODE_SetTimeOutTimer, 39, "RCODE_SetTimeOutTimer",  Traced, "b",     BC_SetTimeOutTimer, 45) \
    OP(RCODE_ReadBufferV,     40, "RCODE_ReadBufferV",      Quiet,  "bbb",   BC_ReadBufferV,     46) \
    OP(RCODE_ReadBuffer,      41, "RCODE_ReadBuffer",       Quiet,  "qbb",   BC_ReadBuffer,      47) \
    OP(RCODE_WriteBufferV,    42, "RCODE_WriteBufferV",     Quiet,  "bbb",   BC_WriteBufferV,    48) \
    OP(RCODE_WriteBuffer,     43, "RCODE_WriteBuffer",      Quiet,  "qbb",   BC_WriteBuffer,     49) \
    OP(RCODE_PinSelect,       44, "RCODE_PinSelect",        Quiet,  "bb",    BC_PinSelect,       55) \
    BC(BC_PinSelectListPin,   52, "bbb", RCODE_PinSelect) \
    RC(RCODE_PinSelectList,   45, "RCODE_PinSelectList",    Quiet,  "br") \
    BC(BC_PinSelectList,      51, "bb", RCODE_PinSelectList) \
    RC(RCODE_PinSelect3,      46, "RCODE_PinSelect3",       Quiet,  "bbb") \
    BC(BC_PinSelect3,         53, "bbb", RCODE_PinSelect3) \
    RC(RCODE_PinSelect4,      47, "RCODE_PinSelect4",       Quiet,  "bbbb") \
    BC(BC_PinSelect4,         54, "bbbb", RCODE_PinSelect4) \
    RC(RCODE_Reserved48,      48, "RCODE_Reserved48",       Quiet,  "bbb") \
    BC(BC_Reserved48,         56, "b", RCODE_Reserved48) \
    RC(RCODE_Reserved49,      49, "RCODE_Reserved49",       Quiet,  "bbb") \
    BC(BC_Reserved49,         57, "b", RCODE_Reserved49) \
    RC(RCODE_ResetController, 50, "RCODE_ResetController",  Quiet,  "bbb") \
    BC(BC_ResetController,    58, "b", RCODE_ResetController) \
    OP(RCODE_ControllerCmd,   51, "RCODE_ControllerCmd",    Quiet,  "b",     BC_ControllerCmd,   59) \
    BC(BC_ControllerCmd60,    60, "b", RCODE_ControllerCmd) \
    BC(BC_ControllerCmd62,    62, "b", RCODE_ControllerCmd) \
    BC(BC_ControllerCmd63,    63, "b", RCODE_ControllerCmd) \
    BC(BC_ControllerCmd65,    65, "b", RCODE_ControllerCmd) \
    RC(RCODE_SetPinDriver,    52, "RCODE_SetPinDriver",     Quiet,  "bbbbbbbbbbbbbbbbb") \
    RC(RCODE_SetDacPins,      53, "RCODE_SetDacPins",       Quiet,  "bl") \
    BC(BC_SetDacPinsFvar,     61, "bbb", RCODE_SetDacPins) \
    BC(BC_SetDacPins,         64, "bbb", RCODE_SetDacPins) \
    OP(RCODE_RampVcc,         54, "RCODE_RampVcc",          Quiet,  "bbb",   BC_RampVcc,         66) \
    OP(RCODE_PowerUp,         55, "RCODE_PowerUp",          Quiet,  "bb",    BC_PowerUp,         67) \
    OP(RCODE_PowerDown,       56, "RCODE_PowerDown",        Quiet,  "bb",    BC_PowerDown,       68) \
    OP(RCODE_QueueByte,       57, "RCODE_QueueByte",        Quiet,  "b",     BC_QueueByte,       69) \
    OP(RCODE_SendByte,        58, "RCODE_SendByte",         Quiet,  "b",     BC_SendByte,        70) \
    OP(RCODE_QueueByte2,      59, "RCODE_QueueByte",        Quiet,  "b",     BC_QueueByte2,      71) \
    BC(BC_QueuePinByte,       79, "b", RCODE_QueueByte2) \
    OP(RCODE_SendByte2,       60, "RCODE_SendByte",         Quiet,  "b",     BC_SendByte2,       72) \
    BC(BC_SendPinByte,        80, "b", RCODE_SendByte2) \
    OP(RCODE_SendByteRead,    61, "RCODE_SendByteRead",     Quiet,  "bbb",   BC_SendByteRead,    73) \
    OP(RCODE_QueueBufByte,    62, "RCODE_QueueBufByte",     Quiet,  "bb",    BC_QueueBufByte,    74) \
    OP(RCODE_SendBufByte,     63, "RCODE_SendBufByte",      Quiet,  "bb",    BC_SendBufByte,     75) \
    OP(RCODE_QueueBufByte2,   64, "RCODE_QueueBufByte",     Quiet,  "bb",    BC_QueueBufByte2,   76) \
    OP(RCODE_SendBufByte2,    65, "RCODE_SendBufByte",      Quiet,  "bb",    BC_SendBufByte2,    77) \
    OP(RCODE_SendBufByteRead, 66, "RCODE_SendBufByteRead",  Quiet,  "bbbb",  BC_SendBufByteRead, 78) \
    OP(RCODE_SetCurrentLimit, 67, "RCODE_SetCurrentLimit",  Traced, "b",     BC_SetCurrentLimit, 81) \
    OP(RCODE_DelayV,          68, "RCODE_DelayV",           Quiet,  "b",     BC_DelayV,          82) \
    OP(RCODE_Delay,           69, "RCODE_Delay",            Quiet,  "ww",    BC_Delay,           83) \
    OP(RCODE_ControllerCmd2,  70, "RCODE_ControllerCmd",    Quiet,  "b",     BC_ControllerCmd2,  84) \
    OP(RCODE_SetIndicator,    71, "RCODE_SetIndicator",     Quiet,  "b",     BC_SetIndicator,    85) \
    RC(RCODE_SetPinMode,      72, "RCODE_SetPinMode",       Quiet,  "b") \
    BC(BC_SetPinMode,         50, "bb", RCODE_SetPinMode) \
    RC(RCODE_SetChipSelect,   73, "RCODE_SetChipSelect",    Quiet,  "b") \
    BC(BC_SetChipSelect,      86, "b", RCODE_SetChipSelect)
// clang-format on

#define QV_KOP_NONE(...)
#define QV_KOP_RC_ENUM(e, n, ...) e = n,
#define QV_KOP_OP_RC_ENUM(e, n, name, trace, layout, b, bn) e = n,
#define QV_KOP_OP_BC_ENUM(e, n, name, trace, layout, b, bn) b = bn,
#define QV_KOP_BC_ENUM(b, bn, ...) b = bn,

// RCODE opcodes; RCODE_None marks a byte-code opcode that emits no instruction.
enum RcodeOp : uint16_t { RCODE_None = 0, QV_KERNEL_OPCODES(QV_KOP_OP_RC_ENUM, QV_KOP_RC_ENUM, QV_KOP_NONE) };

// Byte-code opcodes.
enum ByteCodeOp : uint8_t { QV_KERNEL_OPCODES(QV_KOP_OP_BC_ENUM, QV_KOP_NONE, QV_KOP_BC_ENUM) };

constexpr int kRcodeFirstOp = 1;
constexpr int kRcodeLastOp = 73;
constexpr int kByteCodeLastOp = 86;

enum class RcodeTrace : uint8_t { Quiet, Traced };

struct RcodeOpInfo {
    RcodeOp op = RCODE_None; // none: no such instruction
    const char* name = "RCODE_Unknown";
    RcodeTrace trace = RcodeTrace::Quiet;
    const char* layout = "";
};

struct ByteCodeOpInfo {
    ByteCodeOp op{}; // 0: no such opcode
    RcodeOp rcode = RCODE_None;
    const char* layout = "";
};

namespace qv::kernel_opcodes {

#define QV_KOP_OP_RC_ROW(e, n, name, trace, layout, b, bn) RcodeOpInfo{e, name, RcodeTrace::trace, layout},
#define QV_KOP_RC_ROW(e, n, name, trace, layout) RcodeOpInfo{e, name, RcodeTrace::trace, layout},
#define QV_KOP_OP_BC_ROW(e, n, name, trace, layout, b, bn) ByteCodeOpInfo{b, e, layout},
#define QV_KOP_BC_ROW(b, bn, layout, rc) ByteCodeOpInfo{b, rc, layout},

inline constexpr RcodeOpInfo kRcodeRows[] = {QV_KERNEL_OPCODES(QV_KOP_OP_RC_ROW, QV_KOP_RC_ROW, QV_KOP_NONE)};
inline constexpr ByteCodeOpInfo kByteCodeRows[] = {QV_KERNEL_OPCODES(QV_KOP_OP_BC_ROW, QV_KOP_NONE, QV_KOP_BC_ROW)};

template <std::size_t N, typename Row, std::size_t M>
constexpr std::array<Row, N> ByOpcode(const Row (&rows)[M])
{
    std::array<Row, N> table{};
    for (const Row& r : rows)
        table[r.op] = r;
    return table;
}

inline constexpr auto kRcode = ByOpcode<kRcodeLastOp + 1>(kRcodeRows);
inline constexpr auto kByteCode = ByOpcode<kByteCodeLastOp + 1>(kByteCodeRows);

// Every opcode of both ranges has exactly one row.
constexpr bool EachOnce()
{
    for (int op = 1; op < static_cast<int>(kRcode.size()); ++op)
        if (kRcode[op].op != op)
            return false;
    for (int op = 1; op < static_cast<int>(kByteCode.size()); ++op)
        if (kByteCode[op].op != op)
            return false;
    return std::size(kRcodeRows) == kRcode.size() - 1 && std::size(kByteCodeRows) == kByteCode.size() - 1;
}
static_assert(EachOnce(), "an opcode without its row, or with two");

#undef QV_KOP_OP_RC_ROW
#undef QV_KOP_RC_ROW
#undef QV_KOP_OP_BC_ROW
#undef QV_KOP_BC_ROW

} // namespace qv::kernel_opcodes

#undef QV_KOP_NONE
#undef QV_KOP_RC_ENUM
#undef QV_KOP_OP_RC_ENUM
#undef QV_KOP_OP_BC_ENUM
#undef QV_KOP_BC_ENUM

// The row of an RCODE or byte-code opcode; one with op 0 outside the instruction set.
constexpr const RcodeOpInfo& RcodeInfo(int op)
{
    return qv::kernel_opcodes::kRcode[op >= kRcodeFirstOp && op <= kRcodeLastOp ? op : 0];
}
constexpr const ByteCodeOpInfo& ByteCodeInfo(int op)
{
    return qv::kernel_opcodes::kByteCode[op >= 1 && op <= kByteCodeLastOp ? op : 0];
}

// Bytes and words of one layout letter.
constexpr int LetterBytes(char c) { return c == 'w' ? 2 : c == 'q' ? 8 : c == 'j' ? 0 : 1; }
constexpr int LetterWords(char c) { return c == 'p' ? 2 : c == 'q' ? 4 : 1; }

// The width of a layout's letters before letter `upTo` (-1 when the layout has none), or
// of all of them when `upTo` is 0; counted tails add only their count.
constexpr int LayoutSpan(const char* layout, int (*width)(char), char upTo = 0)
{
    int n = 0;
    for (const char* c = layout; *c; ++c) {
        if (*c == upTo)
            return n;
        n += width(*c);
    }
    return upTo == 0 ? n : -1;
}

// Fixed operand bytes and words of a layout.
constexpr int LayoutBytes(const char* layout) { return LayoutSpan(layout, LetterBytes); }
constexpr int LayoutWords(const char* layout) { return LayoutSpan(layout, LetterWords); }
// Operand word (0 = the first after the opcode) or byte at which letter `what` starts; -1
// when the layout has none.
constexpr int LayoutWordOf(const char* layout, char what) { return LayoutSpan(layout, LetterWords, what); }
constexpr int LayoutByteOf(const char* layout, char what) { return LayoutSpan(layout, LetterBytes, what); }

// Operand word of an instruction's jump, or -1 when it has none.
constexpr int RcodeJumpWord(int op) { return LayoutWordOf(RcodeInfo(op).layout, 'j'); }
// Whole instruction words (opcode included) of an instruction without a counted tail.
constexpr int RcodeFixedWords(int op) { return 1 + LayoutWords(RcodeInfo(op).layout); }
// Operand bytes of a byte-code opcode before any counted data; -1 for an unknown opcode.
constexpr int ByteCodeOperandBytes(int op)
{
    const ByteCodeOpInfo& b = ByteCodeInfo(op);
    return b.op == 0 ? -1 : LayoutBytes(b.layout);
}
