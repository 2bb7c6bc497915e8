// The command set of the FTDI high-speed bridges' serial engine (MPSSE) as the driver writes
// it and the simulator reads it: opcodes, the engine clock, and a command buffer that
// tracks the low and high port as the commands leave them.
//
// Lines of the low port as the engine uses them: bit 0 clock, bit 1 data out, bit 2 data
// in, bit 3 chip-select line 0, bit 4 chip-select line 1.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qv::bridge::mpsse {

enum : uint8_t {
    // Data shifting: the opcode is kShift plus the flags below.
    kShiftWriteNegative = 0x01, // data out changes on the falling clock edge
    kShiftBits = 0x02,          // length counts bits (1..8), not bytes (1..65536)
    kShiftReadNegative = 0x04,  // data in is sampled on the falling clock edge
    kShiftLsbFirst = 0x08,
    kShiftWrite = 0x10,
    kShiftRead = 0x20,

    kSetLow = 0x80, // value, direction (1 = output)
    kGetLow = 0x81, // one byte back
    kSetHigh = 0x82,
    kGetHigh = 0x83,
    kLoopbackOn = 0x84,
    kLoopbackOff = 0x85,
    kDivisor = 0x86, // low, high
    kSendImmediate = 0x87,
    kDivideBy5Off = 0x8A, // 60 MHz master clock
    kDivideBy5On = 0x8B,  // 12 MHz master clock
    kThreePhaseOn = 0x8C,
    kThreePhaseOff = 0x8D,
    kClockBits = 0x8E,  // length - 1: clock pulses without data
    kClockBytes = 0x8F, // length - 1 (low, high) times 8 pulses
    kAdaptiveOff = 0x97,

    // A command the engine does not know is answered with kBadCommandReply and the
    // command byte; the driver sends kSyncCommand to find the start of its replies.
    kSyncCommand = 0xAA,
    kBadCommandReply = 0xFA,
};

// Low-port bits of the serial engine.
enum : uint8_t { kClockLine = 0x01, kDataOutLine = 0x02, kDataInLine = 0x04 };
constexpr uint8_t ChipSelectLine(uint32_t line) { return line ? 0x10 : 0x08; }

// True for the opcodes that shift data (write, read or both).
constexpr bool IsShift(uint8_t opcode) { return (opcode & 0xC0) == 0 && (opcode & (kShiftWrite | kShiftRead)); }

// Opcode of a shift (CommandBuffer::Shift sets the bits flag itself). `dataOnRisingEdge`: the data line changes on the rising clock edge
// (writes go out on it, reads are sampled on the falling edge); else on the falling edge.
uint8_t ShiftOpcode(bool write, bool read, bool bits, bool msbFirst, bool dataOnRisingEdge);

// Clock of the engine in Hz: master clock / ((1 + divisor) x 2).
constexpr uint32_t EngineClockHz(uint32_t divisor, bool divideBy5)
{
    return static_cast<uint32_t>((divideBy5 ? 12'000'000ull : 60'000'000ull) / ((1ull + divisor) * 2ull));
}

// A byte read with a bit shift of n bits, the first bit first in the caller's bit order:
// the engine shifts bits in at bit 0 (MSB first) or at bit 7 (LSB first).
constexpr uint8_t AlignBitsIn(uint8_t byte, uint32_t n, bool msbFirst)
{
    return static_cast<uint8_t>(msbFirst ? byte << (8 - n) : byte >> (8 - n));
}

// Port state as set-bits commands leave it.
struct Port {
    uint8_t value = 0;
    uint8_t direction = 0;
    bool known = false; // false until a command set it
};

// What the engine holds after the commands sent so far.
struct EngineState {
    Port low;
    Port high;
    uint16_t divisor = 0;
    bool divideBy5 = false;
    bool threePhase = false;
    uint32_t ClockHz() const { return EngineClockHz(divisor, divideBy5); }
};

// Commands on their way to the engine, with the state they leave it in and the reply
// bytes they ask for.
class CommandBuffer {
public:
    explicit CommandBuffer(const EngineState& state = {}) : state_(state) { ClockChanged(); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool Empty() const { return bytes_.empty(); }
    const EngineState& State() const { return state_; }
    // Reply bytes the commands so far produce.
    uint32_t ReplyBytes() const { return reply_; }
    // Time the clock cycles of the commands so far take, in microseconds.
    double EngineMicros() const { return micros_; }
    // Time of one bit at the clock in force, in microseconds.
    double BitMicros() const { return bitMicros_; }
    // Drops the commands; the state stays as they left it.
    void Clear();

    // Set-bits commands; the Set forms send nothing when the port already is so.
    void SetLow(uint8_t value, uint8_t direction);
    void SetHigh(uint8_t value, uint8_t direction);
    // Set-bits commands sent whatever the port holds (a timed hold, a repeated write).
    void HoldLow(uint8_t value, uint8_t direction);
    void HoldHigh(uint8_t value, uint8_t direction);
    void GetLow();
    void GetHigh();
    // One-byte commands; the clock commands also change the state.
    void Byte(uint8_t command);
    // A command the engine does not know: it answers kBadCommandReply and the command.
    void BadCommand(uint8_t command);
    void Divisor(uint16_t divisor);

    // Shifts `bits` bits with the kShift* flags (kShiftWrite: out of `bytes`, MSB or LSB
    // first; kShiftRead: reads as many): whole bytes in commands of at most 65536 bytes,
    // the rest in one bit command, each read command adding its reply bytes. Data out
    // holds the last bit written.
    void Shift(uint8_t flags, const uint8_t* bytes, uint64_t bits);

private:
    void Emit(std::initializer_list<uint8_t> bytes);
    void ClockChanged();

    std::vector<uint8_t> bytes_;
    uint32_t reply_ = 0;
    double micros_ = 0;
    double bitMicros_ = 0; // one bit at the clock in force
    EngineState state_;
};

} // namespace qv::bridge::mpsse
