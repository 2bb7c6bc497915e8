// A builder for device byte-code rows: typed operands, the comparison names, structured
// blocks whose balance is checked, and one place that declares buffer variables, family
// variables and kernel functions and yields the "BVarName", "VarName" and "DefineName"
// contents of a device data file.
#pragma once
#include "devlib/fam_code.h"
#include "devlib/kernel_opcodes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::bc {

struct BufVar {
    uint8_t n;
}; // buffer-variable number
struct FamSlot {
    uint8_t n;
}; // family-variable slot
struct Func {
    uint8_t n;
}; // kernel-function number
struct Note {
    uint8_t n;
}; // device note index
struct Pin {
    uint8_t n;
}; // logical device pin (index into the pin map)

// Condition operators of IF, WHILE and UNTIL.
enum class Cmp : uint8_t { Eq = 0, Ne = 1, Lt = 2, Le = 3, Gt = 4, Ge = 5, And = 6, Or = 7, Mod = 8 };
enum class Logic : uint8_t { Move = 0, And = 1, Or = 2, Xor = 3 };
enum class Arith : uint8_t { Add = 0, Sub = 1, Mul = 2, Div = 3, Rem = 4 };
enum class PinMode : uint8_t { Low = 0, High = 1, Input = 2 };
enum class ConfigKind : uint8_t { Option = 0, Choice = 1, Number = 2 };

// Names of one device family, numbered in declaration order. Names carry their prefix
// ("_BUF_Mode", "_VAR_VCC", "_FUN_POWERON").
class Declarations {
public:
    BufVar Buffer(const std::string& name);
    FamSlot Variable(const std::string& name, FamVarRecord record); // record's slot is set here
    Func Function(const std::string& name);
    // A "_FUN_" name the family defines without a function (value -1): the group binds it
    // and finds no function to run.
    void AbsentFunction(const std::string& name);
    // A "_VAR_" name the family defines without a variable (value -1): the group binds it
    // and finds no variable behind it.
    void AbsentVariable(const std::string& name);

    // 0 when a name was declared twice, had the wrong prefix or was too long.
    int Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    int BufferCount() const { return static_cast<int>(bufNames_.size()); }
    int VariableCount() const { return static_cast<int>(varNames_.size()); }
    int FunctionCount() const { return functionCount_; }
    // "BVarName" by buffer number and "VarName" by slot: the names without their prefix.
    const std::vector<std::string>& BufferNames() const { return bufNames_; }
    const std::vector<std::string>& VariableNames() const { return varNames_; }
    const std::vector<FamVarRecord>& VariableRecords() const { return records_; }
    // "DefineName": every name with its value, sorted by byte order.
    std::vector<std::pair<std::string, uint16_t>> DefinedNames() const;

private:
    bool Declare(const std::string& name, const char* prefix, uint16_t value);
    std::vector<std::string> bufNames_;
    std::vector<std::string> varNames_;
    std::vector<FamVarRecord> records_;
    std::vector<std::pair<std::string, uint16_t>> defined_;
    int functionCount_ = 0;
    std::string error_;
};

// One byte-code row. Every call appends one instruction; Finish checks that every block
// is closed and every BREAK or CONTINUE sits in a loop.
class RowBuilder {
public:
    RowBuilder& If(BufVar a, Cmp op, BufVar b);
    RowBuilder& If(BufVar a, Cmp op, uint64_t k);
    RowBuilder& Else();
    RowBuilder& EndIf();
    RowBuilder& While(BufVar a, Cmp op, BufVar b);
    RowBuilder& While(BufVar a, Cmp op, uint64_t k);
    RowBuilder& EndWhile();
    RowBuilder& Repeat();
    RowBuilder& Until(BufVar a, Cmp op, BufVar b);
    RowBuilder& Until(BufVar a, Cmp op, uint64_t k);
    RowBuilder& Break();
    RowBuilder& Continue();
    RowBuilder& Return();

