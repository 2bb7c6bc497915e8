#include "tools/bytecode/spi25_family.h"

namespace qvbc {

namespace {

constexpr uint8_t kAllModules = 0x0F;
constexpr uint8_t kBpBits = 0x1C;

struct Vars {
    BufVar address, dataIn, dataOut, mode, chipSize, opCode, addrCnt, rd, frd, rdid, wren, wrdi, se, be, pp, rdsr,
        wrr, rcr, manCode, devCode, manDev, devDev, system, status, count, limit, tmp;
    FamSlot vcc, tRamp, tPowerUp, page, clockRate, tPoll, pollLimit;
};

// A buffer variable of the family, and where its number is kept (null: declared only).
struct BufferName {
    const char* name;
    BufVar Vars::*var;
};
// The names every memory family shares, in the sample library's order.
const BufferName kSharedBuffers[] = {
    {"_BUF_Address", &Vars::address}, {"_BUF_BufAddress", nullptr}, {"_BUF_ChipSize", &Vars::chipSize},
    {"_BUF_DataIn", &Vars::dataIn}, {"_BUF_DataOut", &Vars::dataOut}, {"_BUF_DevCode", &Vars::devCode},
    {"_BUF_DevDev", &Vars::devDev}, {"_BUF_ManCode", &Vars::manCode}, {"_BUF_ManDev", &Vars::manDev},
    {"_BUF_Mode", &Vars::mode}, {"_BUF_OpCode", &Vars::opCode}, {"_BUF_SpiAddrCnt", &Vars::addrCnt},
    {"_BUF_SpiBE", &Vars::be}, {"_BUF_SpiCESel", nullptr}, {"_BUF_SpiFRD", &Vars::frd},
    {"_BUF_SpiOTPP", nullptr}, {"_BUF_SpiOTPR", nullptr}, {"_BUF_SpiPP", &Vars::pp},
    {"_BUF_SpiRCR", &Vars::rcr}, {"_BUF_SpiRD", &Vars::rd}, {"_BUF_SpiRDID", &Vars::rdid},
    {"_BUF_SpiRDSR", &Vars::rdsr}, {"_BUF_SpiSE", &Vars::se}, {"_BUF_SpiWRDI", &Vars::wrdi},
    {"_BUF_SpiWREN", &Vars::wren}, {"_BUF_SpiWRR", &Vars::wrr}, {"_BUF_SysPage", nullptr},
    {"_BUF_System", &Vars::system},
};
// This family's own.
const BufferName kOwnBuffers[] = {
    {"_BUF_Status", &Vars::status}, {"_BUF_Count", &Vars::count}, {"_BUF_Limit", &Vars::limit},
    {"_BUF_Tmp", &Vars::tmp},
};

void Declare(Declarations& d, Vars& v, const BufferName& b)
{
    const BufVar n = d.Buffer(b.name);
    if (b.var != nullptr)
        v.*b.var = n;
}

class FamilyWriter {
public:
    explicit FamilyWriter(BuiltFamily& f) : f_(f) {}

