#include "engine/bytecode_compiler.h"

#include "core/messages.h"
#include "devlib/kernel_opcodes.h"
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
    bool EmitOperands(const char* layout, const uint8_t* in);
    bool EmitAs(int rcode, const uint8_t* in) { return Put(rcode) && EmitOperands(RcodeInfo(rcode).layout, in + 1); }
    bool EmitCondition(int rcode, const uint8_t* in, int& jumpWord);
    bool EmitPinList(const uint8_t* in);
    bool EmitPinListPin(const uint8_t* in);
    bool EmitDacPinSet(int op, const uint8_t* in);
    bool MappedPin(uint8_t logical, int& position);
    const PinList* List(uint8_t number); // null (and a failure) outside the table

    bool PopBlockEntry(FixupEntry& e);
    bool CloseWhileLoop();
    bool PatchRepeatLoop(int rcode, const uint8_t* in);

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
    const ByteCodeOpInfo& info = ByteCodeInfo(op);
    if (info.op == 0) {
        result_.unknownOpcode = op;
        return Fail("unknown opcode");
    }
    uint32_t size = 1 + LayoutBytes(info.layout);
    const int data = LayoutByteOf(info.layout, 'n');
    if (data >= 0 && at_ + 1 + data < length_)
        size += row_[at_ + 1 + data];
    if (size > length_ - at_)
        return Fail("operands run past the end of the row");
    const uint8_t* in = row_ + at_; // in[1] is the first operand byte
    const uint32_t start = at_;
    bool ok = true;
    int jump = 0;
    FixupEntry e;

    switch (op) {
    case BC_If:
    case BC_IfConst: ok = EmitCondition(info.rcode, in, jump) && Push(block_, FixupIf, jump); break;
    case BC_Else:
        ok = PopBlockEntry(e);
        if (ok && e.kind != FixupIf)
            ok = Fail("ELSE without its IF");
        if (ok && (ok = Put(RCODE_Goto) && Put(0))) {
            const int g = Pos() - 1;
            ok = Push(block_, FixupElse, g);
            if (ok)
                Patch(e, g + 1);
        }
        break;
    case BC_EndIf:
        ok = PopBlockEntry(e);
        if (ok && e.kind != FixupIf && e.kind != FixupElse)
            ok = Fail("END-IF without its IF");
        if (ok)
            Patch(e, Pos());
        break;
    case BC_While:
    case BC_WhileConst:
        ok = EmitCondition(info.rcode, in, jump)
             && Push(block_, op == BC_While ? FixupWhileVars : FixupWhileConst, jump);
        break;
    case BC_EndWhile: ok = CloseWhileLoop(); break;
    case BC_Repeat: ok = Push(block_, FixupRepeat, Pos()); break;
    case BC_Until:
    case BC_UntilConst: ok = PatchRepeatLoop(info.rcode, in); break;
    case BC_Break:
    case BC_Continue:
        ok = Put(RCODE_Goto) && Put(0) && Push(block_, op == BC_Break ? FixupBreak : FixupContinue, Pos() - 1);
        break;
    case BC_SetBufBit:
    case BC_SetBufBitFix: { // a count of 1 has an instruction of its own
        const RcodeOp one = op == BC_SetBufBit ? RCODE_SetBufBit1 : RCODE_SetBufBitFix1;
        ok = EmitAs(in[4] == 1 ? one : info.rcode, in);
        break;
    }
    case BC_MoveBufBit: ok = EmitAs(in[5] == 1 ? RCODE_MoveBufBit1 : info.rcode, in); break;
    case BC_SetPinMode: {
        int p = 0;
        ok = MappedPin(in[2], p) && Put(info.rcode) && Put((p * 4) | (in[1] & 3));
        break;
    }
    case BC_PinSelectList: ok = EmitPinList(in); break;
    case BC_PinSelectListPin: ok = EmitPinListPin(in); break;
    case BC_PinSelect3:
    case BC_PinSelect4:
        ok = Put(info.rcode) && Put(in[1] | 0x80);
        for (int i = 2; ok && i <= LayoutBytes(info.layout); ++i)
            ok = Put(in[i]);
        break;
    case BC_Reserved48:
    case BC_Reserved49:
    case BC_ResetController: ok = Put(info.rcode) && Put(in[1] & 0x20) && Put(in[1] & 0x10) && Put(in[1] & 0x0F); break;
    case BC_SetDacPinsFvar:
    case BC_SetDacPins: ok = EmitDacPinSet(op, in); break;
    case BC_QueuePinByte:
    case BC_SendPinByte: {
        int p = 0;
        ok = MappedPin(in[1], p) && Put(RCODE_QueueByte2) && Put(p >= 64 ? 0x10 : 0) && Put(info.rcode) && Put(p * 4);
        break;
    }
    case BC_SetChipSelect: {
        int p = 0;
        ok = MappedPin(in[1], p) && Put(info.rcode) && Put(p * 4);
        break;
    }
    default: // operand for operand
        ok = EmitAs(info.rcode, in);
        break;
    }
    if (!ok) {
        result_.errorOffset = start;
        return false;
    }
    at_ = start + size;
    return true;
}

