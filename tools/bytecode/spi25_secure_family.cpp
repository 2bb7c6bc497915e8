// The 25-series family with a security area after the main array, for the address-table
// group: the functions run at every segment's start choose the area's opcodes.
#include "tools/bytecode/spi25_family.h"

#include "tools/bytecode/spi25_rows.h"

namespace qv::bc {

namespace {

constexpr int32_t kAreaBytes = 0x40; // the security area: the last 64 bytes of the buffer

// Read, program and erase opcodes by "_BUF_BufAddress": the array's below the area's
// buffer start (the device size less the area), the area's from there.
RowBuilder SelectArea(const FamilyVars& v)
{
    RowBuilder b;
    b.SetBytes(v.tmp, 0, std::vector<uint8_t>(8, 0)).MoveBytes(v.tmp, 0, v.chipSize, 0, 8);
    b.ArithOp(Arith::Sub, v.tmp, kAreaBytes);
    b.If(v.bufAddress, Cmp::Ge, v.tmp);
    b.SetBytes(v.rd, 0, {SPI25_OTPR}).SetBytes(v.pp, 0, {SPI25_OTPP}).SetBytes(v.se, 0, {SPI25_OTPE});
    b.Else();
    b.SetBytes(v.rd, 0, {SPI25_RD}).SetBytes(v.pp, 0, {SPI25_PP}).SetBytes(v.se, 0, {SPI25_SE});
    b.EndIf();
    b.MoveBytes(v.opCode, 0, v.rd, 0, 1);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder CallOnly(Func f)
{
    RowBuilder b;
    b.Call(f);
    return b;
}

} // namespace

BuiltFamily BuildSpi25SecureFamily()
{
    BuiltFamily f;
    Declarations& d = f.names;
    FamilyVars v{};
    DeclareSharedNames(f, v);

    const Func powerOn = d.Function("_FUN_POWERON");
    const Func powerOff = d.Function("_FUN_POWEROFF");
    const Func devInit = d.Function("_FUN_DEVINIT");
    const Func devReset = d.Function("_FUN_DEVRESET");
    const Func read = d.Function("_FUN_READ");
    const Func blankCheck = d.Function("_FUN_BLKCHK");
    const Func program = d.Function("_FUN_PROG");
    const Func verify = d.Function("_FUN_VERIFY");
    const Func erase = d.Function("_FUN_ERASE");
    const Func protect = d.Function("_FUN_PROTECT");
    const Func unprotect = d.Function("_FUN_UNPROTECT");
    const Func readCfg = d.Function("_FUN_READCFG");
    const Func verifyCfg = d.Function("_FUN_VERIFYCFG");
    const Func blankCheckCfg = d.Function("_FUN_BLKCHKCFG");
    const Func waitReady = d.Function("_FUN_WAITREADY");
    const Func selectArea = d.Function("_FUN_SELECTAREA");
    // The address-table binder looks these up; the ranges keep the device's own ends.
    d.AbsentVariable("_VAR_EndAddr");
    d.AbsentVariable("_VAR_EndErase");
    DeclareAbsentFunctions(d, {"_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET", "_FUN_READ",
                               "_FUN_BLKCHK", "_FUN_PROG", "_FUN_VERIFY", "_FUN_ERASE", "_FUN_PROTECT",
                               "_FUN_UNPROTECT", "_FUN_READCFG", "_FUN_VERIFYCFG", "_FUN_BLKCHKCFG"});

    FamilyRows w(f);
    w.Add(powerOn, "_FUN_POWERON", spi25::PowerOn(v));
    w.Add(powerOff, "_FUN_POWEROFF", spi25::PowerOff(v));
    w.Add(devInit, "_FUN_DEVINIT", spi25::DevInit(v));
    w.Add(devReset, "_FUN_DEVRESET", spi25::DevReset(v));
    // Code 3 runs READ as the segment's function: every one sets the program opcode too.
    w.Add(read, "_FUN_READ", CallOnly(selectArea));
    w.Add(blankCheck, "_FUN_BLKCHK", CallOnly(selectArea));
    w.Add(program, "_FUN_PROG", CallOnly(selectArea));
    w.Add(verify, "_FUN_VERIFY", CallOnly(selectArea));
    w.Add(erase, "_FUN_ERASE", spi25::SectorErase(v, waitReady, &selectArea));
    w.Add(protect, "_FUN_PROTECT", spi25::Protect(v, waitReady, true));
    w.Add(unprotect, "_FUN_UNPROTECT", spi25::Unprotect(v, waitReady));
    w.Add(readCfg, "_FUN_READCFG", spi25::ReadConfig(v, true));
    w.Add(verifyCfg, "_FUN_VERIFYCFG", spi25::VerifyConfig(v, true));
    w.Add(blankCheckCfg, "_FUN_BLKCHKCFG", spi25::BlankCheckConfig(v, true));
    w.Add(waitReady, "_FUN_WAITREADY", spi25::WaitReady(v));
    w.Add(selectArea, "_FUN_SELECTAREA", SelectArea(v));
    FinishFamily(f);
    return f;
}

} // namespace qv::bc
