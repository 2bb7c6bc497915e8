// What the program and the simulated programmer agree on beyond the bridge calls
// themselves: the controller channel on the high port, its frames and check bytes, the
// meaning of the fast-GPIO brackets and how the I2C calls map to bus transactions.
//
// Controller channel (high port; pin numbers are the program's, 1..16):
//   pin 12 (high bit 3) clock, idle low.
//   pin 13 (high bit 4) frame, idle high; a falling edge starts a frame (the controller
//          forgets any half-received request), a rising edge ends it.
//   pin 14 (high bit 5) reset, low = controller held in reset (all switches off, indicator
//          off, parser cleared); the controller runs again when it goes high.
//   pin 15 (high bit 6) data to the controller; the controller samples it on every rising
//          edge of pin 12 while it is receiving a request.
//   pin 16 (high bit 7) data from the controller, high when it has nothing to send.
//          While it sends a reply, the controller puts the next bit (most significant
//          first) on pin 16 at each rising edge of pin 12; the PC reads it after that edge.
// A request is complete after the bytes its command needs (kRequestBytes); the controller
// then acts on it and, when its reply is ready (kReplyDelayMicros after the request), sends
// the reply. Read before that, or after the reply is exhausted, pin 16 shows 1 (0xFF
// bytes). A command byte the controller does not know gets no reply at all (0xFF bytes, so
// the acknowledge does not match). While a code command or a supply ramp is still being
// carried out (kCodeBusyMicros, kRampMicrosPerLevel per level), a new frame is ignored.
//
// SPI_SetGPIOFast (handle, a, b): a = 1 puts the lines in fast mode; b is the phase within
// a bit-banged byte: 0 while the PC shifts bits, 1 for the closing writes. (0, 0) leaves
// fast mode. (0, 1) is not a valid pair (kStatusInvalidParameter). The brackets have no
// effect on the lines' levels. In fast mode SPI_SetHiSpeedGPIOs has no settle read and is
// queued as one set-bits command of the high port (and one of the low port when that
// changes), every write its own command in the order written, a write that repeats the
// levels included: a repeat holds the levels for one more command. The queue goes out in
// one USB write when fast mode ends or ahead of the next exchange (a read of the lines, a
// frame), so each level lasts one engine command and the PC's writes, not its calls,
// pace the controller's clock.
//
// SPI frames: chip select goes active (low when its idle level is high), the control bits
// and then the data bits are clocked out on the data-out line, MSB first, data changing on
// the falling clock edge and sampled by the chip on the rising edge (the program passes the
// positive-edge flag 0); reads sample data-in after the rising edge. (The flag names the
// edge the data line changes on, for writes and reads alike: set, data out changes on the
// rising edge and data in is sampled on the falling one.) Chip select returns to idle at
// the end of the frame. A frame whose bit count is not a multiple of 8 is a
// Microwire bit stream (chip select idle low).
//
// I2C calls, as bus transactions:
//   I2C_GHKFF (w bytes, n, stopAfterRead, ackRetries, speedMode, r buffer, m):
//     n > 1 and m > 0: START, w[0] & 0xFE, w[1..n-1], repeated START, w[0] | 1,
//                      m bytes read (master ack on all but the last), STOP.
//     n = 1 and m > 0: START, w[0] | 1, m bytes read, STOP.
//     m = 0:           START, w[0..n-1], STOP.
//     A control byte that is not acknowledged is retried up to ackRetries times, 1 ms
//     apart (STOP, wait, START, control byte); any other byte not acknowledged ends the
//     transaction with STOP and kStatusNack. (The MPSSE driver learns of the acknowledges
//     of a run of bytes in one exchange: the bytes of that run after the one refused are
//     still clocked before the STOP.)
//   I2C_JGHGH (c bytes, n, startMode, ackRetries, ackMode, speedMode, data, count,
//              waitMode, waitMs, pages {count, size}):
//     for each page p of pages->count: START, the control bytes with the address advanced
//     by p x size (address bytes c[1..n-1] most significant first; with n = 1 the address
//     is bits 1..7 of c[0]), size data bytes, STOP, then a wait of waitMs milliseconds
//     (the chip's write time). A page that is not acknowledged ends the call; pages->count
//     is then the pages written. The remaining arguments are carried but not used.
#pragma once
#include <cstdint>

#include "platform/controller_codes.h"

