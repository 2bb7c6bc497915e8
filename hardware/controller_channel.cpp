// The bit-banged channel to the programmer's controller: bytes, frames, code commands,
// the indicator, memory reads, the serial number and the supply calibration record.
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

#include "hardware/cspi25xx.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

namespace proto = qv::bridge::protocol;

namespace {

// Handshake operands: the run-time library's generator, seeded with the time at start-up.
uint8_t RandomOperand()
{
    // Built on the first call and kept, so later operands continue one sequence instead of
    // repeating the first value within the same second.
    static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
    return static_cast<uint8_t>(generator() & 0xFF);
}

} // namespace

// A failed pin write or read skips the later pin steps of the byte; the fast-mode brackets
// still run, so that the bridge never stays in fast mode.
int CSPI25XX::SendControllerByte(uint8_t value)
{
    auto& lib = Lib();
    const Handle h = m_hDevice;
    bool brackets = lib.SPI_SetGPIOFast(h, 1, 0) == 0;
    bool pins = true;
    // Most significant bit first: 0xA0 goes out as 1, 0, 1 and five zeros. The data pin is set
    // before the clock rises, and the clock ends low, ready for the next bit.
    for (int bit = 7; pins && bit >= 0; --bit) {
        pins = SetPin(h, proto::kPinCtrlDataIn, (value >> bit) & 1) && SetPin(h, proto::kPinCtrlClock, 1)
               && SetPin(h, proto::kPinCtrlClock, 0);
    }
    brackets = lib.SPI_SetGPIOFast(h, 1, 1) == 0 && brackets;
    // Value 2 releases the data pin, as the contact scan does with socket pins, so it is not left
    // driven between bytes.
    pins = pins && SetPin(h, proto::kPinCtrlDataIn, 2);
    brackets = lib.SPI_SetGPIOFast(h, 0, 0) == 0 && brackets;
    return pins && brackets ? 1 : 0;
}

// Fast mode is entered and left again for every bit, because the data pin is read only after the
// last bracket call. `out` may be null and is written only when the whole byte succeeded.
int CSPI25XX::ReceiveControllerByte(uint8_t* out)
{
    auto& lib = Lib();
    const Handle h = m_hDevice;
    uint8_t value = 0;
    bool brackets = true, pins = true;
    for (int bit = 0; bit < 8; ++bit) {
        uint8_t level = 0;
        brackets = lib.SPI_SetGPIOFast(h, 1, 0) == 0 && brackets;
        pins = pins && SetPin(h, proto::kPinCtrlClock, 0) && SetPin(h, proto::kPinCtrlClock, 0);
        brackets = lib.SPI_SetGPIOFast(h, 1, 1) == 0 && brackets;
        pins = pins && SetPin(h, proto::kPinCtrlClock, 1);
        brackets = lib.SPI_SetGPIOFast(h, 0, 0) == 0 && brackets;
        pins = pins && GetPin(h, proto::kPinCtrlDataOut, &level);
        // The first bit received ends as bit 7: levels 1, 0, 1 followed by five zeros build 0xA0.
        value = static_cast<uint8_t>((value << 1) | (level & 1));
    }
    // The loop leaves the clock high; it goes low here because the next byte starts from a low
    // clock.
    pins = pins && SetPin(h, proto::kPinCtrlClock, 0);
    if (!pins || !brackets)
        return 0;
    if (out)
        *out = value;
    return 1;
}

// Pin 13 is held low for the whole exchange. Success means only that the bytes moved: callers
// check the acknowledgement and check byte themselves, and must test the result first, as a failed
// frame can leave `reply` partly filled.
int CSPI25XX::RunFrame(const uint8_t* request, int requestCount, uint32_t waitMs, uint8_t* reply, int replyCount)
{
    bool ok = SetPin(m_hDevice, proto::kPinCtrlFrame, 0);
    for (int i = 0; ok && i < requestCount; ++i)
        ok = SendControllerByte(request[i]);
    if (waitMs)
        Sleep(waitMs);
    for (int i = 0; ok && i < replyCount; ++i)
        ok = ReceiveControllerByte(&reply[i]);
    // The frame always ends, so that the next one starts from pin 13 high.
    bool ended = SetPin(m_hDevice, proto::kPinCtrlFrame, 1);
    return ok && ended ? 1 : 0;
}

