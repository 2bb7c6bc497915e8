#include "tools/bytecode/bytecode_builder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qv::bc {

namespace {

// Longer names are accepted but cut to this length in the name lists, after the prefix is removed.
constexpr size_t kMaxListName = 14;
// Limits the whole name, prefix included; a longer one is refused, not cut.
constexpr size_t kMaxDefinedName = 49;

// The enum value itself goes into the row, so renumbering Cmp changes the bytecode.
uint8_t C(Cmp op) { return static_cast<uint8_t>(op); }

} // namespace

// Accepts a name that begins with the prefix, has at least one character after it and is not yet
// defined; "_BUF_" alone is refused. On failure nothing is added, and callers must leave their own
// lists and counters alone so that numbers stay in step.
bool Declarations::Declare(const std::string& name, const char* prefix, uint16_t value)
{
    if (name.rfind(prefix, 0) != 0 || name.size() == std::strlen(prefix) || name.size() > kMaxDefinedName) {
        // Only the first error is kept, since later ones may merely follow from it.
        if (error_.empty())
            error_ = "bad name " + name;
        return false;
    }
    // Absent names are in this list too, so a name cannot be declared both absent and present.
    for (const auto& d : defined_)
        if (d.first == name) {
            if (error_.empty())
                error_ = "declared twice: " + name;
            return false;
        }
    defined_.emplace_back(name, value);
    return true;
}

// The number is the count of buffers accepted so far. After a refusal the returned handle names no
// declared buffer, and the next accepted one gets the same number.
BufVar Declarations::Buffer(const std::string& name)
{
    const auto n = static_cast<uint8_t>(bufNames_.size());
    if (Declare(name, "_BUF_", n))
        bufNames_.push_back(name.substr(5, kMaxListName));
    return BufVar{n};
}

FamSlot Declarations::Variable(const std::string& name, FamVarRecord record)
{
    const auto n = static_cast<uint8_t>(varNames_.size());
    if (Declare(name, "_VAR_", n)) {
        varNames_.push_back(name.substr(5, kMaxListName));
        // Overwrites any slot the caller set, so that a record's slot matches its position in the
        // list.
        record.slot = n;
        records_.push_back(record);
    }
    return FamSlot{n};
}

// Functions have no name list here, only a counter, which advances when the declaration succeeds.
Func Declarations::Function(const std::string& name)
{
    const auto n = static_cast<uint8_t>(functionCount_);
    if (Declare(name, "_FUN_", n))
        ++functionCount_;
    return Func{n};
}

void Declarations::AbsentFunction(const std::string& name) { Declare(name, "_FUN_", 0xFFFF); }

void Declarations::AbsentVariable(const std::string& name) { Declare(name, "_VAR_", 0xFFFF); }

// Sorts a copy, leaving the declaration order intact. Characters compare as unsigned bytes, so the
// order does not depend on whether char is signed.
std::vector<std::pair<std::string, uint16_t>> Declarations::DefinedNames() const
{
    auto sorted = defined_;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    return sorted;
}

RowBuilder& RowBuilder::Op(ByteCodeOp op, std::initializer_list<uint8_t> operands, size_t constBytes)
{
    if (operands.size() + constBytes != static_cast<size_t>(ByteCodeOperandBytes(op)) && error_.empty())
        error_ = "operands do not match byte-code opcode " + std::to_string(op);
    row_.push_back(op);
    row_.insert(row_.end(), operands.begin(), operands.end());
    return *this;
}

RowBuilder& RowBuilder::Op8(ByteCodeOp op, std::initializer_list<uint8_t> head, uint64_t k,
                            std::initializer_list<uint8_t> tail)
{
    Op(op, head, 8 + tail.size());
    for (int i = 0; i < 8; ++i)
        row_.push_back(static_cast<uint8_t>(k >> (8 * i)));
    row_.insert(row_.end(), tail.begin(), tail.end());
    return *this;
}

// Only the innermost block may be closed. On a mismatch the block stays open and the caller still
// appends its bytes, but the recorded error makes Finish withhold the row.
void RowBuilder::Close(std::initializer_list<Block> accepted, const char* what)
{
    if (blocks_.empty() || std::find(accepted.begin(), accepted.end(), blocks_.back()) == accepted.end()) {
        if (error_.empty())
            error_ = std::string(what) + " without its opener";
        return;
    }
    blocks_.pop_back();
}

void RowBuilder::InLoop(const char* what)
{
    const bool loop =
        std::any_of(blocks_.begin(), blocks_.end(), [](Block b) { return b == BlockWhile || b == BlockRepeat; });
    if (!loop && error_.empty())
        error_ = std::string(what) + " outside a loop";
}