namespace qv::bridge::protocol {

// Controller commands; the codes of frame 0x10 are in platform/controller_codes.h.
enum : uint8_t {
    kCmdCode = 0x10,
    kCmdMemoryRead = 0x20,
    kCmdFirmwareVersion = 0x26,
    kCmdSupplyRamp = 0x28,
    kCmdMeasure = 0x2A,
    kCmdHandshake = 0x2E,
};

// Request bytes including the command byte; 0 for an unknown command.
constexpr int RequestBytes(uint8_t command)
{
    switch (command) {
    case kCmdCode: return 2;
    case kCmdMemoryRead: return 3;
    case kCmdFirmwareVersion: return 1;
    case kCmdSupplyRamp: return 5;
    case kCmdMeasure: return 2;
    case kCmdHandshake: return 2;
    default: return 0;
    }
}

constexpr uint8_t Acknowledge(uint8_t command) { return static_cast<uint8_t>(~command); }

// Check byte constants of the frames that end with one.
constexpr uint8_t CheckConstant(uint8_t command)
{
    switch (command) {
    case kCmdCode: return 0x5A;
    case kCmdMemoryRead: return 0x3C;
    case kCmdSupplyRamp: return 0xA5;
    case kCmdMeasure: return 0xC3;
    default: return 0;
    }
}

// 8-bit sum of count bytes (the version reply and the memory records end with one).
constexpr uint8_t Sum8(const uint8_t* bytes, int count)
{
    uint8_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}

// Check byte over the reply bytes between the acknowledge and the check byte:
// constant + their 8-bit sum, rotated left by one.
constexpr uint8_t CheckByte(uint8_t command, const uint8_t* bytes, int count)
{
    const uint8_t sum = static_cast<uint8_t>(CheckConstant(command) + Sum8(bytes, count));
    return static_cast<uint8_t>((sum << 1) | (sum >> 7));
}

// The controller's answer to the handshake operand r.
constexpr uint8_t HandshakeAnswer(uint8_t r)
{
    return static_cast<uint8_t>(static_cast<uint8_t>((r << 3) | (r >> 5)) ^ 0x6B);
}

// Reply layouts (bytes including the acknowledge):
//   0x10 code:    ack, ~code, check(~code)
//   0x20 read:    ack, address low, address high, data, check(low, high, data)
//   0x26 version: ack, n, n text bytes, 8-bit sum of ack, n and the text
//   0x28 ramp:    ack, from, to, step low, step high, check(those four)
//   0x2A measure: ack, operand, value low, value high, check(operand, low, high);
//                 the value is the supply in millivolts, 0 while the supply is off
//   0x2E shake:   ack, ~r, HandshakeAnswer(r)
// Memory reads below 0x4000 are refused: the controller replies with a check byte
// that does not match.
constexpr int kMaxFirmwareText = 62;

// Reply timing in microseconds after the last request bit.
constexpr uint64_t ReplyDelayMicros(uint8_t command)
{
    switch (command) {
    case kCmdMemoryRead: return 1500;
    case kCmdSupplyRamp: return 1500;
    case kCmdMeasure: return 40'000;
    default: return 0;
    }
}
constexpr uint64_t kCodeBusyMicros = 800;     // after a code frame
constexpr uint64_t kRampMicrosPerLevel = 900; // after a ramp frame, per level moved

// Memory map of the controller.
constexpr uint16_t kCalibrationAddress = 0x4002; // slope, offset, word, sum: 11 bytes
constexpr uint16_t kSerialAddress = 0x4167;      // 7 serial bytes, then their sum
constexpr uint16_t kLowestReadableAddress = 0x4000;

// The programmer's 16 lines, numbered 1..16: which port and bit each one is.
struct PortBit {
    bool high; // false: low port (the serial engine's), true: high port
    uint8_t bit;
};
constexpr bool ValidPin(int pin) { return pin >= 1 && pin <= 16; }
constexpr PortBit PinPortBit(int pin)
{
    constexpr PortBit table[17] = {
        {false, 0},                                                 // unused
        {false, 4}, {false, 3}, {false, 2}, {false, 5}, {false, 6}, // P01..P05
        {false, 1}, {false, 0}, {false, 7},                         // P06..P08
        {true, 0},  {true, 1},                                      // P09, P10
        {true, 2},  {true, 3},  {true, 4},  {true, 5},  {true, 6},  {true, 7},
    };
    return ValidPin(pin) ? table[pin] : table[0];
}
constexpr int kSocketPins = 10;
constexpr int kPinGround = 5; // P05: ground driver of the socket
constexpr int kPinSupply = 9; // P09: switched supply
constexpr int kPinCtrlClock = 12;
constexpr int kPinCtrlFrame = 13;
constexpr int kPinCtrlReset = 14;
constexpr int kPinCtrlDataIn = 15;  // data to the controller
constexpr int kPinCtrlDataOut = 16; // data from the controller

// The control bytes of page p of an I2C_JGHGH call (count of them, 1..8, into out): the
// address advanced by offset = p x size, in bits 1..7 of a lone control byte, else in the
// address bytes after it, most significant first.
inline void I2cPageCommand(const uint8_t* control, uint32_t count, uint64_t offset, uint8_t out[8])
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = control[i];
    if (count == 1) {
        out[0] = static_cast<uint8_t>((out[0] & 1) | ((out[0] + (offset << 1)) & 0xFE));
        return;
    }
    uint64_t address = 0;
    for (uint32_t i = 1; i < count; ++i)
        address = (address << 8) | out[i];
    address += offset;
    for (uint32_t i = count - 1; i >= 1; --i, address >>= 8)
        out[i] = static_cast<uint8_t>(address);
}

} // namespace qv::bridge::protocol
