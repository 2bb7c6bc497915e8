#include "tools/bytecode/spi25_family.h"

#include "tools/bytecode/spi25_rows.h"

namespace qvbc {

namespace {

using spi25::Vars;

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

    v.vcc = d.Variable("_VAR_VCC", FamVarRecord::Voltage(0, 1, kSpi25Millivolts, 0, 0));
    d.Variable("_VAR_VPP", FamVarRecord::Voltage(0, 0, kSpi25Millivolts, 0, 0));
    v.page = d.Variable("_VAR_Page", FamVarRecord::Constant(0, 0, kSpi25PageBytes));
    v.clockRate = d.Variable("_VAR_ClockRate", FamVarRecord::Constant(0, 1, kSpi25ClockHz));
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
    v.pollLimit = d.Variable("_VAR_PollLimit", FamVarRecord::Constant(0, 0, kSpi25PollLimit));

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

    // Defined with no function behind them: the names the memory group binds that this
    // family leaves to the range workers and the ID check (or has nothing to do for),
    // and other families' functions.
    for (const char* name : {"_FUN_GETID", "_FUN_READ", "_FUN_BLKCHK", "_FUN_PROG", "_FUN_VERIFY",
                             "_FUN_PREUNPROTECT", "_FUN_UNLOCK", "_FUN_ENGINEER", "_FUN_DNLDGETID",
                             "_FUN_DNLDREAD", "_FUN_DNLDREADCFG", "_FUN_DNLDBLKCHK", "_FUN_DNLDBLKCHKCFG",
                             "_FUN_DNLDPROG", "_FUN_DNLDPROGVER", "_FUN_DNLDVERIFY", "_FUN_DNLDVERIFYCFG",
                             "_FUN_DNLDPREERASE", "_FUN_DNLDERASE", "_FUN_DNLDPROTECT", "_FUN_DNLDUNPROTECT",
                             "_FUN_DNLDUNLOCK", "_FUN_DNLDENGINEER", "_FUN_XC3S50Data"})
        d.AbsentFunction(name);

    FamilyWriter w(f);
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

    for (uint8_t i = 0; i < 8; ++i)
        f.pinMap.push_back(PinMapEntry{static_cast<int16_t>(i), i, 0});
    // List 0: the supply pins, left out of the contact check.
    f.pinGroups.push_back(PinGroup{0, {kSpiGnd.n, kSpiVcc.n}});
    if (!d.Ok() && f.error.empty())
        f.error = d.Error();
    return f;
}

} // namespace qvbc
