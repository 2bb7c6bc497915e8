#include "tools/bytecode/eeprom_family.h"

#include "platform/controller_codes.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace qv::bc {

namespace {

// Compared with Gt, so the limit itself still takes one address byte: a size of 0x800 keeps 1,
// 0x1000 gets 2.
constexpr uint64_t kOneAddressByteLimit = 0x800; // 24-series parts up to 2 KiB
constexpr int32_t kIdPageBytes = 0x20;

const std::vector<uint8_t> kZero8(8, 0);

RowBuilder PowerOn(const FamilyVars& v, const std::vector<std::pair<Pin, PinMode>>& pins)
{
    RowBuilder b;
    for (const auto& [pin, mode] : pins)
        b.SetPinMode(mode, pin);
    b.ControllerCmd(CTRL_GroundOn);
    b.PowerUp(v.vcc, v.tRamp); // ramp the supply to VCC
    b.ControllerCmd(CTRL_SupplyOn);
    b.DelayV(v.tPowerUp);
    b.ChipSelect(Pin{0});
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder PowerOff(const FamilyVars& v, std::initializer_list<Pin> pins)
{
    RowBuilder b;
    b.PowerDown(v.vcc, v.tRamp);
    b.ControllerCmd(CTRL_SupplyOff);
    b.ControllerCmd(CTRL_GroundOff);
    for (Pin p : pins)
        b.SetPinMode(PinMode::Input, p);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder Report(const FamilyVars& v)
{
    RowBuilder b;
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

// The write opcode instead of the read one for programming (codes 2 and 3).
void WriteOpcode(RowBuilder& b, const FamilyVars& v, uint8_t opcode)
{
    // Any other mode leaves the opcode alone, so the caller must have set the read opcode before
    // this.
    b.If(v.mode, Cmp::Eq, 2).SetBytes(v.opCode, 0, {opcode}).EndIf();
    b.If(v.mode, Cmp::Eq, 3).SetBytes(v.opCode, 0, {opcode}).EndIf();
}

RowBuilder MicrowireInit(const FamilyVars& v)
{
    RowBuilder b;
    // Both ends of the ramp are the same variable, so a "_VAR_VCC" changed since power-on takes
    // effect here.
    b.RampVcc(v.vcc, v.vcc, v.tRamp);
    b.SetBytes(v.wren, 0, {0x98}).SetBytes(v.wrdi, 0, {0x80}).SetBytes(v.addrCnt, 0, {1});
    b.SetBytes(v.opCode, 0, {0xC0});
    WriteOpcode(b, v, 0xA0);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder I2cInit(const FamilyVars& v)
{
    RowBuilder b;
    b.RampVcc(v.vcc, v.vcc, v.tRamp);
    b.SetBytes(v.addrCnt, 0, {1});
    b.If(v.chipSize, Cmp::Gt, kOneAddressByteLimit).SetBytes(v.addrCnt, 0, {2}).EndIf();
    b.SetBytes(v.opCode, 0, {0xA1});
    WriteOpcode(b, v, 0xA0);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

// Control 1011 from the identification page's buffer start (the device size less the
// page), else 1010; bit 0 clear for programming.
RowBuilder SelectIdPage(const FamilyVars& v)
{
    RowBuilder b;
    // The subtraction works on a copy because "_BUF_ChipSize" must keep the full size. With a size
    // of 0x2020 the copy becomes 0x2000, so buffer addresses from 0x2000 up select 0xB1 and lower
    // ones 0xA1.
    b.SetBytes(v.tmp, 0, kZero8).MoveBytes(v.tmp, 0, v.chipSize, 0, 8);
    b.ArithOp(Arith::Sub, v.tmp, kIdPageBytes);
    b.SetBytes(v.opCode, 0, {0xA1});
    b.If(v.bufAddress, Cmp::Ge, v.tmp).SetBytes(v.opCode, 0, {0xB1}).EndIf();
    // Masking keeps the area chosen above: 0xB1 becomes 0xB0 and 0xA1 becomes 0xA0. WriteOpcode
    // would put one fixed value over both.
    b.If(v.mode, Cmp::Eq, 2).LogicOp(Logic::And, v.opCode, 0xFE, 1).EndIf();
    b.If(v.mode, Cmp::Eq, 3).LogicOp(Logic::And, v.opCode, 0xFE, 1).EndIf();
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

// Lets several operations share one row; the report in "_BUF_DataIn" is then the called
// function's.
RowBuilder CallOnly(Func f)
{
    RowBuilder b;
    b.Call(f);
    return b;
}

struct Power {
    Func on, off, init, reset;
};

Power DeclarePower(Declarations& d)
{
    // A braced list is evaluated left to right, so the functions are numbered in this order.
    return {d.Function("_FUN_POWERON"), d.Function("_FUN_POWEROFF"), d.Function("_FUN_DEVINIT"),
            d.Function("_FUN_DEVRESET")};
}

const std::vector<std::pair<Pin, PinMode>> kI2cPins = {{kI2cA0, PinMode::Low},    {kI2cA1, PinMode::Low},
                                                       {kI2cA2, PinMode::Low},    {kI2cWp, PinMode::Low},
                                                       {kI2cSda, PinMode::Input}, {kI2cScl, PinMode::Input}};

// The numbers in p and v must come from the same family that w adds to.
void AddI2cPower(FamilyRows& w, const Power& p, const FamilyVars& v)
{
    w.Add(p.on, "_FUN_POWERON", PowerOn(v, kI2cPins));
    w.Add(p.off, "_FUN_POWEROFF", PowerOff(v, {kI2cA0, kI2cA1, kI2cA2, kI2cWp, kI2cSda, kI2cScl}));
    w.Add(p.init, "_FUN_DEVINIT", I2cInit(v));
    w.Add(p.reset, "_FUN_DEVRESET", Report(v));
}

} // namespace

BuiltFamily BuildMicrowireFamily()
{
    BuiltFamily f;
    FamilyVars v{};
    DeclareSharedNames(f, v);
    const Power p = DeclarePower(f.names);
    DeclareAbsentFunctions(f.names, {"_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET"});
    FamilyRows w(f);
    w.Add(p.on, "_FUN_POWERON",
          PowerOn(v, {{kMwCs, PinMode::Low},
                      {kMwSk, PinMode::Low},
                      {kMwDi, PinMode::Low},
                      {kMwOrg, PinMode::High},
                      {kMwDo, PinMode::Input}}));
    w.Add(p.off, "_FUN_POWEROFF", PowerOff(v, {kMwCs, kMwSk, kMwDi, kMwOrg, kMwDo}));
    w.Add(p.init, "_FUN_DEVINIT", MicrowireInit(v));
    // The closing write disable is the programming worker's.
    w.Add(p.reset, "_FUN_DEVRESET", Report(v));
    FinishFamily(f);
    return f;
}

BuiltFamily BuildI2cFamily()
{
    BuiltFamily f;
    FamilyVars v{};
    DeclareSharedNames(f, v);
    const Power p = DeclarePower(f.names);
    DeclareAbsentFunctions(f.names, {"_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET"});
    FamilyRows w(f);
    AddI2cPower(w, p, v);
    FinishFamily(f);
    return f;
}

BuiltFamily BuildI2cIdPageFamily()
{
    BuiltFamily f;
    FamilyVars v{};
    DeclareSharedNames(f, v);
    Declarations& d = f.names;
    const Power p = DeclarePower(d);
    const Func read = d.Function("_FUN_READ");
    const Func blankCheck = d.Function("_FUN_BLKCHK");
    const Func program = d.Function("_FUN_PROG");
    const Func verify = d.Function("_FUN_VERIFY");
    // The group does not bind this name, so it is not in the list of present functions below.
    const Func select = d.Function("_FUN_SELECTAREA");
    // The address-table binder looks these up; the ranges keep the device's own ends.
    d.AbsentVariable("_VAR_EndAddr");
    d.AbsentVariable("_VAR_EndErase");
    DeclareAbsentFunctions(d, {"_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET", "_FUN_READ",
                               "_FUN_BLKCHK", "_FUN_PROG", "_FUN_VERIFY"});
    FamilyRows w(f);
    AddI2cPower(w, p, v);
    // A call needs only the function's number, so the row of "_FUN_SELECTAREA" can be added after
    // its callers.
    w.Add(read, "_FUN_READ", CallOnly(select));
    w.Add(blankCheck, "_FUN_BLKCHK", CallOnly(select));
    w.Add(program, "_FUN_PROG", CallOnly(select));
    w.Add(verify, "_FUN_VERIFY", CallOnly(select));
    w.Add(select, "_FUN_SELECTAREA", SelectIdPage(v));
    FinishFamily(f);
    return f;
}

} // namespace qv::bc