RowBuilder& RowBuilder::If(BufVar a, Cmp op, BufVar b)
{
    Open(BlockIf);
    return Op(BC_If, {a.n, C(op), b.n});
}
RowBuilder& RowBuilder::If(BufVar a, Cmp op, uint64_t k)
{
    Open(BlockIf);
    return Op8(BC_IfConst, {a.n, C(op)}, k);
}
RowBuilder& RowBuilder::Else()
{
    Close({BlockIf}, "ELSE");
    Open(BlockElse);
    return Op(BC_Else, {});
}
RowBuilder& RowBuilder::EndIf()
{
    Close({BlockIf, BlockElse}, "END-IF");
    return Op(BC_EndIf, {});
}
RowBuilder& RowBuilder::While(BufVar a, Cmp op, BufVar b)
{
    Open(BlockWhile);
    return Op(BC_While, {a.n, C(op), b.n});
}
RowBuilder& RowBuilder::While(BufVar a, Cmp op, uint64_t k)
{
    Open(BlockWhile);
    return Op8(BC_WhileConst, {a.n, C(op)}, k);
}
RowBuilder& RowBuilder::EndWhile()
{
    Close({BlockWhile}, "END-WHILE");
    return Op(BC_EndWhile, {});
}
RowBuilder& RowBuilder::Repeat()
{
    Open(BlockRepeat);
    return Op(BC_Repeat, {});
}
RowBuilder& RowBuilder::Until(BufVar a, Cmp op, BufVar b)
{
    Close({BlockRepeat}, "UNTIL");
    return Op(BC_Until, {a.n, C(op), b.n});
}
RowBuilder& RowBuilder::Until(BufVar a, Cmp op, uint64_t k)
{
    Close({BlockRepeat}, "UNTIL");
    return Op8(BC_UntilConst, {a.n, C(op)}, k);
}
RowBuilder& RowBuilder::Break()
{
    InLoop("BREAK");
    return Op(BC_Break, {});
}
RowBuilder& RowBuilder::Continue()
{
    InLoop("CONTINUE");
    return Op(BC_Continue, {});
}
RowBuilder& RowBuilder::Return() { return Op(BC_Return, {}); }

RowBuilder& RowBuilder::Call(Func f) { return Op(BC_Call, {f.n}); }
RowBuilder& RowBuilder::GetVar(BufVar v, uint8_t offset, uint8_t count, FamSlot s)
{
    return Op(BC_GetVar, {v.n, offset, count, s.n});
}
RowBuilder& RowBuilder::SetBytes(BufVar v, uint8_t offset, const std::vector<uint8_t>& bytes)
{
    Op(BC_SetBufByte, {v.n, offset, static_cast<uint8_t>(bytes.size())});
    row_.insert(row_.end(), bytes.begin(), bytes.end());
    return *this;
}
RowBuilder& RowBuilder::MoveBytes(BufVar dst, uint8_t dstOffset, BufVar src, uint8_t srcOffset, uint8_t count)
{
    return Op(BC_MoveBufByteFix, {dst.n, dstOffset, src.n, srcOffset, count});
}
RowBuilder& RowBuilder::LogicOp(Logic op, BufVar dst, BufVar src, uint8_t count)
{
    return Op(BC_LogicBuf, {static_cast<uint8_t>(op), dst.n, src.n, count});
}
RowBuilder& RowBuilder::LogicOp(Logic op, BufVar dst, uint64_t k, uint8_t count)
{
    return Op8(BC_LogicBufFix, {static_cast<uint8_t>(op), dst.n}, k, {count});
}
RowBuilder& RowBuilder::ArithOp(Arith op, BufVar dst, BufVar src)
{
    return Op(BC_Arith, {static_cast<uint8_t>(op), dst.n, src.n});
}
RowBuilder& RowBuilder::ArithOp(Arith op, BufVar dst, int32_t k)
{
    return Op8(BC_ArithFix, {static_cast<uint8_t>(op), dst.n}, static_cast<uint32_t>(k));
}
RowBuilder& RowBuilder::Inc(BufVar v) { return Op(BC_Inc, {v.n}); }
RowBuilder& RowBuilder::Dec(BufVar v) { return Op(BC_Dec, {v.n}); }
RowBuilder& RowBuilder::InitBits(BufVar v, uint8_t start, uint32_t value, uint8_t count)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Op(BC_InitBufBit, {v.n, start, b[0], b[1], b[2], b[3], count});
}
RowBuilder& RowBuilder::SetBits(BufVar v, uint8_t start, bool value, uint8_t count)
{
    return Op(BC_SetBufBitFix, {v.n, start, uint8_t(value ? 1 : 0), count});
}
RowBuilder& RowBuilder::MoveBits(BufVar dst, uint8_t dstBit, BufVar src, uint8_t srcBit, uint8_t count)
{
    return Op(BC_MoveBufBit, {dst.n, dstBit, src.n, srcBit, count});
}
RowBuilder& RowBuilder::MoveBitsFrom(BufVar dst, uint8_t dstBit, BufVar src, BufVar heldSrcBit, BufVar heldCount)
{
    return Op(BC_MoveBufBitS, {dst.n, dstBit, src.n, heldSrcBit.n, heldCount.n});
}
RowBuilder& RowBuilder::ShowBuffer(BufVar v, uint8_t count, uint8_t start)
{
    return Op(BC_ShowBuf, {v.n, count, start});
}
RowBuilder& RowBuilder::Pause(uint8_t number) { return Op(BC_Pause, {number}); }
RowBuilder& RowBuilder::SetErrCode(uint8_t index) { return Op(BC_SetErrCode, {index}); }
RowBuilder& RowBuilder::PrintNote(Note note, uint8_t level) { return Op(BC_PrintMessage, {note.n, level}); }
RowBuilder& RowBuilder::GetConfig(ConfigKind kind, uint8_t index, BufVar v)
{
    return Op(BC_GetConfig, {uint8_t(kind), index, v.n});
}
RowBuilder& RowBuilder::SetConfig(ConfigKind kind, uint8_t index, BufVar v)
{
    return Op(BC_SetConfig, {uint8_t(kind), index, v.n});
}