// The controller echoes the code inverted, so 0x05 must come back as 0xFA. The cast is needed
// because ~code is an int, here -6, which would never equal a reply byte.
int CSPI25XX::SendControllerCommand(uint8_t code)
{
    const uint8_t request[2] = {proto::kCmdCode, code};
    uint8_t reply[3] = {};
    int ok = RunFrame(request, 2, 0, reply, 3);
    Sleep(1);
    return ok && reply[0] == proto::Acknowledge(proto::kCmdCode) && reply[1] == static_cast<uint8_t>(~code)
                   && reply[2] == proto::CheckByte(proto::kCmdCode, &reply[1], 1)
               ? 1
               : 0;
}

// Every indicator code is sent after a prefix command. Contact indicators are first mapped to a
// state and closed with a pattern end. A code of neither kind sends nothing and counts as success.
int CSPI25XX::SetIndicator(uint8_t code)
{
    if (IsIndicatorState(code))
        return SendControllerCommand(CTRL_IndicatorPrefix) && SendControllerCommand(code);
    if (IsContactIndicator(code)) {
        return SendControllerCommand(CTRL_IndicatorPrefix) && SendControllerCommand(ContactIndicatorState(code))
               && SendControllerCommand(IND_PatternEnd);
    }
    return 1;
}

// The address travels low byte first, so 0x4865 is sent as 65 48. Of the five reply bytes, the
// check covers the middle three and the last of those is the value. Addresses below the readable
// range fail without a frame.
int CSPI25XX::ReadControllerMemory(uint16_t address, uint8_t* out)
{
    if (address < proto::kLowestReadableAddress)
        return 0;
    const uint8_t request[3] = {proto::kCmdMemoryRead, static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(address >> 8)};
    uint8_t reply[5] = {};
    if (!RunFrame(request, 3, 2, reply, 5))
        return 0;
    if (reply[0] != proto::Acknowledge(proto::kCmdMemoryRead)
        || reply[4] != proto::CheckByte(proto::kCmdMemoryRead, &reply[1], 3))
        return 0;
    if (out)
        *out = reply[3];
    return 1;
}

int CSPI25XX::SetDacRamp(uint8_t fromLevel, uint8_t toLevel, uint16_t step)
{
    const uint8_t request[5] = {proto::kCmdSupplyRamp, fromLevel, toLevel, static_cast<uint8_t>(step & 0xFF),
                                static_cast<uint8_t>(step >> 8)};
    uint8_t reply[6] = {};
    int ok = RunFrame(request, 5, 2, reply, 6);
    // The ramp runs about a millisecond per level.
    const int levels = fromLevel > toLevel ? fromLevel - toLevel : toLevel - fromLevel;
    // The wait also follows a failed frame. From 0 to 200 it sleeps 201 ms; equal levels still
    // give 1 ms.
    Sleep(static_cast<uint32_t>(levels) + 1);
    return ok && reply[0] == proto::Acknowledge(proto::kCmdSupplyRamp)
                   && reply[5] == proto::CheckByte(proto::kCmdSupplyRamp, &reply[1], 4)
               ? 1
               : 0;
}

// Runs its own frame instead of RunFrame, which would stop at the first failed byte. In each step
// the call stands before `&& ok`, so that an earlier failure cannot short-circuit it.
int ReadAdc(uint16_t* value)
{
    CSPI25XX& p = *theProgrammer;
    // Every step runs whatever failed before it.
    bool ok = p.SetPinMode(proto::kPinCtrlFrame, 0) != 0;
    ok = p.SendControllerByte(proto::kCmdMeasure) && ok;
    ok = p.SendControllerByte(1) && ok;
    Sleep(50);
    uint8_t reply[5] = {};
    for (auto& byte : reply)
        ok = p.ReceiveControllerByte(&byte) && ok;
    ok = p.SetPinMode(proto::kPinCtrlFrame, 1) && ok;
    if (!ok || reply[0] != proto::Acknowledge(proto::kCmdMeasure)
        || reply[4] != proto::CheckByte(proto::kCmdMeasure, &reply[1], 3))
        return 0;
    // Low byte first: reply[2] = 0x34 and reply[3] = 0x12 give 0x1234.
    if (value)
        *value = static_cast<uint16_t>(reply[3] * 256 + reply[2]);
    return 1;
}

