// The 25-series status register as the device's configuration: the BP bits written,
// read back into the configuration state and compared with it.
#include "tools/bytecode/spi25_rows.h"

namespace qvbc::spi25 {

namespace {

const std::vector<uint8_t> kZero8(8, 0);
constexpr uint32_t kConfigBpItems = 0x07; // items BP0..BP2 of the "Status Register" group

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
    b.LogicOp(Logic::And, v.status, kBpBits, 8);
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

RowBuilder Protect(const Vars& v, Func wait)
{
    RowBuilder b;
    ConfiguredBits(b, v);
    WriteBpBits(b, v, wait);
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
RowBuilder ReadConfig(const Vars& v)
{
    RowBuilder b;
    ReadBpBits(b, v);
    b.ArithOp(Arith::Div, v.status, 4);
    b.SetBytes(v.tmp, 0, kZero8).GetConfig(ConfigKind::Option, 0, v.tmp);
    b.LogicOp(Logic::And, v.tmp, ~uint64_t(kConfigBpItems) & 0xFFFFFFFFu, 4);
    b.LogicOp(Logic::Or, v.tmp, v.status, 4);
    b.SetConfig(ConfigKind::Option, 0, v.tmp);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder VerifyConfig(const Vars& v)
{
    RowBuilder b;
    ConfiguredBits(b, v);
    ReadBpBits(b, v);
    ResultWhenEqual(b, v, v.tmp);
    return b;
}

RowBuilder BlankCheckConfig(const Vars& v)
{
    RowBuilder b;
    ReadBpBits(b, v);
    b.SetBytes(v.tmp, 0, kZero8);
    ResultWhenEqual(b, v, v.tmp);
    return b;
}

} // namespace qvbc::spi25