    void Add(const Func& fn, const std::string& name, const RowBuilder& b)
    {
        BuiltFunction out;
        out.name = name;
        out.number = fn.n;
        std::string why;
        if (!b.Finish(out.row, why) && f_.error.empty())
            f_.error = name + ": " + why;
        f_.functions.push_back(std::move(out));
    }

private:
    BuiltFamily& f_;
};

RowBuilder PowerOn(const Vars& v)
{
    RowBuilder b;
    b.SetPinMode(PinMode::High, kSpiCs).SetPinMode(PinMode::High, kSpiWp).SetPinMode(PinMode::High, kSpiHold);
    b.SetPinMode(PinMode::Low, kSpiSck).SetPinMode(PinMode::Low, kSpiSi).SetPinMode(PinMode::Input, kSpiSo);
    b.ControllerCmd(0x11);            // ground driver on
    b.PowerUp(v.vcc, v.tRamp);        // ramp the supply to VCC
    b.ControllerCmd(0x21);            // switch the supply on
    b.DelayV(v.tPowerUp);
    b.ChipSelect(kSpiCs);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder PowerOff(const Vars& v)
{
    RowBuilder b;
    b.PowerDown(v.vcc, v.tRamp);
    b.ControllerCmd(0x20);            // supply off
    b.ControllerCmd(0x10);            // ground driver off
    for (Pin p : {kSpiCs, kSpiSo, kSpiWp, kSpiSi, kSpiSck, kSpiHold})
        b.SetPinMode(PinMode::Input, p);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder DevInit(const Vars& v)
{
    RowBuilder b;
    b.SetBytes(v.wren, 0, {0x06}).SetBytes(v.wrdi, 0, {0x04}).SetBytes(v.rdsr, 0, {0x05});
    b.SetBytes(v.wrr, 0, {0x01}).SetBytes(v.se, 0, {0x20}).SetBytes(v.be, 0, {0xC7});
    b.SetBytes(v.pp, 0, {0x02}).SetBytes(v.rd, 0, {0x03}).SetBytes(v.frd, 0, {0x0B});
    b.SetBytes(v.rdid, 0, {0x9F}).SetBytes(v.rcr, 0, {0x05});
    // Parts beyond 16 MiB take four address bytes.
    b.If(v.chipSize, Cmp::Gt, 0x1000000).SetBytes(v.addrCnt, 0, {4}).Else().SetBytes(v.addrCnt, 0, {3}).EndIf();
    // The transfer opcode of the operation in "_BUF_Mode".
    b.MoveBytes(v.opCode, 0, v.rd, 0, 1);
    b.If(v.mode, Cmp::Eq, 2).MoveBytes(v.opCode, 0, v.pp, 0, 1).EndIf();
    b.If(v.mode, Cmp::Eq, 3).MoveBytes(v.opCode, 0, v.pp, 0, 1).EndIf();
    b.If(v.mode, Cmp::Eq, 7).MoveBytes(v.opCode, 0, v.se, 0, 1).EndIf();
    b.If(v.mode, Cmp::Eq, 10).MoveBytes(v.opCode, 0, v.rcr, 0, 1).EndIf();
    b.If(v.mode, Cmp::Eq, 16).MoveBytes(v.opCode, 0, v.rdid, 0, 1).EndIf();
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder DevReset(const Vars& v)
{
    RowBuilder b;
    b.SendBufByte(v.wrdi, 0);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

// Polls the status register until the part is idle or the poll limit is reached.
RowBuilder WaitReady(const Vars& v)
{
    RowBuilder b;
    b.SetBytes(v.status, 0, {0x01, 0, 0, 0});
    b.SetBytes(v.count, 0, {0, 0, 0, 0});
    b.GetVar(v.limit, 0, 4, v.pollLimit);
    b.While(v.status, Cmp::And, 0x01);
    b.If(v.count, Cmp::Ge, v.limit).Break().EndIf();
    b.DelayV(v.tPoll);
    b.SendBufByteRead(v.rdsr, 0, 1, v.status);
    b.Inc(v.count);
    b.EndWhile();
    b.If(v.status, Cmp::And, 0x01).SetBytes(v.dataIn, 0, {0x00}).Else().SetBytes(v.dataIn, 0, {kAllModules}).EndIf();
    return b;
}

RowBuilder ChipErase(const Vars& v, Func wait)
{
    RowBuilder b;
    b.SendBufByte(v.wren, 0).SendBufByte(v.be, 0).Call(wait);
    return b;
}

RowBuilder SectorErase(const Vars& v, Func wait)
{
    RowBuilder b;
    b.SendBufByte(v.wren, 0).QueueBufByte(v.se, 0);
    b.If(v.addrCnt, Cmp::Eq, 4).QueueBufByte(v.address, 3).EndIf();
    b.QueueBufByte(v.address, 2).QueueBufByte(v.address, 1).SendBufByte(v.address, 0);
    b.Call(wait);
    return b;
}

// Writes the BP bits and checks them back; a mismatch fails every module.
RowBuilder WriteProtection(const Vars& v, Func wait, uint8_t bits)
{
    RowBuilder b;
    b.SendBufByte(v.wren, 0).QueueBufByte(v.wrr, 0).SendByte(bits).Call(wait);
    b.If(v.dataIn, Cmp::Ne, 0);
    b.SendBufByteRead(v.rdsr, 0, 1, v.status);
    b.LogicOp(Logic::And, v.status, kBpBits, 1);
    b.If(v.status, Cmp::Ne, bits).SetBytes(v.dataIn, 0, {0x00}).EndIf();
    b.EndIf();
    return b;
}

// One configuration item per call: bit ("_BUF_Address" + 2) of the status register, so
// items 0..2 are BP0..BP2 and item 5 is SRWD.
RowBuilder ReadConfig(const Vars& v)
{
    RowBuilder b;
    b.SendBufByteRead(v.rcr, 0, 1, v.dataOut);
    b.SetBytes(v.tmp, 0, {0, 0, 0, 0}).MoveBytes(v.tmp, 0, v.address, 0, 1).ArithOp(Arith::Add, v.tmp, 2);
    b.SetBytes(v.count, 0, {1, 0, 0, 0}).SetBytes(v.dataIn, 0, {0});
    b.MoveBitsFrom(v.dataIn, 0, v.dataOut, v.tmp, v.count);
    return b;
}

} // namespace

BuiltFamily BuildSpi25Family()
{
    BuiltFamily f;
    Declarations& d = f.names;
    Vars v{};
    // The names every memory family shares, in the sample library's order, then this
    // family's own.
    for (const BufferName& b : kSharedBuffers)
        Declare(d, v, b);
    f.sharedBuffers = d.BufferCount();
    for (const BufferName& b : kOwnBuffers)
        Declare(d, v, b);

    v.vcc = d.Variable("_VAR_VCC", FamVarRecord::Voltage(0, 1, 3300, 0, 0));
    d.Variable("_VAR_VPP", FamVarRecord::Voltage(0, 0, 3300, 0, 0));
    v.page = d.Variable("_VAR_Page", FamVarRecord::Constant(0, 0, 256));
    v.clockRate = d.Variable("_VAR_ClockRate", FamVarRecord::Constant(0, 1, 6));
    d.Variable("_VAR_tWP", FamVarRecord::Timing(0, 1, 1, 50));
    d.Variable("_VAR_tW", FamVarRecord::Timing(0, 1, 1, 50));
    d.Variable("_VAR_addCnt", FamVarRecord::Constant(0, 0, 8));
    d.Variable("_VAR_cmdCnt", FamVarRecord::Constant(0, 0, 9));
    d.Variable("_VAR_dataCnt", FamVarRecord::Constant(0, 0, 16));
    f.sharedVariables = d.VariableCount();
    // Supplies a 25-series socket does not use.
    for (const char* name : {"_VAR_VCCO", "_VAR_VREF", "_VAR_VCLAMP"})
        d.Variable(name, FamVarRecord::Voltage(0, 0, 0, 0, 0));
    v.tRamp = d.Variable("_VAR_tRamp", FamVarRecord::Timing(0, 0, 1, 10));        // 1 ms
    v.tPowerUp = d.Variable("_VAR_tPowerUp", FamVarRecord::Timing(0, 1, 1, 50));  // 5 ms
    v.tPoll = d.Variable("_VAR_tPoll", FamVarRecord::Timing(0, 0, 1, 10));        // 1 ms
    v.pollLimit = d.Variable("_VAR_PollLimit", FamVarRecord::Constant(0, 0, 200000));

    const Func powerOn = d.Function("_FUN_POWERON");
    const Func powerOff = d.Function("_FUN_POWEROFF");
    const Func devInit = d.Function("_FUN_DEVINIT");
    const Func devReset = d.Function("_FUN_DEVRESET");
    const Func erase = d.Function("_FUN_ERASE");
    const Func chipErase = d.Function("_FUN_CHIPERASE");
    const Func protect = d.Function("_FUN_PROTECT");
    const Func unprotect = d.Function("_FUN_UNPROTECT");
    const Func readCfg = d.Function("_FUN_READCFG");
    const Func waitReady = d.Function("_FUN_WAITREADY");
    // The range workers move the data themselves; these only report success.
    const char* const passing[] = {"_FUN_GETID", "_FUN_READ", "_FUN_BLKCHK", "_FUN_BLKCHKCFG", "_FUN_PROG",
                                   "_FUN_VERIFY", "_FUN_VERIFYCFG", "_FUN_PREUNPROTECT", "_FUN_UNLOCK"};

    // Names of other families' functions: defined, with no function behind them.
    for (const char* name : {"_FUN_ENGINEER", "_FUN_DNLDGETID", "_FUN_DNLDREAD", "_FUN_DNLDREADCFG",
                             "_FUN_DNLDBLKCHK", "_FUN_DNLDBLKCHKCFG", "_FUN_DNLDPROG", "_FUN_DNLDPROGVER",
                             "_FUN_DNLDVERIFY", "_FUN_DNLDVERIFYCFG", "_FUN_DNLDPREERASE", "_FUN_DNLDERASE",
                             "_FUN_DNLDPROTECT", "_FUN_DNLDUNPROTECT", "_FUN_DNLDUNLOCK", "_FUN_DNLDENGINEER",
                             "_FUN_XC3S50Data"})
        d.AbsentFunction(name);

    FamilyWriter w(f);
    w.Add(powerOn, "_FUN_POWERON", PowerOn(v));
    w.Add(powerOff, "_FUN_POWEROFF", PowerOff(v));
    w.Add(devInit, "_FUN_DEVINIT", DevInit(v));
    w.Add(devReset, "_FUN_DEVRESET", DevReset(v));
    w.Add(erase, "_FUN_ERASE", SectorErase(v, waitReady));
    w.Add(chipErase, "_FUN_CHIPERASE", ChipErase(v, waitReady));
    w.Add(protect, "_FUN_PROTECT", WriteProtection(v, waitReady, kBpBits));
    w.Add(unprotect, "_FUN_UNPROTECT", WriteProtection(v, waitReady, 0x00));
    w.Add(readCfg, "_FUN_READCFG", ReadConfig(v));
    w.Add(waitReady, "_FUN_WAITREADY", WaitReady(v));
    for (const char* name : passing) {
        RowBuilder b;
        b.SetBytes(v.dataIn, 0, {kAllModules});
        w.Add(d.Function(name), name, b);
    }

    for (uint8_t i = 0; i < 8; ++i)
        f.pinMap.push_back(PinMapEntry{static_cast<int16_t>(i), i, 0});
    // List 0: the supply pins, left out of the contact check.
    f.pinGroups.push_back(PinGroup{0, {kSpiGnd.n, kSpiVcc.n}});
    if (!d.Ok() && f.error.empty())
        f.error = d.Error();
    return f;
}

} // namespace qvbc