// Two answers must match: the operand inverted (0x3C returns as 0xC3) and the value
// HandshakeAnswer derives from it.
int CSPI25XX::ControllerHandshake(uint8_t operand)
{
    const uint8_t request[2] = {proto::kCmdHandshake, operand};
    uint8_t reply[3] = {};
    if (!RunFrame(request, 2, 0, reply, 3))
        return 0;
    return reply[0] == proto::Acknowledge(proto::kCmdHandshake) && reply[1] == static_cast<uint8_t>(~operand)
                   && reply[2] == proto::HandshakeAnswer(operand)
               ? 1
               : 0;
}

// RunFrame cannot serve here, because the reply's length is known only once its second byte has
// arrived.
int CSPI25XX::ReadFirmwareVersion(char* text, uint32_t size)
{
    // Reply buffer: ack, length, at most 62 text bytes; the sum comes after them.
    uint8_t reply[64] = {};
    uint8_t sum = 0;
    const uint8_t request = proto::kCmdFirmwareVersion;
    bool ok = SetPin(m_hDevice, proto::kPinCtrlFrame, 0) && SendControllerByte(request);
    ok = ok && ReceiveControllerByte(&reply[0]) && ReceiveControllerByte(&reply[1]);
    const int n = reply[1];
    // A length the buffer cannot hold is a failed frame, not an overrun.
    bool fits = n <= proto::kMaxFirmwareText;
    for (int i = 0; ok && fits && i < n; ++i)
        ok = ReceiveControllerByte(&reply[2 + i]);
    ok = ok && fits && ReceiveControllerByte(&sum);
    bool ended = SetPin(m_hDevice, proto::kPinCtrlFrame, 1);
    // The sum covers the acknowledgement, the length and the text. `ok` must be tested before it:
    // a length that does not fit has already cleared `ok`, which keeps Sum8 inside the buffer.
    if (!ok || !ended || reply[0] != proto::Acknowledge(proto::kCmdFirmwareVersion) || proto::Sum8(reply, 2 + n) != sum)
        return 0;
    if (text && size > 0) {
        // Long text is cut to leave room for the terminator: with size 8 and 20 bytes received, 7
        // are kept. The test for size > 0 keeps size - 1 from wrapping.
        uint32_t keep = static_cast<uint32_t>(n) < size - 1 ? static_cast<uint32_t>(n) : size - 1;
        std::memcpy(text, &reply[2], keep);
        text[keep] = 0;
    }
    return 1;
}

// Each of the seven serial bytes is read after a fresh handshake; the sum byte follows the last
// one directly, and one more handshake closes the sequence. `out` is filled only after the sum
// matches.
int CSPI25XX::ReadSerialNumber(ProgrammerSerial* out)
{
    uint8_t bytes[7] = {};
    uint8_t sum = 0;
    bool ok = true;
    for (int i = 0; ok && i < 7; ++i)
        ok = ControllerHandshake(RandomOperand())
             && ReadControllerMemory(static_cast<uint16_t>(proto::kSerialAddress + i), &bytes[i]);
    ok = ok && ReadControllerMemory(static_cast<uint16_t>(proto::kSerialAddress + 7), &sum);
    ok = ok && ControllerHandshake(RandomOperand());
    if (!ok || proto::Sum8(bytes, 7) != sum)
        return 0;
    if (out)
        std::memcpy(out->bytes, bytes, 7);
    return 1;
}

