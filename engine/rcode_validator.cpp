#include "engine/rcode_validator.h"

#include "engine/device_notes.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_ops.h"

#include <cstdio>
#include <vector>

namespace {

// Keeps the program pointer and references to the tables and the reason string, so these must
// outlive it. One object serves the whole walk, with pc_ naming the instruction under test.
class Checker {
public:
    Checker(const uint16_t* p, const KernelTables& t, std::string& why) : p_(p), t_(t), why_(why) {}

    bool Instruction(uint32_t pc);

private:
    // Operand i counts from 0 after the opcode word; B takes its low byte and ignores the high
    // one.
    uint16_t W(int i) const { return p_[pc_ + 1 + i]; }
    uint8_t B(int i) const { return static_cast<uint8_t>(W(i)); }
    // Returns false so that a test can be written as `condition || Fail(...)`. Chained with &&,
    // the tests stop at the first failure, and its message isn't overwritten.
    bool Fail(const char* what)
    {
        char line[128];
        std::snprintf(line, sizeof line, "%s in %s at word %u", what, RcodeName(p_[pc_]), pc_);
        why_ = line;
        return false;
    }
    bool Var(int i) { return W(i) < BufVarCount(t_) || Fail("variable outside the table"); }
    bool Vars(std::initializer_list<int> ops)
    {
        for (int i : ops)
            if (!Var(i))
                return false;
        return true;
    }
    bool Slot(int i) { return W(i) < FamVarCount(t_) || Fail("family-variable slot outside the table"); }
    // Offset and count come from 16-bit words, so their sum can't overflow an int. An end equal to
    // the limit passes: with limit 256, offset 250 takes count 6 but not 7. A count of 0 passes
    // even at the limit.
    bool Range(int offset, int count, int limit, const char* what)
    {
        return (offset >= 0 && count >= 0 && offset + count <= limit) || Fail(what);
    }
    bool Bytes(int offset, int count) { return Range(offset, count, kBufferVariableBytes, "bytes beyond 32"); }

