// The 25-series status register as the device's configuration: the BP bits written,
// read back into the configuration state and compared with it; with the security area's
// lock, LB1 of status register 2 as item bit 5 too.
#include "tools/bytecode/spi25_rows.h"

namespace qv::bc::spi25 {

namespace {

const std::vector<uint8_t> kZero8(8, 0);
constexpr uint32_t kConfigBpItems = 0x07;  // items BP0..BP2 of the "Status Register" group
constexpr uint32_t kConfigLockItem = 0x20; // the security area's lock

// v.count = the configured lock item (none without a configuration).
void ConfiguredLock(RowBuilder& b, const Vars& v)
{
    b.SetBytes(v.count, 0, kZero8).GetConfig(ConfigKind::Option, 0, v.count);
    b.LogicOp(Logic::And, v.count, kConfigLockItem, 8);
}

// v.limit = the chip's lock bit in the place of its configuration item.
void ReadLock(RowBuilder& b, const Vars& v)
{
    b.SetBytes(v.limit, 0, kZero8).SendByteRead(SPI25_RDSR2, 1, v.limit);
    b.LogicOp(Logic::And, v.limit, SPI25_SR2_LB1, 8).ArithOp(Arith::Mul, v.limit, 4);
}

// v.tmp = the configured BP bits in their status-register places; all three when the
// device has no configuration.
void ConfiguredBits(RowBuilder& b, const Vars& v)
{
    b.SetBytes(v.tmp, 0, kZero8).SetBytes(v.tmp, 0, {kConfigBpItems});
    b.GetConfig(ConfigKind::Option, 0, v.tmp);
    b.LogicOp(Logic::And, v.tmp, kConfigBpItems, 8);
    b.ArithOp(Arith::Mul, v.tmp, 4);
}

// v.status = the BP bits the chip reports.
void ReadBpBits(RowBuilder& b, const Vars& v)
{
    b.SetBytes(v.status, 0, kZero8);
    b.SendBufByteRead(v.rdsr, 0, 1, v.status);
    b.LogicOp(Logic::And, v.status, SPI25_SR_BP_MASK, 8);
}

// Writes the status register from v.tmp, waits for the write and checks the BP bits back;
// a timeout or a mismatch fails every module.
void WriteBpBits(RowBuilder& b, const Vars& v, Func wait)
{
    b.SendBufByte(v.wren, 0).QueueBufByte(v.wrr, 0).SendBufByte(v.tmp, 0).Call(wait);
    b.If(v.dataIn, Cmp::Ne, 0);
    ReadBpBits(b, v);
    b.If(v.status, Cmp::Ne, v.tmp).SetBytes(v.dataIn, 0, {0x00}).EndIf();
    b.EndIf();
}

// "_BUF_DataIn" = all modules when v.status equals `expected`, else none.
void ResultWhenEqual(RowBuilder& b, const Vars& v, BufVar expected)
{
    b.If(v.status, Cmp::Eq, expected).SetBytes(v.dataIn, 0, {kAllModules});
    b.Else().SetBytes(v.dataIn, 0, {0x00}).EndIf();
}

} // namespace

RowBuilder Protect(const Vars& v, Func wait, bool lock)
{
    RowBuilder b;
    ConfiguredBits(b, v);
    WriteBpBits(b, v, wait);
    if (!lock)
        return b;
    // The lock is one-time: set only when the configuration asks for it, checked back.
    ConfiguredLock(b, v);
    b.If(v.dataIn, Cmp::Ne, 0).If(v.count, Cmp::Ne, 0);
    b.SendBufByte(v.wren, 0).QueueByte(SPI25_WRSR2).SendByte(SPI25_SR2_LB1).Call(wait);
    ReadLock(b, v);
    b.If(v.limit, Cmp::Eq, 0).SetBytes(v.dataIn, 0, {0x00}).EndIf();
    b.EndIf().EndIf();
    return b;
}

RowBuilder Unprotect(const Vars& v, Func wait)
{
    RowBuilder b;
    b.SetBytes(v.tmp, 0, kZero8);
    WriteBpBits(b, v, wait);
    return b;
}

// One run fills the whole configuration; the items this chip lacks keep their setting.
RowBuilder ReadConfig(const Vars& v, bool lock)
{
    RowBuilder b;
    ReadBpBits(b, v);
    b.ArithOp(Arith::Div, v.status, 4);
    b.SetBytes(v.tmp, 0, kZero8).GetConfig(ConfigKind::Option, 0, v.tmp);
    b.LogicOp(Logic::And, v.tmp, ~uint64_t(kConfigBpItems | (lock ? kConfigLockItem : 0)) & 0xFFFFFFFFu, 4);
    b.LogicOp(Logic::Or, v.tmp, v.status, 4);
    if (lock) {
        ReadLock(b, v);
        b.LogicOp(Logic::Or, v.tmp, v.limit, 4);
    }
    b.SetConfig(ConfigKind::Option, 0, v.tmp);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

// With the lock, v.status and v.tmp both hold BP in bits 2..4 and the lock in bit 5.
RowBuilder VerifyConfig(const Vars& v, bool lock)
{
    RowBuilder b;
    ConfiguredBits(b, v);
    ReadBpBits(b, v);
    if (lock) {
        ConfiguredLock(b, v);
        b.LogicOp(Logic::Or, v.tmp, v.count, 8);
        ReadLock(b, v);
        b.LogicOp(Logic::Or, v.status, v.limit, 8);
    }
    ResultWhenEqual(b, v, v.tmp);
    return b;
}

RowBuilder BlankCheckConfig(const Vars& v, bool lock)
{
    RowBuilder b;
    ReadBpBits(b, v);
    if (lock) {
        ReadLock(b, v);
        b.LogicOp(Logic::Or, v.status, v.limit, 8);
    }
    b.SetBytes(v.tmp, 0, kZero8);
    ResultWhenEqual(b, v, v.tmp);
    return b;
}

} // namespace qv::bc::spi25
