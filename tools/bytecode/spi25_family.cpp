#include "tools/bytecode/spi25_family.h"

#include "tools/bytecode/spi25_rows.h"

namespace qv::bc {

BuiltFamily BuildSpi25Family()
{
    BuiltFamily f;
    Declarations& d = f.names;
    FamilyVars v{};
    DeclareSharedNames(f, v);

    const Func powerOn = d.Function("_FUN_POWERON");
    const Func powerOff = d.Function("_FUN_POWEROFF");
    const Func devInit = d.Function("_FUN_DEVINIT");
    const Func devReset = d.Function("_FUN_DEVRESET");
    const Func erase = d.Function("_FUN_ERASE");
    const Func protect = d.Function("_FUN_PROTECT");
    const Func unprotect = d.Function("_FUN_UNPROTECT");
    const Func readCfg = d.Function("_FUN_READCFG");
    const Func verifyCfg = d.Function("_FUN_VERIFYCFG");
    const Func blankCheckCfg = d.Function("_FUN_BLKCHKCFG");
    const Func waitReady = d.Function("_FUN_WAITREADY");
    // The names the memory group binds that this family leaves to the range workers and
    // the ID check (or has nothing to do for) are defined with no function behind them.
    DeclareAbsentFunctions(d, {"_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET", "_FUN_ERASE",
                               "_FUN_PROTECT", "_FUN_UNPROTECT", "_FUN_READCFG", "_FUN_VERIFYCFG", "_FUN_BLKCHKCFG"});

    FamilyRows w(f);
    w.Add(powerOn, "_FUN_POWERON", spi25::PowerOn(v));
    w.Add(powerOff, "_FUN_POWEROFF", spi25::PowerOff(v));
    w.Add(devInit, "_FUN_DEVINIT", spi25::DevInit(v));
    w.Add(devReset, "_FUN_DEVRESET", spi25::DevReset(v));
    w.Add(erase, "_FUN_ERASE", spi25::SectorErase(v, waitReady));
    w.Add(protect, "_FUN_PROTECT", spi25::Protect(v, waitReady));
    w.Add(unprotect, "_FUN_UNPROTECT", spi25::Unprotect(v, waitReady));
    w.Add(readCfg, "_FUN_READCFG", spi25::ReadConfig(v));
    w.Add(verifyCfg, "_FUN_VERIFYCFG", spi25::VerifyConfig(v));
    w.Add(blankCheckCfg, "_FUN_BLKCHKCFG", spi25::BlankCheckConfig(v));
    w.Add(waitReady, "_FUN_WAITREADY", spi25::WaitReady(v));
    FinishFamily(f);
    return f;
}

} // namespace qv::bc