// The first failed read ends the call, so on a 0 return the arrays may already hold some new
// bytes.
int CSPI25XX::ReadDiagnosticBlocks(uint8_t out32[32], uint8_t out12[12])
{
    for (int i = 0; i < 12; ++i)
        if (!ReadControllerMemory(static_cast<uint16_t>(0x4865 + i), &out12[i]))
            return 0;
    for (int i = 0; i < 32; ++i)
        if (!ReadControllerMemory(static_cast<uint16_t>(0x8FE0 + i), &out32[i]))
            return 0;
    return 1;
}

// The return value tells whether the record could be read, `state` whether it is usable; a
// readable but invalid record returns 1 with state 0. Layout: slope in bytes 0 to 3, offset in 4
// to 7, a signed word low byte first in 8 and 9, then the sum of those ten. The members change
// only for a valid record.
int CSPI25XX::LoadVccCalibration(int32_t* state)
{
    uint8_t record[11] = {};
    bool ok = true;
    for (int i = 0; ok && i < 11; ++i)
        ok = ReadControllerMemory(static_cast<uint16_t>(proto::kCalibrationAddress + i), &record[i]);
    bool valid = false;
    if (ok && proto::Sum8(record, 10) == record[10]) {
        float slope, offset;
        std::memcpy(&slope, &record[0], 4);
        std::memcpy(&offset, &record[4], 4);
        // A record of zeros passes its sum; a slope that is not a positive number is no
        // calibration.
        if (std::isfinite(slope) && slope > 0.0f && std::isfinite(offset)) {
            m_fVccSlope = slope;
            m_fVccOffset = offset;
            m_nVccCalWord = static_cast<int16_t>(record[8] | (record[9] << 8));
            valid = true;
        }
    }
    if (state)
        *state = valid ? 1 : 0;
    return ok ? 1 : 0;
}

// Inverts volts = offset + slope * level. With offset 0.5 and slope 0.02, 3.3 V gives level 140.
// Volts, offset and slope must share one unit.
int VccLevelFor(float volts, float offset, float slope, uint8_t* level)
{
    if (!std::isfinite(slope) || !(slope > 0.0f) || !std::isfinite(offset) || !std::isfinite(volts))
        return 0;
    const float x = (volts - offset) / slope;
    uint8_t result;
    // Out-of-range values are settled before the conversion to int, which is undefined for values
    // an int cannot hold. An overflow to plus infinity gives 255, to minus infinity 0.
    if (!std::isfinite(x) || x >= 255.0f) {
        result = x > 0 ? 255 : 0;
    } else if (x <= 0.0f) {
        result = 0;
    } else {
        const int whole = static_cast<int>(x); // toward zero
        const float fraction = x - static_cast<float>(whole);
        // Rounds up from a fraction of 0.2, not 0.5: 100.25 becomes 101, while 100.1 stays 100.
        int l = static_cast<double>(fraction) >= 0.2 ? whole + 1 : whole;
        result = static_cast<uint8_t>(l > 255 ? 255 : l);
    }
    if (level)
        *level = result;
    return 1;
}

int SetVccVolts(float volts)
{
    CSPI25XX& p = *theProgrammer;
    // The calibration is loaded on first need. The load stores its verdict in m_bCalibrated, so
    // after a failed read or an invalid record it stays 0 and the next call tries again.
    if (p.m_bCalibrated == 0 && !p.LoadVccCalibration(&p.m_bCalibrated))
        return 0;
    // Without a valid calibration the supply cannot be set: a failure, not a silent success.
    if (p.m_bCalibrated != 1)
        return 0;
    uint8_t level = 0;
    if (!VccLevelFor(volts, p.m_fVccOffset, p.m_fVccSlope, &level))
        return 0;
    // Equal ends make a ramp of no levels, so the supply is set to the level in one step.
    return p.SetDacRamp(level, level, 4096);
}

