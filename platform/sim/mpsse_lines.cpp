#include "platform/sim/mpsse_lines.h"

#include <vector>

#include "platform/bridge/mpsse.h"

namespace qv::sim {

namespace mpsse = qv::bridge::mpsse;

namespace {

uint8_t Reversed(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

} // namespace

bool SimSerialLines::Fail(const std::string& text)
{
    if (error_.empty())
        error_ = text;
    return false;
}

BusChip* SimSerialLines::Current()
{
    BusChip* chip = socket_.Chip();
    if (chip && !socket_.ChipOn(chip->Bus()))
        chip = nullptr;
    if (chip != chip_) {
        chip_ = chip;
        spiSelected_ = microwireSelected_ = false;
        microwireOut_ = true;
        phase_ = I2cPhase::Idle;
        slaveLow_ = false;
    }
    return chip;
}

bool SimSerialLines::PortSet(uint8_t value, uint8_t direction)
{
    BusChip* chip = Current();
    value_ = value;
    direction_ = direction;
    if (!chip)
        return true;
    switch (chip->Bus()) {
    case ChipBus::Spi:
        if (ChipSelectDriven(false) != spiSelected_) {
            spiSelected_ = !spiSelected_;
            spiSelected_ ? chip->SpiSelect() : chip->SpiDeselect();
        }
        return true;
    case ChipBus::Microwire:
        if (ChipSelectDriven(true) != microwireSelected_) {
            microwireSelected_ = !microwireSelected_;
            chip->MicrowireSelect(microwireSelected_);
        }
        return true;
    case ChipBus::I2c:
        // A released clock line is pulled up.
        return I2cLines(!(direction & 0x01) || (value & 0x01), (value & 0x02) != 0, (direction & 0x02) != 0);
    }
    return true;
}

bool SimSerialLines::Shift(uint8_t opcode, uint32_t count, const uint8_t* out, uint8_t* in, bool threePhase)
{
    BusChip* chip = Current();
    const bool bits = opcode & mpsse::kShiftBits;
    if (chip && chip->Bus() == ChipBus::Spi && spiSelected_)
        return ShiftSpi(*chip, opcode, count, out, in);
    if (chip && chip->Bus() == ChipBus::I2c && phase_ != I2cPhase::Idle && phase_ != I2cPhase::Ignore && !threePhase)
        return Fail("I2C data shifted without three-phase clocking");
    return ShiftBits(opcode, bits ? count : count * 8, out, in);
}

bool SimSerialLines::ShiftSpi(BusChip& chip, uint8_t opcode, uint32_t count, const uint8_t* out, uint8_t* in)
{
    const bool write = opcode & mpsse::kShiftWrite, read = opcode & mpsse::kShiftRead;
    const bool lsb = opcode & mpsse::kShiftLsbFirst;
    if (opcode & mpsse::kShiftBits)
        return Fail("bit shift to a selected SPI chip");
    if (Clock() || (write && !(opcode & mpsse::kShiftWriteNegative)) || (read && (opcode & mpsse::kShiftReadNegative)))
        return Fail("SPI shift outside mode 0 (clock idle low, out on the falling edge, in on the rising edge)");
    if (write && !read) {
        if (lsb) {
            std::vector<uint8_t> wire(out, out + count);
            for (uint8_t& b : wire)
                b = Reversed(b);
            chip.SpiExchangeIn(wire.data(), count);
        } else {
            chip.SpiExchangeIn(out, count);
        }
    } else if (read && !write) {
        chip.SpiExchangeRepeated(DataOut() ? 0xFF : 0x00, in, count);
        if (lsb)
            for (uint32_t i = 0; i < count; ++i)
                in[i] = Reversed(in[i]);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t b = chip.SpiExchange(lsb ? Reversed(out[i]) : out[i]);
            in[i] = lsb ? Reversed(b) : b;
        }
    }
    if (write && count > 0)
        SetDataOut(lsb ? out[count - 1] & 0x80 : out[count - 1] & 0x01);
    return true;
}

bool SimSerialLines::ShiftBits(uint8_t opcode, uint32_t bits, const uint8_t* out, uint8_t* in)
{
    const bool write = opcode & mpsse::kShiftWrite, read = opcode & mpsse::kShiftRead;
    const bool lsb = opcode & mpsse::kShiftLsbFirst;
    const bool byteMode = !(opcode & mpsse::kShiftBits);
    const bool idle = Clock();
    // The first edge of a bit leaves the idle level. Data out changes on its edge: for the
    // first edge that is at that edge, for the second one after the bit (the first bit
    // is put out at the start). Data in is sampled just after its edge.
    const bool writeOnFirst = ((opcode & mpsse::kShiftWriteNegative) != 0) == idle;
    const bool readOnFirst = ((opcode & mpsse::kShiftReadNegative) != 0) == idle;
    auto bitOut = [&](uint32_t j) {
        const uint8_t b = byteMode ? out[j / 8] : out[0];
        const uint32_t k = byteMode ? j % 8 : j;
        return ((lsb ? b >> k : b >> (7 - k)) & 1) != 0;
    };
    auto bitIn = [&](uint32_t j, bool level) {
        if (byteMode) {
            const uint8_t mask = static_cast<uint8_t>(lsb ? 1u << (j % 8) : 0x80u >> (j % 8));
            in[j / 8] = static_cast<uint8_t>(level ? in[j / 8] | mask : in[j / 8] & ~mask);
        } else {
            in[0] = static_cast<uint8_t>(lsb ? (in[0] >> 1) | (level ? 0x80 : 0) : (in[0] << 1) | (level ? 1 : 0));
        }
    };
    if (read && !byteMode)
        in[0] = 0;
    if (write && !writeOnFirst && bits > 0)
        SetDataOut(bitOut(0));
    for (uint32_t j = 0; j < bits; ++j) {
        if (!ClockEdge(!idle))
            return false;
        if (write && writeOnFirst)
            SetDataOut(bitOut(j));
        if (read && readOnFirst)
            bitIn(j, DataIn());
        if (!ClockEdge(idle))
            return false;
        if (read && !readOnFirst)
            bitIn(j, DataIn());
        if (write && !writeOnFirst && j + 1 < bits)
            SetDataOut(bitOut(j + 1));
    }
    return error_.empty();
}

void SimSerialLines::SetDataOut(bool level)
{
    const uint8_t value = static_cast<uint8_t>(level ? value_ | 0x02 : value_ & ~0x02);
    if (value == value_)
        return;
    value_ = value;
    if (chip_ && chip_->Bus() == ChipBus::I2c)
        I2cLines(scl_, level, sdaDriven_);
}

bool SimSerialLines::ClockEdge(bool level)
{
    value_ = static_cast<uint8_t>(level ? value_ | 0x01 : value_ & ~0x01);
    if (!chip_)
        return true;
    if (chip_->Bus() == ChipBus::I2c)
        return I2cLines(level, sdaLevel_, sdaDriven_);
    if (chip_->Bus() == ChipBus::Microwire && microwireSelected_ && level)
        microwireOut_ = chip_->MicrowireClock(DataOut());
    return true;
}

bool SimSerialLines::DataIn() const
{
    if (!chip_)
        return true;
    if (chip_->Bus() == ChipBus::I2c)
        return SdaBus();
    if (chip_->Bus() == ChipBus::Microwire && microwireSelected_)
        return microwireOut_;
    return true;
}

// ---- I2C -------------------------------------------------------------------------------

bool SimSerialLines::SdaBus() const { return (sdaDriven_ ? sdaLevel_ : true) && !slaveLow_; }

bool SimSerialLines::I2cLines(bool scl, bool sda, bool sdaDriven)
{
    // Read so that lines changing together make no START or STOP: a falling clock first,
    // a rising clock last.
    if (scl_ && !scl) {
        scl_ = false;
        I2cFalling();
    }
    const bool before = SdaBus();
    sdaLevel_ = sda;
    sdaDriven_ = sdaDriven;
    const bool after = SdaBus();
    if (scl_ && before != after) {
        if (!after) {
            chip_->I2cStart();
            phase_ = I2cPhase::MasterByte;
            shift_ = 0;
            bits_ = 0;
            controlByte_ = true;
            reading_ = false;
        } else {
            chip_->I2cStop();
            phase_ = I2cPhase::Idle;
        }
        slaveLow_ = false;
    }
    if (!scl_ && scl) {
        scl_ = true;
        return I2cRising();
    }
    return true;
}

bool SimSerialLines::I2cRising()
{
    if (sdaDriven_ && sdaLevel_ && slaveLow_)
        return Fail("I2C data out driven high while the chip pulls SDA low");
    const bool sda = SdaBus();
    if (phase_ == I2cPhase::MasterByte && bits_ < 8) {
        shift_ = static_cast<uint8_t>((shift_ << 1) | (sda ? 1 : 0));
        ++bits_;
    } else if (phase_ == I2cPhase::MasterAck) {
        masterAck_ = !sda;
    }
    return true;
}

void SimSerialLines::I2cFalling()
{
    auto nextByte = [&] {
        txByte_ = chip_->I2cRead(true);
        bits_ = 0;
        slaveLow_ = !(txByte_ & 0x80);
        phase_ = I2cPhase::SlaveByte;
    };
    switch (phase_) {
    case I2cPhase::MasterByte:
        if (bits_ == 8) {
            acked_ = chip_->I2cWrite(shift_);
            if (controlByte_)
                reading_ = acked_ && (shift_ & 1);
            controlByte_ = false;
            slaveLow_ = acked_;
            phase_ = I2cPhase::SlaveAck;
        }
        break;
    case I2cPhase::SlaveAck:
        slaveLow_ = false;
        if (!acked_) {
            phase_ = I2cPhase::Ignore;
        } else if (reading_) {
            nextByte();
        } else {
            phase_ = I2cPhase::MasterByte;
            shift_ = 0;
            bits_ = 0;
        }
        break;
    case I2cPhase::SlaveByte:
        if (++bits_ == 8) {
            slaveLow_ = false;
            phase_ = I2cPhase::MasterAck;
        } else {
            slaveLow_ = !((txByte_ << bits_) & 0x80);
        }
        break;
    case I2cPhase::MasterAck:
        if (masterAck_)
            nextByte();
        else
            phase_ = I2cPhase::Ignore;
        break;
    default: break;
    }
}

} // namespace qv::sim
