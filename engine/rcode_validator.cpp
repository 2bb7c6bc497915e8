/*
 * Walks a program once from word 1, measuring each instruction with RcodeInstructionWords and
 * passing it to a checker that compares its operands with the table sizes. The walk marks where
 * instructions start and collects the jumps, whose targets are tested afterwards, since a forward
 * target isn't marked yet when its jump is met. The size test must come before the operand test,
 * because the checker reads operand words without looking at the program's end. The first failure
 * stops the work and leaves its reason in the caller's string.
 */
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
    case 1: {
        // Indices here are 32 bits wide, low word first: words 5 and 1 make 65541. Both halves
        // count, so a nonzero high word can't slip by as a small index.
        const uint32_t a = W(0) | uint32_t(W(1)) << 16, b = W(3) | uint32_t(W(4)) << 16;
        return (a < uint32_t(BufVarCount(t_)) && b < uint32_t(BufVarCount(t_))) || Fail("variable outside the table");
    }
    case 2: {
        const uint32_t a = W(0) | uint32_t(W(1)) << 16;
        return a < uint32_t(BufVarCount(t_)) || Fail("variable outside the table");
    }
    case 5:
        return W(0) < FunctionCount(t_) || Fail("function outside the table");
    case 6:
        return Var(0) && Slot(3) && Bytes(B(1), B(2)) && (B(2) <= 4 || Fail("count above 4"));
    case 7:
        return Var(0) && Bytes(B(1), B(2));
    case 8:
        return Vars({0, 1, 2, 3, 4});
    case 9:
        return Vars({0, 1, 2}) && Bytes(B(3), B(4));
    case 10:
        return Vars({0, 2, 3}) && Bytes(B(1), B(4));
    case 11:
        return Vars({0, 2}) && Bytes(B(1), B(4)) && Bytes(B(3), B(4));
    case 12:
        return Vars({1, 2}) && Bytes(0, B(3));
    case 13:
        return Var(1) && Range(0, B(6), 8, "count above 8");
    case 14: case 15:
        // Operand 2 is a variable index for opcode 14 only; opcode 15 shares the row without that
        // test.
        return Vars({1}) && (op == 15 || Var(2));
    case 16: case 17: case 21: case 22: case 28:
        return Var(0);
    case 19: case 20:
        return Vars({0, 1});
    case 18:
        return Var(0) && Range(0, B(4), 32, "bit count above 32");
    case 23:
        return Vars({0, 2});
    case 24:
        return Vars({0, 2}) && Range(B(3), W(4), 256, "bits beyond 256");
    case 25:
        return Vars({0, 1, 2, 3, 4});
    case 26:
        return Vars({0, 1, 2, 4});
    case 27:
        return Vars({0, 2, 3, 4});
    case 29:
        return (B(0) < BufVarCount(t_) || Fail("variable outside the table")) && Bytes(B(2), B(1));
    case 30:
        return (B(0) < BufVarCount(t_) || Fail("variable outside the table")) && Var(2);
    case 33:
        return W(0) < kDeviceNoteCount || Fail("note index above 193");
    case 34: case 36:
        // The index is tested only when operand 0 is 0, 1 or 2. It is read as signed, so 0xFFFF
        // becomes -1 and fails, while 31 is the last one accepted.
        return Var(2) && (W(0) > 2 || Range(static_cast<int16_t>(W(1)), 1, 32, "configuration index above 31"));
    case 35: case 37:
        return Vars({1, 2});
    case 40: case 42:
        // The count is signed too, and a negative one is refused rather than taken as a large
        // length.
        return Vars({0, 1}) && Bytes(0, static_cast<int16_t>(W(2)));
    case 41: case 43:
        return Var(4) && Bytes(0, static_cast<int16_t>(W(5)));
    case 54:
        return Slot(0) && Slot(1) && Slot(2);
    case 55: case 56:
        return Slot(0) && Slot(1);
    case 61:
        return Var(2) && Bytes(0, W(1));
    case 62: case 63: case 64: case 65:
        return Var(0) && Bytes(B(1), 1);
    case 66:
        return Vars({0, 3}) && Bytes(B(1), 1) && Bytes(0, W(2));
    case 68:
        return Slot(0);
    default:
        // Opcodes without a case pass here, among them the plain jump 3, whose target
        // ValidateRcode tests later.
        return true;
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
    // One extra element, because the end itself is a permitted jump target.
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
        // Size 0 means the count operand lies past the end, since unknown opcodes have already
        // left the loop.
        if (size == 0 || pc + size > end) {
            char line[96];
            std::snprintf(line, sizeof line, "instruction cut off at word %u", pc);
            why = line;
            return 0;
        }
        if (!check.Instruction(pc))
            return 0;
        starts[pc] = 1;
        if (op == 1 || op == 2 || op == 3)
            jumps.push_back(pc);
        pc += size;
    }
    starts[end] = 1;
    for (uint32_t pc : jumps) {
        const int op = program[pc];
        const uint32_t word = pc + (op == 1 ? 6 : op == 2 ? 8 : 1);
        // The displacement sits in the jump's last word and counts from that word. For a jump 3 at
        // word 10 it is in word 11: 1 leads to word 12, the next instruction, -5 to word 6, and 0
        // to the operand itself, which is no start and is refused. The signed 64-bit sum keeps a
        // target before word 0 negative instead of wrapping.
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
