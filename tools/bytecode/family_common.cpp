#include "tools/bytecode/family_common.h"

#include <algorithm>

namespace qv::bc {

namespace {

// A buffer variable, and where its number is kept (null: declared only).
struct BufferName {
    const char* name;
    // A member pointer, so a table entry can name the field to fill in whichever FamilyVars the
    // caller passes.
    BufVar FamilyVars::*var;
};
using V = FamilyVars;
// The names every memory family shares, in the sample library's order.
// clang-format off
const BufferName kSharedBuffers[] = {
    {"_BUF_Address", &V::address}, {"_BUF_BufAddress", &V::bufAddress}, {"_BUF_ChipSize", &V::chipSize},
    {"_BUF_DataIn", &V::dataIn}, {"_BUF_DataOut", &V::dataOut}, {"_BUF_DevCode", &V::devCode},
    {"_BUF_DevDev", &V::devDev}, {"_BUF_ManCode", &V::manCode}, {"_BUF_ManDev", &V::manDev},
    {"_BUF_Mode", &V::mode}, {"_BUF_OpCode", &V::opCode}, {"_BUF_SpiAddrCnt", &V::addrCnt},
    {"_BUF_SpiBE", &V::be}, {"_BUF_SpiCESel", nullptr}, {"_BUF_SpiFRD", &V::frd},
    {"_BUF_SpiOTPP", nullptr}, {"_BUF_SpiOTPR", nullptr}, {"_BUF_SpiPP", &V::pp},
    {"_BUF_SpiRCR", &V::rcr}, {"_BUF_SpiRD", &V::rd}, {"_BUF_SpiRDID", &V::rdid},
    {"_BUF_SpiRDSR", &V::rdsr}, {"_BUF_SpiSE", &V::se}, {"_BUF_SpiWRDI", &V::wrdi},
    {"_BUF_SpiWREN", &V::wren}, {"_BUF_SpiWRR", &V::wrr}, {"_BUF_SysPage", nullptr},
    {"_BUF_System", &V::system},
};
// clang-format on
// Every family's own.
const BufferName kOwnBuffers[] = {
    {"_BUF_Status", &V::status},
    {"_BUF_Count", &V::count},
    {"_BUF_Limit", &V::limit},
    {"_BUF_Tmp", &V::tmp},
};

// The "_FUN_" names the memory group binds, and other families' functions.
// clang-format off
const char* const kGroupFunctions[] = {
    "_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET", "_FUN_GETID", "_FUN_READ", "_FUN_READCFG",
    "_FUN_BLKCHK", "_FUN_BLKCHKCFG", "_FUN_PROG", "_FUN_VERIFY", "_FUN_VERIFYCFG", "_FUN_ERASE", "_FUN_PROTECT",
    "_FUN_PREUNPROTECT", "_FUN_UNPROTECT", "_FUN_UNLOCK", "_FUN_ENGINEER", "_FUN_DNLDGETID", "_FUN_DNLDREAD",
    "_FUN_DNLDREADCFG", "_FUN_DNLDBLKCHK", "_FUN_DNLDBLKCHKCFG", "_FUN_DNLDPROG", "_FUN_DNLDPROGVER",
    "_FUN_DNLDVERIFY", "_FUN_DNLDVERIFYCFG", "_FUN_DNLDPREERASE", "_FUN_DNLDERASE", "_FUN_DNLDPROTECT",
    "_FUN_DNLDUNPROTECT", "_FUN_DNLDUNLOCK", "_FUN_DNLDENGINEER", "_FUN_XC3S50Data",
};
// clang-format on

void Declare(Declarations& d, FamilyVars& v, const BufferName& b)
{
    const BufVar n = d.Buffer(b.name);
    // Entries without a field still take up a number; going through a null member pointer would be
    // undefined.
    if (b.var != nullptr)
        v.*b.var = n;
}

} // namespace

void DeclareSharedNames(BuiltFamily& f, FamilyVars& v)
{
    Declarations& d = f.names;
    for (const BufferName& b : kSharedBuffers)
        Declare(d, v, b);
    f.sharedBuffers = d.BufferCount();
    for (const BufferName& b : kOwnBuffers)
        Declare(d, v, b);

    v.vcc = d.Variable("_VAR_VCC", FamVarRecord::Voltage(0, 1, kFamilyMillivolts, 0, 0));
    d.Variable("_VAR_VPP", FamVarRecord::Voltage(0, 0, kFamilyMillivolts, 0, 0));
    v.page = d.Variable("_VAR_Page", FamVarRecord::Constant(0, 0, 256));
    v.clockRate = d.Variable("_VAR_ClockRate", FamVarRecord::Constant(0, 1, 30'000'000));
    d.Variable("_VAR_tWP", FamVarRecord::Timing(0, 1, 1, 50));
    d.Variable("_VAR_tW", FamVarRecord::Timing(0, 1, 1, 50));
    d.Variable("_VAR_addCnt", FamVarRecord::Constant(0, 0, 8));
    d.Variable("_VAR_cmdCnt", FamVarRecord::Constant(0, 0, 9));
    d.Variable("_VAR_dataCnt", FamVarRecord::Constant(0, 0, 16));
    f.sharedVariables = d.VariableCount();
    // Supplies a socket of these families does not use.
    for (const char* name : {"_VAR_VCCO", "_VAR_VREF", "_VAR_VCLAMP"})
        d.Variable(name, FamVarRecord::Voltage(0, 0, 0, 0, 0));
    v.tRamp = d.Variable("_VAR_tRamp", FamVarRecord::Timing(0, 0, 1, 10));       // 1 ms
    v.tPowerUp = d.Variable("_VAR_tPowerUp", FamVarRecord::Timing(0, 1, 1, 50)); // 5 ms
    v.tPoll = d.Variable("_VAR_tPoll", FamVarRecord::Timing(0, 0, 1, 10));       // 1 ms
    v.pollLimit = d.Variable("_VAR_PollLimit", FamVarRecord::Constant(0, 0, kFamilyPollLimit));
}

void DeclareAbsentFunctions(Declarations& d, std::initializer_list<const char*> present)
{
    // Names are compared by content. A misspelt entry in the present list has no effect, and the
    // real name is then declared absent as well as being a function.
    for (const char* name : kGroupFunctions)
        if (std::none_of(present.begin(), present.end(), [name](const char* p) { return std::string(p) == name; }))
            d.AbsentFunction(name);
}

void FamilyRows::Add(const Func& fn, const std::string& name, const RowBuilder& b)
{
    BuiltFunction out;
    out.name = name;
    out.number = fn.n;
    std::string why;
    // Finish stands first in the condition because it also fills the row; after the && it would be
    // skipped for rows that follow an error.
    if (!b.Finish(out.row, why) && f_.error.empty())
        f_.error = name + ": " + why;
    // Appended even when the row failed, so the list is usable only while the family's error is
    // empty.
    f_.functions.push_back(std::move(out));
}

void FinishFamily(BuiltFamily& f)
{
    // Appends eight entries, matching pinMapSize, so a second call on the same family would double
    // the map.
    for (uint8_t i = 0; i < 8; ++i)
        f.pinMap.push_back(PinMapEntry{static_cast<int16_t>(i), i, 0});
    // List 0: the supply pins, left out of the contact check.
    f.pinGroups.push_back(PinGroup{0, {3, 7}});
    // A row error already recorded takes precedence over the declarations' error.
    if (!f.names.Ok() && f.error.empty())
        f.error = f.names.Error();
}

} // namespace qv::bc
