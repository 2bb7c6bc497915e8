/*
 * Translates a row of byte-code instructions into a program of 16-bit words and stores it in a
 * kernel function. Translator walks the row one instruction at a time, appending words and keeping
 * open blocks on a stack until their jump distances are known. CompileKernelFunction clears the
 * table entry, translates, has ValidateRcode check the result and only then stores it. A row with
 * a non-zero raw flag skips translation and validation and is copied as bytes.
 */
#include "engine/bytecode_compiler.h"

#include "core/messages.h"
#include "engine/famvar_access.h"
#include "engine/fixup_stack.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_validator.h"

#include <cstring>

// Indexed by DAC number, then by zero-based pin. EmitDacPinSet takes a zero entry as a mismatch
// and combines any other entry with the flag bit.
const uint8_t DacPinTable[kDacCount][10] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

namespace {

// Operand bytes of each input opcode; -1 = not an opcode. Input 16 adds its data bytes.
constexpr int8_t kOperandBytes[87] = {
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

// Serves for one row only, because Run moves the result out. The row and the tables are borrowed
// and must outlive the object.
class Translator {
public:
    Translator(const uint8_t* row, uint32_t length, const KernelTables& tables)
        : row_(row), length_(length), tables_(tables)
    {
        // Reserving the full limit that Put enforces means the vector does not reallocate while it
        // grows.
        out_.reserve(kCompilerScratchWords);
        out_.push_back(0); // N, filled in at the end
    }

    CompileResult Run();

private:
    // Output
    int Pos() const { return static_cast<int>(out_.size()); }
    // Keeps the low 16 bits of w. The limit includes word 0.
    bool Put(uint32_t w)
    {
        if (out_.size() >= static_cast<size_t>(kCompilerScratchWords))
            return Fail("program longer than 16384 words");
        out_.push_back(static_cast<uint16_t>(w));
        return true;
    }
    bool PutPair(uint8_t b) { return Put(b) && Put(0); }
    // Packs eight bytes into four words, low byte first: 0x34, 0x12 becomes 0x1234.
    bool PutConst8(const uint8_t* b)
    {
        for (int i = 0; i < 8; i += 2)
            if (!Put(b[i] | (b[i + 1] << 8)))
                return false;
        return true;
    }
    // Jumps are relative to the jump word itself. With the word at 10, target 25 stores 15 and
    // target 4 stores 0xFFFA, which is -6.
    void Patch(const FixupEntry& e, int target) { out_[e.address] = static_cast<uint16_t>(target - e.address); }

    // Only the first reason is kept. The false result lets callers fail and return in one
    // expression.
    bool Fail(const char* why)
    {
        if (result_.error.empty()) {
            result_.error = why;
            result_.errorOffset = at_;
        }
        return false;
    }
    bool Push(FixupStack& s, int32_t kind, int address)
    {
        if (!s.Push(FixupEntry{kind, address}))
            return Fail("more than 30 blocks open");
        return true;
    }

    bool Instruction();
    bool EmitCondition(int op, const uint8_t* in, int& jumpWord);
    bool EmitPinList(const uint8_t* in);
    bool EmitPinListPin(const uint8_t* in);
    bool EmitDacPinSet(int op, const uint8_t* in);
    bool MappedPin(uint8_t logical, int& position);
    const PinList* List(uint8_t number); // null (and a failure) outside the table

    bool PopBlockEntry(FixupEntry& e);
    bool CloseWhileLoop();
    bool PatchRepeatLoop(int op, const uint8_t* in);

    const uint8_t* row_;
    uint32_t length_;
    const KernelTables& tables_;
    // Start of the current instruction; it moves on only after that instruction has been
    // translated in full.
    uint32_t at_ = 0;
    std::vector<uint16_t> out_;
    // Holds open blocks and also the BREAK and CONTINUE jumps that wait for their loop to close.
    FixupStack block_;
    // Holds entries only while a block is being closed and is empty again after each successful
    // close.
    FixupStack parked_;
    CompileResult result_;
};

CompileResult Translator::Run()
{
    while (at_ < length_) {
        if (!Instruction())
            return std::move(result_);
    }
    // This also catches a BREAK or CONTINUE outside a loop, since its entry is never taken off.
    if (!block_.Empty()) {
        Fail("block left open at the end of the row");
        return std::move(result_);
    }
    // Word 0 counts the words after it, so an empty row gives the single word 0.
    out_[0] = static_cast<uint16_t>(out_.size() - 1);
    result_.ok = 1;
    result_.program = std::move(out_);
    return std::move(result_);
}

bool Translator::Instruction()
{
    const int op = row_[at_];
    if (op >= static_cast<int>(sizeof kOperandBytes) || kOperandBytes[op] < 0) {
        result_.unknownOpcode = op;
        return Fail("unknown opcode");
    }
    uint32_t size = 1 + kOperandBytes[op];
    // Input 16 carries its own data count in the third operand byte. If the row ends before that
    // byte, the fixed size of 4 already fails the next check.
    if (op == 16 && at_ + 3 < length_)
        size += row_[at_ + 3];
    // at_ is below length_ here, so the subtraction cannot wrap, as adding size to at_ could.
    if (size > length_ - at_)
        return Fail("operands run past the end of the row");
    const uint8_t* in = row_ + at_; // in[1] is the first operand byte
    const uint32_t start = at_;
    bool ok = true;
    int jump = 0;
    FixupEntry e;

    switch (op) {
    case 1: case 2:
        // The condition's jump word stays 0 until ELSE or END-IF supplies the target.
        ok = EmitCondition(op, in, jump) && Push(block_, FixupIf, jump);
        break;
    case 3: // ELSE
        ok = PopBlockEntry(e);
        if (ok && e.kind != FixupIf)
            ok = Fail("ELSE without its IF");
        // The IF part must end by jumping over the ELSE part, and a false IF must land just behind
        // that jump. With the IF jump word at 10 and this jump in words 20 and 21, word 10
        // receives 22 - 10 = 12.
        if (ok && (ok = Put(3) && Put(0))) {
            const int g = Pos() - 1;
            ok = Push(block_, FixupElse, g);
            if (ok)
                Patch(e, g + 1);
        }
        break;
    case 4: // END-IF
        ok = PopBlockEntry(e);
        if (ok && e.kind != FixupIf && e.kind != FixupElse)
            ok = Fail("END-IF without its IF");
        // END-IF emits no words; the open jump goes to whatever is emitted next.
        if (ok)
            Patch(e, Pos());
        break;
    case 5: case 6:
        // WHILE uses the same condition words as IF. The kind records which form was used, because
        // CloseWhileLoop needs its length to find the loop's start.
        ok = EmitCondition(op == 5 ? 1 : 2, in, jump)
             && Push(block_, op == 5 ? FixupWhileVars : FixupWhileConst, jump);
        break;
    case 7:
        ok = CloseWhileLoop();
        break;
    case 8:
        // REPEAT emits nothing and only records where the body begins.
        ok = Push(block_, FixupRepeat, Pos());
        break;
    case 9: case 10:
        ok = PatchRepeatLoop(op, in);
        break;
    case 11: case 12:
        // An unconditional jump with an open distance. Pos() is evaluated after both Puts, so
        // Pos() - 1 is the distance word.
        ok = Put(3) && Put(0) && Push(block_, op == 11 ? FixupBreak : FixupContinue, Pos() - 1);
        break;
    case 13:
        ok = Put(4);
        break;
    case 14:
        ok = Put(5) && Put(in[1]);
        break;
    case 15:
        ok = Put(6) && Put(in[1]) && Put(in[2]) && Put(in[3]) && Put(in[4]);
        break;
    case 16: {
        const int n = in[3];
        ok = Put(7) && Put(in[1]) && Put(in[2]) && Put(n);
        // Data bytes go two to a word, low byte first, and an odd last byte gets a zero high half:
        // A1 B2 C3 becomes 0xB2A1, 0x00C3. The count word still gives bytes, not words.
        for (int i = 0; ok && i < n; i += 2)
            ok = Put(in[4 + i] | (i + 1 < n ? in[5 + i] << 8 : 0));
        break;
    }
    case 17: case 18: case 19: case 20:
        // Inputs 17 to 20 become output codes 8 to 11 with the same five operands. Later cases
        // shift a run of opcodes in the same way.
        ok = Put(op - 9);
        for (int i = 1; ok && i <= 5; ++i)
            ok = Put(in[i]);
        break;
    case 21:
        ok = Put(12) && Put(in[1]) && Put(in[2]) && Put(in[3]) && Put(in[4]);
        break;
    case 22:
        ok = Put(13) && Put(in[1]) && Put(in[2]) && PutConst8(in + 3) && Put(in[11]);
        break;
    case 23:
        ok = Put(14) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 24:
        ok = Put(15) && Put(in[1]) && Put(in[2]) && PutConst8(in + 3);
        break;
    case 25: case 26:
        ok = Put(op - 9) && Put(in[1]);
        break;
    case 27:
        ok = Put(18) && Put(in[1]) && Put(in[2]) && Put(in[3] | in[4] << 8) && Put(in[5] | in[6] << 8)
             && Put(in[7]);
        break;
    case 28: case 29:
        // A last operand of 1 selects a shorter output code that leaves it out: input 28 gives
        // code 19 with three operands, otherwise code 20 with four.
        if (in[4] == 1)
            ok = Put(op == 28 ? 19 : 21) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        else
            ok = Put(op == 28 ? 20 : 22) && Put(in[1]) && Put(in[2]) && Put(in[3]) && Put(in[4]);
        break;
    case 30:
        // The same choice on the fifth operand: code 23 carries four operands, code 24 all five.
        ok = Put(in[5] == 1 ? 23 : 24);
        for (int i = 1; ok && i <= (in[5] == 1 ? 4 : 5); ++i)
            ok = Put(in[i]);
        break;
    case 31: case 32: case 33:
        ok = Put(op - 6);
        for (int i = 1; ok && i <= 5; ++i)
            ok = Put(in[i]);
        break;
    case 34:
        ok = Put(28) && Put(in[1]) && Put(in[2]);
        break;
    case 35: case 36:
        ok = Put(op - 6) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 37: case 38:
        ok = Put(op - 6) && Put(in[1]);
        break;
    case 39:
        ok = Put(33) && Put(in[1]) && Put(in[2]);
        break;
    case 40: case 41: case 42: case 43:
        ok = Put(op - 6) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 44: case 45:
        ok = Put(op - 6) && Put(in[1]);
        break;
    case 46: case 48:
        ok = Put(op == 46 ? 40 : 42) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 47: case 49:
        ok = Put(op == 47 ? 41 : 43) && PutConst8(in + 1) && Put(in[9]) && Put(in[10]);
        break;
    case 50: {
        int p = 0;
        // The mapped position sits above two low bits taken from the operand: position 5 with
        // operand 2 gives 5 * 4 + 2 = 22.
        ok = MappedPin(in[2], p) && Put(72) && Put((p * 4) | (in[1] & 3));
        break;
    }
    case 51:
        ok = EmitPinList(in);
        break;
    case 52:
        ok = EmitPinListPin(in);
        break;
    case 53:
        ok = Put(46) && Put(in[1] | 0x80) && Put(in[2]) && Put(in[3]);
        break;
    case 54:
        ok = Put(47) && Put(in[1] | 0x80) && Put(in[2]) && Put(in[3]) && Put(in[4]);
        break;
    case 55:
        ok = Put(44) && Put(in[1]) && Put(in[2]);
        break;
    case 56: case 57: case 58:
        // One byte is split over three words: 0x35 gives 0x20, 0x10 and 5. The two flags keep
        // their bit values and are not reduced to 1.
        ok = Put(op - 8) && Put(in[1] & 0x20) && Put(in[1] & 0x10) && Put(in[1] & 0x0F);
        break;
    case 59: case 60: case 62: case 63: case 65:
        ok = Put(51) && Put(in[1]);
        break;
    case 61: case 64:
        ok = EmitDacPinSet(op, in);
        break;
    case 66:
        ok = Put(54) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 67: case 68:
        ok = Put(op - 12) && Put(in[1]) && Put(in[2]);
        break;
    case 69: case 70: case 71: case 72:
        ok = Put(op - 12) && Put(in[1]);
        break;
    case 73:
        ok = Put(61) && Put(in[1]) && Put(in[2]) && Put(in[3]);
        break;
    case 74: case 75: case 76: case 77:
        ok = Put(op - 12) && Put(in[1]) && Put(in[2]);
        break;
    case 78:
        ok = Put(66) && Put(in[1]) && Put(in[2]) && Put(in[3]) && Put(in[4]);
        break;
    case 79: case 80: {
        int p = 0;
        // Emits two instructions. Code 59 first carries 0x10 for positions from 64 up, else 0;
        // code 59 or 60 then carries the position times 4.
        ok = MappedPin(in[1], p) && Put(59) && Put(p >= 64 ? 0x10 : 0) && Put(op == 79 ? 59 : 60)
             && Put(p * 4);
        break;
    }
    case 81: case 82:
        ok = Put(op - 14) && Put(in[1]);
        break;
    case 83:
        ok = Put(69) && Put(in[1] | in[2] << 8) && Put(in[3] | in[4] << 8);
        break;
    case 84: case 85:
        ok = Put(op - 14) && Put(in[1]);
        break;
    case 86: {
        int p = 0;
        ok = MappedPin(in[1], p) && Put(73) && Put(p * 4);
        break;
    }
    default:
        ok = Fail("unknown opcode");
        break;
    }
    if (!ok) {
        result_.errorOffset = start;
        return false;
    }
    at_ = start + size;
    return true;
}

// RCODE 1 (two variables) or 2 (variable and 8-byte constant); jumpWord := its jump word.
bool Translator::EmitCondition(int op, const uint8_t* in, int& jumpWord)
{
    // The variable form takes 7 words and the constant form 9, each ending in the jump word.
    // CloseWhileLoop and PatchRepeatLoop have these lengths built in, so a change here must be
    // made there too.
    bool ok = op == 1 ? Put(1) && PutPair(in[1]) && Put(in[2]) && PutPair(in[3])
                      : Put(2) && PutPair(in[1]) && Put(in[2]) && PutConst8(in + 3);
    ok = ok && Put(0);
    jumpWord = Pos() - 1;
    return ok;
}

bool Translator::MappedPin(uint8_t logical, int& position)
{
    // The logical number comes straight from the row and must be checked before it indexes the
    // map.
    if (logical >= PinMapSize(tables_))
        return Fail("logical pin outside the pin map");
    position = tables_.pinMap[logical];
    return true;
}

const PinList* Translator::List(uint8_t number)
{
    if (number >= PinListCount(tables_)) {
        Fail("pin list outside the table");
        return nullptr;
    }
    return &tables_.pinLists[number];
}

bool Translator::EmitPinList(const uint8_t* in)
{
    const PinList* list = List(in[2]);
    if (list == nullptr)
        return false;
    const uint8_t m = in[1];
    bool ok = Put(45) && Put(m & 0x0F) && Put(PinListPinCount(*list));
    // Each pin takes two words. For pin 70 and m = 0x21 they are 0x10 and 70 * 4 + 2 = 282. Pins
    // start at bytes[1].
    for (int i = 0; ok && i < PinListPinCount(*list); ++i) {
        const int p = list->bytes[1 + i];
        ok = Put(p >= 64 ? 0x10 : 0) && Put((p * 4) | ((m >> 4) & 3));
    }
    return ok;
}

bool Translator::EmitPinListPin(const uint8_t* in)
{
    const PinList* list = List(in[2]);
    if (list == nullptr)
        return false;
    const uint8_t m = in[1];
    const int i = in[3];
    if (i >= PinListPinCount(*list))
        return true; // nothing emitted, nothing said
    const int p = list->bytes[1 + i];
    // Unlike EmitPinList, the 0x10 for pins from 64 up shares a word with the low four bits of m:
    // pin 70 and m = 0x21 give 0x11, then 282.
    return Put(44) && Put((m & 0x0F) | (p >= 64 ? 0x10 : 0)) && Put(((m >> 4) & 3) | (p * 4));
}

bool Translator::EmitDacPinSet(int op, const uint8_t* in)
{
    const PinList* found = List(in[1]);
    if (found == nullptr)
        return false;
    const PinList& list = *found;
    int dac = in[2];
    // Input 61 names a family variable whose range mode supplies the DAC number; input 64 gives
    // the number directly.
    if (op == 61) {
        if (in[2] >= FamVarCount(tables_) || tables_.familyVariables[in[2]] == nullptr)
            return Fail("DAC family variable missing");
        dac = FamVarRangeMode(*tables_.familyVariables[in[2]]);
    }
    if (dac < 0 || dac >= kDacCount)
        return Fail("DAC number above 3");
    const uint8_t m = in[3];
    const int flag = (m >> 4) & 1;
    uint8_t codes[kMaxPinListPins] = {};
    bool failed = false;
    for (int i = 0; i < PinListPinCount(list); ++i) {
        const int p = list.bytes[1 + i];
        if (p >= 10)
            return Fail("DAC pin outside the socket");
        const uint8_t code = DacPinTable[dac][p];
        if (code == 0) {
            // The loop carries on after a mismatch so that each unsuitable pin is logged. Messages
            // number pins from 1.
            LogMessage(1, "Pin (%d)d DAC (%d)d unmatch !", p + 1, dac);
            failed = true;
        } else {
            LogMessage(1, "Pin (%d)d DAC (%d)d PinDAC (%x)h !", p + 1, dac, code);
            codes[i] = static_cast<uint8_t>(code | flag);
        }
    }
    // A mismatch warns the user and emits nothing for this instruction, yet translation of the row
    // goes on.
    if (failed) {
        ShowWarning("Illegal DAC pin found !");
        return true;
    }
    // DAC 3 gets a counted list with one code per pin; the others get a fixed 16-word bit mask.
    if (dac == 3) {
        bool ok = Put(53) && Put(m & 0x0F) && Put(PinListPinCount(list));
        for (int i = 0; ok && i < PinListPinCount(list); ++i)
            ok = Put(codes[i]);
        return ok;
    }
    uint8_t mask[16] = {};
    for (int i = 0; i < PinListPinCount(list); ++i) {
        const uint8_t v = codes[i];
        // The high four bits of a code choose the mask byte and bits 1 to 3 the bit in it: 0xA6
        // sets bit 3 of mask[10]. Bit 0 is left out, and the flag follows once as the last word.
        mask[v >> 4] |= static_cast<uint8_t>(1u << ((v >> 1) & 7));
    }
    bool ok = Put(52);
    for (int i = 0; ok && i < 16; ++i)
        ok = Put(mask[i]);
    return ok && Put(flag);
}

// Pops to the innermost entry that is neither BREAK nor CONTINUE; those met on the way go
// back onto the block stack in their former order.
bool Translator::PopBlockEntry(FixupEntry& e)
{
    bool found = false;
    while (block_.Pop(e)) {
        if (e.kind != FixupBreak && e.kind != FixupContinue) {
            found = true;
            break;
        }
        parked_.Push(e); // cannot overflow: both stacks hold at most 30 together
    }
    // Popping from one stack to the other and back reverses the entries twice, which restores
    // their order.
    FixupEntry back;
    while (parked_.Pop(back))
        block_.Push(back);
    return found || Fail("block closer without its opener");
}

bool Translator::CloseWhileLoop()
{
    FixupEntry e;
    bool found = false;
    while (block_.Pop(e)) {
        if (e.kind == FixupWhileVars || e.kind == FixupWhileConst) {
            found = true;
            break;
        }
        // CONTINUE must wait until the WHILE entry tells where the condition starts. BREAK can be
        // patched at once, because the loop ends right after the two-word closing jump.
        if (e.kind == FixupContinue)
            parked_.Push(e);
        else if (e.kind == FixupBreak)
            Patch(e, Pos() + 2);
        else
            return Fail("END-WHILE closes another block");
    }
    if (!found)
        return Fail("END-WHILE without its WHILE");
    // Steps back from the jump word to the first word of the condition. A two-variable condition
    // at word 1 has its jump word at 7, and 7 - 6 = 1.
    const int condition = e.address - (e.kind == FixupWhileVars ? 6 : 8);
    FixupEntry c;
    while (parked_.Pop(c))
        Patch(c, condition);
    if (!(Put(3) && Put(0)))
        return false;
    // Patch uses only the address, so the kind given here has no effect. With the closing jump in
    // words 20 and 21 and the condition at 1, word 21 receives 1 - 21 = -20.
    Patch(FixupEntry{FixupBreak, Pos() - 1}, condition);
    // The loop's exit can be set only now that the closing jump is in place: word 7 would receive
    // 22 - 7 = 15.
    Patch(e, Pos());
    return true;
}

bool Translator::PatchRepeatLoop(int op, const uint8_t* in)
{
    FixupEntry e;
    bool found = false;
    while (block_.Pop(e)) {
        if (e.kind == FixupRepeat) {
            found = true;
            break;
        }
        if (e.kind != FixupBreak && e.kind != FixupContinue)
            return Fail("UNTIL closes another block");
        parked_.Push(e);
    }
    if (!found)
        return Fail("UNTIL without its REPEAT");
    const int test = Pos();
    // The condition is not emitted yet, so its length gives the word behind it. With a
    // two-variable test at 30, CONTINUE goes to 30 and BREAK to 37.
    const int after = test + (op == 9 ? 7 : 9);
    FixupEntry p;
    while (parked_.Pop(p))
        Patch(p, p.kind == FixupBreak ? after : test);
    int jump = 0;
    if (!EmitCondition(op == 9 ? 1 : 2, in, jump))
        return false;
    // The jump word that leads past an IF body leads back to the start of the REPEAT body here.
    // With the body at 5 and the jump word at 36 it receives -31.
    Patch(FixupEntry{FixupIf, jump}, e.address);
    return true;
}

} // namespace

CompileResult TranslateByteCode(const uint8_t* row, uint32_t length, const KernelTables& tables)
{
    // Gives a null row a valid address; with length 0 the byte is never read.
    static const uint8_t empty = 0;
    return Translator(row != nullptr ? row : &empty, row != nullptr ? length : 0, tables).Run();
}

int CompileKernelFunction(KernelTables& tables, int16_t number, const uint8_t* row, uint32_t length,
                          int32_t rawFlag)
{
    KernelFunction* f = KernelFunctionAt(tables, number);
    if (f == nullptr) {
        LogMessage(4, "Kernel function %d refused: number outside the function table", number);
        return 0;
    }
    *f = KernelFunction{};
    // The entry has already been reset, so any refusal from here on leaves an empty function, not
    // the previous program.
    if (rawFlag != 0) {
        if (row == nullptr)
            length = 0;
        // Enough words for the bytes and two end bytes at odd lengths too: length 5 gives 4 words,
        // or 8 bytes, for the 7 needed.
        f->program.assign(length / 2 + 2, 0);
        auto* bytes = reinterpret_cast<uint8_t*>(f->program.data());
        if (length > 0)
            std::memcpy(bytes, row, length);
        bytes[length] = 0xFF;
        bytes[length + 1] = 0xFF;
        f->rawFlag = rawFlag;
        // For a raw row the length is in bytes and includes the first 0xFF; for a translated
        // program it is in words, including word 0.
        f->length = static_cast<int16_t>(length + 1);
        return 1;
    }
    CompileResult r = TranslateByteCode(row, length, tables);
    if (!r.ok) {
        // An unknown opcode is shown to the user with its number, while other failures go to the
        // log with their byte offset.
        if (r.unknownOpcode >= 0)
            AskUser(AskIconWarning, "Unknow command reached ! (%d)", r.unknownOpcode);
        else
            LogMessage(4, "Kernel function %d refused: %s at byte %u", number, r.error.c_str(), r.errorOffset);
        return 0;
    }
    std::string why;
    if (!ValidateRcode(r.program.data(), r.program.size(), tables, why)) {
        LogMessage(4, "Kernel function %d refused: %s", number, why.c_str());
        return 0;
    }
    // The size must be taken before the next line moves the program away.
    f->length = static_cast<int16_t>(r.program.size());
    f->program = std::move(r.program);
    return 1;
}

int CompileKernelFunction(int16_t number, const uint8_t* row, uint32_t length, int32_t rawFlag)
{
    // This overload works on the current kernel tables and refuses when there are none.
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(4, "Kernel function %d refused: no kernel tables", number);
        return 0;
    }
    return CompileKernelFunction(*t, number, row, length, rawFlag);
}