    RowBuilder& Call(Func f);
    RowBuilder& GetVar(BufVar v, uint8_t offset, uint8_t count, FamSlot s);
    RowBuilder& SetBytes(BufVar v, uint8_t offset, const std::vector<uint8_t>& bytes);
    RowBuilder& MoveBytes(BufVar dst, uint8_t dstOffset, BufVar src, uint8_t srcOffset, uint8_t count);
    RowBuilder& LogicOp(Logic op, BufVar dst, BufVar src, uint8_t count);
    RowBuilder& LogicOp(Logic op, BufVar dst, uint64_t k, uint8_t count);
    RowBuilder& ArithOp(Arith op, BufVar dst, BufVar src);
    RowBuilder& ArithOp(Arith op, BufVar dst, int32_t k);
    RowBuilder& Inc(BufVar v);
    RowBuilder& Dec(BufVar v);
    RowBuilder& InitBits(BufVar v, uint8_t start, uint32_t value, uint8_t count);
    RowBuilder& SetBits(BufVar v, uint8_t start, bool value, uint8_t count);
    RowBuilder& MoveBits(BufVar dst, uint8_t dstBit, BufVar src, uint8_t srcBit, uint8_t count);
    // One bit from a variable-held source position; the count comes from `heldCount`.
    RowBuilder& MoveBitsFrom(BufVar dst, uint8_t dstBit, BufVar src, BufVar heldSrcBit, BufVar heldCount);
    RowBuilder& ShowBuffer(BufVar v, uint8_t count, uint8_t start);
    RowBuilder& Pause(uint8_t number);
    RowBuilder& SetErrCode(uint8_t index);
    RowBuilder& PrintNote(Note note, uint8_t level);
    RowBuilder& GetConfig(ConfigKind kind, uint8_t index, BufVar v);
    RowBuilder& SetConfig(ConfigKind kind, uint8_t index, BufVar v);

    RowBuilder& SetPinMode(PinMode mode, Pin pin);
    RowBuilder& ChipSelect(Pin pin);
    RowBuilder& ControllerCmd(uint8_t code);
    RowBuilder& SetIndicator(uint8_t code);
    RowBuilder& PowerUp(FamSlot level, FamSlot time);
    RowBuilder& PowerDown(FamSlot level, FamSlot time);
    RowBuilder& RampVcc(FamSlot from, FamSlot to, FamSlot time);
    RowBuilder& QueueByte(uint8_t byte);
    RowBuilder& SendByte(uint8_t byte);
    RowBuilder& SendByteRead(uint8_t byte, uint8_t count, BufVar dst);
    RowBuilder& QueueBufByte(BufVar v, uint8_t offset);
    RowBuilder& SendBufByte(BufVar v, uint8_t offset);
    RowBuilder& SendBufByteRead(BufVar v, uint8_t offset, uint8_t count, BufVar dst);
    RowBuilder& Delay(uint32_t micros);
    RowBuilder& DelayV(FamSlot time);

    // The row, or 0 with a reason when the blocks do not balance.
    int Finish(std::vector<uint8_t>& row, std::string& error) const;
    const std::vector<uint8_t>& Bytes() const { return row_; }

private:
    enum Block : uint8_t { BlockIf, BlockElse, BlockWhile, BlockRepeat };
    // One instruction; the operand bytes must be as many as the instruction table says
    // (`constBytes` more follow), else the row is refused.
    RowBuilder& Op(ByteCodeOp op, std::initializer_list<uint8_t> operands, size_t constBytes = 0);
    RowBuilder& Op8(ByteCodeOp op, std::initializer_list<uint8_t> head, uint64_t k,
                    std::initializer_list<uint8_t> tail = {});
    void Open(Block b) { blocks_.push_back(b); }
    void Close(std::initializer_list<Block> accepted, const char* what);
    void InLoop(const char* what);

    std::vector<uint8_t> row_;
    std::vector<Block> blocks_;
    std::string error_;
};

} // namespace qv::bc
