/*
 * Builds the command bytes for the serial engine and keeps a model of the state they will leave it
 * in. Later calls depend on that model: SetLow and SetHigh skip writes that would change nothing,
 * and Shift works out its duration from the current clock. Clear keeps the port and clock state,
 * so one buffer can serve successive exchanges with the same engine.
 */
#include "platform/bridge/mpsse.h"

#include <algorithm>

namespace qv::bridge::mpsse {

// The write and read edge flags are set in opposite cases, so data is sampled on the edge where it
// does not change. Writing and reading bytes MSB first gives 0x31 with data changing on the
// falling edge and 0x34 on the rising edge.
uint8_t ShiftOpcode(bool write, bool read, bool bits, bool msbFirst, bool dataOnRisingEdge)
{
    uint8_t op = 0;
    if (write)
        op |= kShiftWrite | (dataOnRisingEdge ? 0 : kShiftWriteNegative);
    if (read)
        op |= kShiftRead | (dataOnRisingEdge ? kShiftReadNegative : 0);
    if (bits)
        op |= kShiftBits;
    if (!msbFirst)
        op |= kShiftLsbFirst;
    return op;
}

void CommandBuffer::Clear()
{
    bytes_.clear();
    reply_ = 0;
    micros_ = 0;
}

void CommandBuffer::Emit(std::initializer_list<uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes); }

// Has to run after any change to the divisor, the master clock or three-phase mode, or Shift would
// count time at the old rate. Divisor 5 at 60 MHz gives 5 MHz, so 0.2 us a bit, or 0.3 us with
// three-phase clocking.
void CommandBuffer::ClockChanged()
{
    // Three-phase clocking stretches each bit by half a clock.
    bitMicros_ = 1e6 / state_.ClockHz() * (state_.threePhase ? 1.5 : 1.0);
}

void CommandBuffer::SetLow(uint8_t value, uint8_t direction)
{
    if (state_.low.known && state_.low.value == value && state_.low.direction == direction)
        return;
    HoldLow(value, direction);
}

void CommandBuffer::HoldLow(uint8_t value, uint8_t direction)
{
    Emit({kSetLow, value, direction});
    state_.low = {value, direction, true};
}

void CommandBuffer::SetHigh(uint8_t value, uint8_t direction)
{
    if (state_.high.known && state_.high.value == value && state_.high.direction == direction)
        return;
    HoldHigh(value, direction);
}

void CommandBuffer::HoldHigh(uint8_t value, uint8_t direction)
{
    Emit({kSetHigh, value, direction});
    state_.high = {value, direction, true};
}

void CommandBuffer::GetLow()
{
    Emit({kGetLow});
    ++reply_;
}

void CommandBuffer::GetHigh()
{
    Emit({kGetHigh});
    ++reply_;
}

// Suits only commands without operands or replies, since it sends one byte and counts nothing to
// read back.
void CommandBuffer::Byte(uint8_t command)
{
    Emit({command});
    switch (command) {
    case kDivideBy5Off: state_.divideBy5 = false; break;
    case kDivideBy5On: state_.divideBy5 = true; break;
    case kThreePhaseOn: state_.threePhase = true; break;
    case kThreePhaseOff: state_.threePhase = false; break;
    default: return;
    }
    ClockChanged();
}

void CommandBuffer::BadCommand(uint8_t command)
{
    Emit({command});
    reply_ += 2;
}

void CommandBuffer::Divisor(uint16_t divisor)
{
    Emit({kDivisor, static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>(divisor >> 8)});
    state_.divisor = divisor;
    ClockChanged();
}

// bytes is used only with kShiftWrite. Twenty bits go out as a two-byte command and a four-bit
// command, and a read of them adds three reply bytes.
void CommandBuffer::Shift(uint8_t flags, const uint8_t* bytes, uint64_t bits)
{
    const bool write = flags & kShiftWrite;
    const bool read = flags & kShiftRead;
    const bool msbFirst = !(flags & kShiftLsbFirst);
    const uint64_t whole = bits / 8;
    for (uint64_t done = 0; done < whole;) {
        // The length field holds n - 1 in 16 bits, so 65537 bytes take two commands, with lengths
        // FF FF and 00 00.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(whole - done, 0x10000));
        Emit({static_cast<uint8_t>(flags & ~kShiftBits), static_cast<uint8_t>((n - 1) & 0xFF),
              static_cast<uint8_t>((n - 1) >> 8)});
        if (write)
            bytes_.insert(bytes_.end(), bytes + done, bytes + done + n);
        if (read)
            reply_ += n;
        done += n;
    }
    const uint32_t rest = static_cast<uint32_t>(bits % 8);
    if (rest) {
        Emit({static_cast<uint8_t>(flags | kShiftBits), static_cast<uint8_t>(rest - 1)});
        if (write)
            bytes_.push_back(bytes[whole]);
        // Even a single bit comes back as a whole byte, which the reader has to line up with
        // AlignBitsIn.
        if (read)
            ++reply_;
    }
    micros_ += bitMicros_ * static_cast<double>(bits);
    if (write && bits > 0) {
        // Data out keeps the level of the last bit written.
        const uint8_t last = bytes[(bits - 1) / 8];
        // With 12 bits and a second byte of 0x90, index is 3: MSB first tests bit 4 and finds 1,
        // LSB first tests bit 3 and finds 0. Without this update SetLow could compare against an
        // old data-out level and skip a write that is needed.
        const uint32_t index = static_cast<uint32_t>((bits - 1) % 8);
        const bool level = msbFirst ? (last >> (7 - index)) & 1 : (last >> index) & 1;
        state_.low.value =
            static_cast<uint8_t>(level ? state_.low.value | kDataOutLine : state_.low.value & ~kDataOutLine);
    }
}

} // namespace qv::bridge::mpsse