// The operands of one instruction as `layout` lays them out; `in` is the first operand byte.
bool Translator::EmitOperands(const char* layout, const uint8_t* in)
{
    bool ok = true;
    for (const char* c = layout; ok && *c; ++c) {
        switch (*c) {
        case 'p': ok = PutPair(*in++); break;
        case 'w':
            ok = Put(in[0] | in[1] << 8);
            in += 2;
            break;
        case 'q':
            ok = PutConst8(in);
            in += 8;
            break;
        case 'j': ok = Put(0); break;
        case 'n': {
            const int n = *in++;
            ok = Put(n);
            for (int i = 0; ok && i < n; i += 2)
                ok = Put(in[i] | (i + 1 < n ? in[i + 1] << 8 : 0));
            in += n;
            break;
        }
        default: ok = Put(*in++); break;
        }
    }
    return ok;
}

// RCODE_If (two variables) or RCODE_IfConst (variable and 8-byte constant); jumpWord :=
// its jump word.
bool Translator::EmitCondition(int rcode, const uint8_t* in, int& jumpWord)
{
    const int at = Pos();
    const bool ok = EmitAs(rcode, in);
    jumpWord = at + 1 + RcodeJumpWord(rcode);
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
    bool ok = Put(RCODE_PinSelectList) && Put(m & 0x0F) && Put(PinListPinCount(*list));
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
    return Put(RCODE_PinSelect) && Put((m & 0x0F) | (p >= 64 ? 0x10 : 0)) && Put(((m >> 4) & 3) | (p * 4));
}

bool Translator::EmitDacPinSet(int op, const uint8_t* in)
{
    const PinList* found = List(in[1]);
    if (found == nullptr)
        return false;
    const PinList& list = *found;
    int dac = in[2];
    if (op == BC_SetDacPinsFvar) {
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
            LogMessage(LOG_Info, "Pin (%d)d DAC (%d)d unmatch !", p + 1, dac);
            failed = true;
        } else {
            LogMessage(LOG_Info, "Pin (%d)d DAC (%d)d PinDAC (%x)h !", p + 1, dac, code);
            codes[i] = static_cast<uint8_t>(code | flag);
        }
    }
    if (failed) {
        ShowWarning("Illegal DAC pin found !");
        return true;
    }
    if (dac == 3) {
        bool ok = Put(RCODE_SetDacPins) && Put(m & 0x0F) && Put(PinListPinCount(list));
        for (int i = 0; ok && i < PinListPinCount(list); ++i)
            ok = Put(codes[i]);
        return ok;
    }
    uint8_t mask[16] = {};
    for (int i = 0; i < PinListPinCount(list); ++i) {
        const uint8_t v = codes[i];
        mask[v >> 4] |= static_cast<uint8_t>(1u << ((v >> 1) & 7));
    }
    bool ok = Put(RCODE_SetPinDriver);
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
        if (e.kind == FixupContinue)
            parked_.Push(e);
        else if (e.kind == FixupBreak)
            Patch(e, Pos() + 2);
        else
            return Fail("END-WHILE closes another block");
    }
    if (!found)
        return Fail("END-WHILE without its WHILE");
    const int condition = e.address - 1 - RcodeJumpWord(e.kind == FixupWhileVars ? RCODE_If : RCODE_IfConst);
    FixupEntry c;
    while (parked_.Pop(c))
        Patch(c, condition);
    if (!(Put(RCODE_Goto) && Put(0)))
        return false;
    Patch(FixupEntry{FixupBreak, Pos() - 1}, condition);
    Patch(e, Pos());
    return true;
}

bool Translator::PatchRepeatLoop(int rcode, const uint8_t* in)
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
    const int after = test + RcodeFixedWords(rcode);
    FixupEntry p;
    while (parked_.Pop(p))
        Patch(p, p.kind == FixupBreak ? after : test);
    int jump = 0;
    if (!EmitCondition(rcode, in, jump))
        return false;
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

int CompileKernelFunction(KernelTables& tables, int16_t number, const uint8_t* row, uint32_t length, int32_t rawFlag)
{
    KernelFunction* f = KernelFunctionAt(tables, number);
    if (f == nullptr) {
        LogMessage(LOG_Error, "Kernel function %d refused: number outside the function table", number);
        return 0;
    }
    *f = KernelFunction{};
    if (rawFlag != 0) {
        if (row == nullptr)
            length = 0;
        f->program.assign(length / 2 + 2, 0);
        auto* bytes = reinterpret_cast<uint8_t*>(f->program.data());
        if (length > 0)
            std::memcpy(bytes, row, length);
        bytes[length] = 0xFF;
        bytes[length + 1] = 0xFF;
        f->rawFlag = rawFlag;
        f->length = static_cast<int16_t>(length + 1);
        return 1;
    }
    CompileResult r = TranslateByteCode(row, length, tables);
    if (!r.ok) {
        if (r.unknownOpcode >= 0)
            AskUser(AskIconWarning, "Unknow command reached ! (%d)", r.unknownOpcode);
        else
            LogMessage(LOG_Error, "Kernel function %d refused: %s at byte %u", number, r.error.c_str(), r.errorOffset);
        return 0;
    }
    std::string why;
    if (!ValidateRcode(r.program.data(), r.program.size(), tables, why)) {
        LogMessage(LOG_Error, "Kernel function %d refused: %s", number, why.c_str());
        return 0;
    }
    f->length = static_cast<int16_t>(r.program.size());
    f->program = std::move(r.program);
    return 1;
}

int CompileKernelFunction(int16_t number, const uint8_t* row, uint32_t length, int32_t rawFlag)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(LOG_Error, "Kernel function %d refused: no kernel tables", number);
        return 0;
    }
    return CompileKernelFunction(*t, number, row, length, rawFlag);
}