int RampVcc(int32_t fromMillivolts, int32_t toMillivolts, int32_t rampTime)
{
    CSPI25XX& p = *theProgrammer;
    // The calibration is in volts, so both terms are scaled to match the millivolt arguments. It
    // is not loaded here: while the slope is not positive, any non-zero end fails in VccLevelFor.
    // Zero millivolts skips the conversion and means level 0.
    const float offset = p.m_fVccOffset * 1000.0f;
    const float slope = p.m_fVccSlope * 1000.0f;
    uint8_t from = 0, to = 0;
    if (fromMillivolts != 0 && !VccLevelFor(static_cast<float>(fromMillivolts), offset, slope, &from))
        return 0;
    if (toMillivolts != 0 && !VccLevelFor(static_cast<float>(toMillivolts), offset, slope, &to))
        return 0;
    const int64_t d = from > to ? from - to : to - from;
    // The time is shared out per level: 10000 over 100 levels is 100, less 64, times 12, giving
    // 432. A share of 64 or less would give zero or below and is raised to 1. The 64-bit type
    // keeps the product from overflowing, and the upper limit fits the two bytes in the frame.
    int64_t step = d >= 1 ? (static_cast<int64_t>(rampTime) / d - 64) * 12 : 1;
    if (step < 1)
        step = 1;
    if (step > 0xFFFF)
        step = 0xFFFF;
    return p.SetDacRamp(from, to, static_cast<uint16_t>(step));
}

int ConnectProgrammer(ProgrammerSerial* serial)
{
    CSPI25XX& p = *theProgrammer;
    ProgrammerSerial found;
    p.Close();
    // Cleared before the open, so that a caller never sees an old serial number after a failure.
    if (serial)
        *serial = ProgrammerSerial{};
    if (!p.OpenDevice(found))
        return 0;
    static const uint8_t lamp[7] = {IND_Pass, IND_Off, IND_Fail, IND_Off, IND_Busy, IND_Off, IND_Pass};
    // Each lamp command needs a valid reply, so the sequence also proves the channel. After a
    // failure no more commands are sent, but the pauses still run, 300 ms in total.
    bool ok = true;
    for (int i = 0; i < 7; ++i) {
        ok = ok && p.SendControllerCommand(CTRL_IndicatorPrefix) && p.SendControllerCommand(lamp[i]);
        if (i < 6)
            Sleep(50);
    }
    if (!ok) {
        // A controller that fails the lamp test is no usable programmer.
        p.Close();
        p.m_bConnected = 0;
        return 0;
    }
    if (serial)
        *serial = found;
    return 1;
}

// The order matters: the frame pin goes high and the clock low before the first command, since
// every frame starts from there. The DAC is set to 0 before the supply is switched on, so the
// voltage climbs from zero to the default level. The first failure ends the chain with the earlier
// steps still in force.
int CSPI25XX::PowerUp()
{
    return SetPinMode(proto::kPinCtrlFrame, 1) && SetPinMode(proto::kPinCtrlDataIn, 2)
           && SetPinMode(proto::kPinCtrlDataOut, 2) && SetPinMode(proto::kPinCtrlClock, 0)
           && SendControllerCommand(CTRL_ModeRun) && SendControllerCommand(CTRL_GroundOn) && SetDacRamp(0, 0, 1000)
           && SendControllerCommand(CTRL_SupplyOn) && SendControllerCommand(CTRL_PullUpsOn)
           && SetDacRamp(0, m_nDefaultVccLevel, 1000) && SendControllerCommand(CTRL_IndicatorPrefix)
           && SendControllerCommand(IND_Busy);
}

// The supply is ramped down to 0 before anything is switched off; pull-ups, supply and ground then
// go in the reverse of the order in which PowerUp enabled them. A failed step skips all that
// follow.
int CSPI25XX::PowerDown()
{
    return SetDacRamp(m_nDefaultVccLevel, 0, 1000) && SendControllerCommand(CTRL_PullUpsOff)
           && SendControllerCommand(CTRL_SupplyOff) && SendControllerCommand(CTRL_GroundOff)
           && SendControllerCommand(CTRL_IndicatorPrefix) && SendControllerCommand(IND_Pass)
           && SendControllerCommand(IND_PatternEnd);
}
