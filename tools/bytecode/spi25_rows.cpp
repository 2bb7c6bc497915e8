// Power, set-up, ready polling and sector erase of the 25-series family.
#include "platform/controller_codes.h"
#include "tools/bytecode/spi25_family.h"
#include "tools/bytecode/spi25_rows.h"

namespace qv::bc::spi25 {

RowBuilder PowerOn(const Vars& v)
{
    RowBuilder b;
    b.SetPinMode(PinMode::High, kSpiCs).SetPinMode(PinMode::High, kSpiWp).SetPinMode(PinMode::High, kSpiHold);
    b.SetPinMode(PinMode::Low, kSpiSck).SetPinMode(PinMode::Low, kSpiSi).SetPinMode(PinMode::Input, kSpiSo);
    b.ControllerCmd(CTRL_GroundOn);
    b.PowerUp(v.vcc, v.tRamp); // ramp the supply to VCC
    b.ControllerCmd(CTRL_SupplyOn);
    b.DelayV(v.tPowerUp);
    b.ChipSelect(kSpiCs);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder PowerOff(const Vars& v)
{
    RowBuilder b;
    b.PowerDown(v.vcc, v.tRamp);
    b.ControllerCmd(CTRL_SupplyOff);
    b.ControllerCmd(CTRL_GroundOff);
    for (Pin p : {kSpiCs, kSpiSo, kSpiWp, kSpiSi, kSpiSck, kSpiHold})
        b.SetPinMode(PinMode::Input, p);
    b.SetBytes(v.dataIn, 0, {kAllModules});
    return b;
}

RowBuilder DevInit(const Vars& v)
{
    RowBuilder b;
    // Every step starts here, so a changed "_VAR_VCC" (the verify levels) takes effect.
    b.RampVcc(v.vcc, v.vcc, v.tRamp);
    b.SetBytes(v.wren, 0, {SPI25_WREN}).SetBytes(v.wrdi, 0, {SPI25_WRDI}).SetBytes(v.rdsr, 0, {SPI25_RDSR});
    b.SetBytes(v.wrr, 0, {SPI25_WRR}).SetBytes(v.se, 0, {SPI25_SE}).SetBytes(v.be, 0, {SPI25_BE});
    b.SetBytes(v.pp, 0, {SPI25_PP}).SetBytes(v.rd, 0, {SPI25_RD}).SetBytes(v.frd, 0, {SPI25_FRD});
    b.SetBytes(v.rdid, 0, {SPI25_RDID}).SetBytes(v.rcr, 0, {SPI25_RDSR});
    // Parts beyond 16 MiB take four address bytes; they power up in 3-byte mode.
    b.If(v.chipSize, Cmp::Gt, k3ByteLimit);
    b.SetBytes(v.addrCnt, 0, {4}).SendByte(SPI25_EN4B);
    b.Else();
    b.SetBytes(v.addrCnt, 0, {3});
    b.EndIf();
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

RowBuilder WaitReady(const Vars& v)
{
    RowBuilder b;
    b.SetBytes(v.status, 0, {SPI25_SR_WIP, 0, 0, 0, 0, 0, 0, 0});
    b.SetBytes(v.count, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    b.SetBytes(v.limit, 0, {0, 0, 0, 0, 0, 0, 0, 0}).GetVar(v.limit, 0, 4, v.pollLimit);
    b.While(v.status, Cmp::And, SPI25_SR_WIP);
    b.If(v.count, Cmp::Ge, v.limit).Break().EndIf();
    b.DelayV(v.tPoll);
    b.SendBufByteRead(v.rdsr, 0, 1, v.status);
    b.Inc(v.count);
    b.EndWhile();
    b.If(v.status, Cmp::And, SPI25_SR_WIP)
        .SetBytes(v.dataIn, 0, {0x00})
        .Else()
        .SetBytes(v.dataIn, 0, {kAllModules})
        .EndIf();
    return b;
}

RowBuilder SectorErase(const Vars& v, Func wait, const Func* before)
{
    RowBuilder b;
    if (before != nullptr)
        b.Call(*before);
    b.SendBufByte(v.wren, 0).QueueBufByte(v.se, 0);
    b.If(v.addrCnt, Cmp::Eq, 4).QueueBufByte(v.address, 3).EndIf();
    b.QueueBufByte(v.address, 2).QueueBufByte(v.address, 1).SendBufByte(v.address, 0);
    b.Call(wait);
    return b;
}

} // namespace qv::bc::spi25