    const uint16_t* p_;
    const KernelTables& t_;
    std::string& why_;
    uint32_t pc_ = 0;
};

bool Checker::Instruction(uint32_t pc)
{
    pc_ = pc;
    const int op = p_[pc];
    switch (op) {
    case RCODE_If: {
        const uint32_t a = W(0) | uint32_t(W(1)) << 16, b = W(3) | uint32_t(W(4)) << 16;
        return (a < uint32_t(BufVarCount(t_)) && b < uint32_t(BufVarCount(t_))) || Fail("variable outside the table");
    }
    case RCODE_IfConst: {
        const uint32_t a = W(0) | uint32_t(W(1)) << 16;
        return a < uint32_t(BufVarCount(t_)) || Fail("variable outside the table");
    }
    case RCODE_Call: return W(0) < FunctionCount(t_) || Fail("function outside the table");
    case RCODE_GetVar: return Var(0) && Slot(3) && Bytes(B(1), B(2)) && (B(2) <= 4 || Fail("count above 4"));
    case RCODE_SetBufByte: return Var(0) && Bytes(B(1), B(2));
    case RCODE_MoveBufByteVar3: return Vars({0, 1, 2, 3, 4});
    case RCODE_MoveBufByteT: return Vars({0, 1, 2}) && Bytes(B(3), B(4));
    case RCODE_MoveBufByteS: return Vars({0, 2, 3}) && Bytes(B(1), B(4));
    case RCODE_MoveBufByteFix: return Vars({0, 2}) && Bytes(B(1), B(4)) && Bytes(B(3), B(4));
    case RCODE_LogicBuf: return Vars({1, 2}) && Bytes(0, B(3));
    case RCODE_LogicBufFix: return Var(1) && Range(0, B(6), 8, "count above 8");
    case RCODE_Arith:
    case RCODE_ArithFix: return Vars({1}) && (op == RCODE_ArithFix || Var(2));
    case RCODE_Inc:
    case RCODE_Dec:
    case RCODE_SetBufBitFix1:
    case RCODE_SetBufBitFix:
    case RCODE_Reverse: return Var(0);
    case RCODE_SetBufBit1:
    case RCODE_SetBufBit: return Vars({0, 1});
    case RCODE_InitBufBit: return Var(0) && Range(0, B(4), 32, "bit count above 32");
    case RCODE_MoveBufBit1: return Vars({0, 2});
    case RCODE_MoveBufBitFix: return Vars({0, 2}) && Range(B(3), W(4), 256, "bits beyond 256");
    case RCODE_MoveBufBitVar3: return Vars({0, 1, 2, 3, 4});
    case RCODE_MoveBufBitT: return Vars({0, 1, 2, 4});
    case RCODE_MoveBufBitS: return Vars({0, 2, 3, 4});
    case RCODE_ShowBuf: return (B(0) < BufVarCount(t_) || Fail("variable outside the table")) && Bytes(B(2), B(1));
    case RCODE_ShowBufV: return (B(0) < BufVarCount(t_) || Fail("variable outside the table")) && Var(2);
    case RCODE_PrintMessage: return W(0) < kDeviceNoteCount || Fail("note index above 193");
    case RCODE_GetConfig:
    case RCODE_SetConfig:
        return Var(2) && (W(0) > 2 || Range(static_cast<int16_t>(W(1)), 1, 32, "configuration index above 31"));
    case RCODE_GetConfigV:
    case RCODE_SetConfigV: return Vars({1, 2});
    case RCODE_ReadBufferV:
    case RCODE_WriteBufferV: return Vars({0, 1}) && Bytes(0, static_cast<int16_t>(W(2)));
    case RCODE_ReadBuffer:
    case RCODE_WriteBuffer: return Var(4) && Bytes(0, static_cast<int16_t>(W(5)));
    case RCODE_RampVcc: return Slot(0) && Slot(1) && Slot(2);
    case RCODE_PowerUp:
    case RCODE_PowerDown: return Slot(0) && Slot(1);
    case RCODE_SendByteRead: return Var(2) && Bytes(0, W(1));
    case RCODE_QueueBufByte:
    case RCODE_SendBufByte:
    case RCODE_QueueBufByte2:
    case RCODE_SendBufByte2: return Var(0) && Bytes(B(1), 1);
    case RCODE_SendBufByteRead: return Vars({0, 3}) && Bytes(B(1), 1) && Bytes(0, W(2));
    case RCODE_DelayV: return Slot(0);
    default: return true;
    }
}

} // namespace

int ValidateRcode(const uint16_t* program, size_t words, const KernelTables& tables, std::string& why)
{
    if (program == nullptr || words == 0) {
        why = "empty program";
        return 0;
    }
    const uint32_t n = program[0];
    if (n + 1 != words) {
        why = "length word does not match the program";
        return 0;
    }
    const uint32_t end = n + 1;
    std::vector<uint8_t> starts(end + 1, 0);
    std::vector<uint32_t> jumps;
    Checker check(program, tables, why);
    for (uint32_t pc = 1; pc < end;) {
        const int op = program[pc];
        if (op < kRcodeFirstOp || op > kRcodeLastOp) {
            // The run stops here with its own message; what follows is never reached in
            // sequence and is no instruction a jump may land on.
            starts[pc] = 1;
            break;
        }
        const int size = RcodeInstructionWords(program, pc, end);
        if (size == 0 || pc + size > end) {
            char line[96];
            std::snprintf(line, sizeof line, "instruction cut off at word %u", pc);
            why = line;
            return 0;
        }
        if (!check.Instruction(pc))
            return 0;
        starts[pc] = 1;
        if (RcodeJumpWord(op) >= 0)
            jumps.push_back(pc);
        pc += size;
    }
    starts[end] = 1;
    for (uint32_t pc : jumps) {
        const uint32_t word = pc + 1 + RcodeJumpWord(program[pc]);
        const int64_t target = int64_t(word) + static_cast<int16_t>(program[word]);
        if (target < 1 || target > int64_t(end) || !starts[target]) {
            char line[96];
            std::snprintf(line, sizeof line, "jump from word %u lands outside an instruction", pc);
            why = line;
            return 0;
        }
    }
    return 1;
}