RowBuilder& RowBuilder::SetPinMode(PinMode mode, Pin pin)
{
    return Op(BC_SetPinMode, {static_cast<uint8_t>(mode), pin.n});
}
RowBuilder& RowBuilder::ChipSelect(Pin pin) { return Op(BC_SetChipSelect, {pin.n}); }
RowBuilder& RowBuilder::ControllerCmd(uint8_t code) { return Op(BC_ControllerCmd2, {code}); }
RowBuilder& RowBuilder::SetIndicator(uint8_t code) { return Op(BC_SetIndicator, {code}); }
RowBuilder& RowBuilder::PowerUp(FamSlot level, FamSlot time) { return Op(BC_PowerUp, {level.n, time.n}); }
RowBuilder& RowBuilder::PowerDown(FamSlot level, FamSlot time) { return Op(BC_PowerDown, {level.n, time.n}); }
RowBuilder& RowBuilder::RampVcc(FamSlot from, FamSlot to, FamSlot time)
{
    return Op(BC_RampVcc, {from.n, to.n, time.n});
}
RowBuilder& RowBuilder::QueueByte(uint8_t byte) { return Op(BC_QueueByte2, {byte}); }
RowBuilder& RowBuilder::SendByte(uint8_t byte) { return Op(BC_SendByte2, {byte}); }
RowBuilder& RowBuilder::SendByteRead(uint8_t byte, uint8_t count, BufVar dst)
{
    return Op(BC_SendByteRead, {byte, count, dst.n});
}
RowBuilder& RowBuilder::QueueBufByte(BufVar v, uint8_t offset) { return Op(BC_QueueBufByte2, {v.n, offset}); }
RowBuilder& RowBuilder::SendBufByte(BufVar v, uint8_t offset) { return Op(BC_SendBufByte2, {v.n, offset}); }
RowBuilder& RowBuilder::SendBufByteRead(BufVar v, uint8_t offset, uint8_t count, BufVar dst)
{
    return Op(BC_SendBufByteRead, {v.n, offset, count, dst.n});
}
RowBuilder& RowBuilder::Delay(uint32_t us)
{
    return Op(BC_Delay, {uint8_t(us), uint8_t(us >> 8), uint8_t(us >> 16), uint8_t(us >> 24)});
}
RowBuilder& RowBuilder::DelayV(FamSlot time) { return Op(BC_DelayV, {time.n}); }

// Returns 1 and fills row on success; otherwise returns 0, sets error and leaves row untouched.
int RowBuilder::Finish(std::vector<uint8_t>& row, std::string& error) const
{
    // Comes before the open-block check because a refused closer also leaves its block open: an IF
    // ended by END-WHILE reports the wrong closer, which is the cause.
    if (!error_.empty()) {
        error = error_;
        return 0;
    }
    if (!blocks_.empty()) {
        error = "block left open";
        return 0;
    }
    row = row_;
    return 1;
}

} // namespace qv::bc
