#include "platform/sim/chips/microwire_eeprom_chip.h"

#include <algorithm>

namespace qv::sim {

uint8_t MicrowireEepromChip::AddressBitsFor(uint32_t sizeBytes, uint8_t wordBits)
{
    uint32_t words = std::max<uint32_t>(sizeBytes / 2, 1);
    uint8_t bits = 0;
    while ((1u << bits) < words)
        ++bits;
    if (bits & 1)
        ++bits;
    if (bits < 6)
        bits = 6;
    return wordBits == 8 ? bits + 1 : bits;
}

MicrowireEepromChip::MicrowireEepromChip(MicrowireEepromSettings settings, SimChipFaults faults)
    : settings_(std::move(settings)), faults_(faults)
{
    if (settings_.wordBits != 8)
        settings_.wordBits = 16;
    if (settings_.sizeBytes < 2)
        settings_.sizeBytes = 2;
    settings_.sizeBytes &= ~1u;
    memory_.assign(settings_.sizeBytes, 0xFF);
    addressBits_ =
        settings_.addressBits ? settings_.addressBits : AddressBitsFor(settings_.sizeBytes, settings_.wordBits);
    if (addressBits_ > 24)
        addressBits_ = 24;
    wordCount_ = settings_.sizeBytes / (settings_.wordBits / 8);
}

bool MicrowireEepromChip::Busy() const { return busy_.Busy(); }

uint32_t MicrowireEepromChip::ReadWord(uint32_t index)
{
    index %= wordCount_;
    auto cell = [&](uint32_t a) {
        return readErrors_.Apply(faults_, CellValue(faults_, a, memory_[a], supplyMillivolts_));
    };
    if (settings_.wordBits == 8)
        return cell(index);
    // x16 words are kept little-endian in the image, as the buffer holds them.
    const uint8_t lo = cell(2 * index);
    const uint8_t hi = cell(2 * index + 1);
    return uint32_t(hi) << 8 | lo;
}

void MicrowireEepromChip::WriteWord(uint32_t index, uint32_t value)
{
    index %= wordCount_;
    if (settings_.wordBits == 8) {
        memory_[index] = StoredValue(faults_, index, static_cast<uint8_t>(value));
    } else {
        memory_[2 * index] = StoredValue(faults_, 2 * index, static_cast<uint8_t>(value));
        memory_[2 * index + 1] = StoredValue(faults_, 2 * index + 1, static_cast<uint8_t>(value >> 8));
    }
}

void MicrowireEepromChip::MicrowireSelect(bool high)
{
    if (high == selected_)
        return;
    selected_ = high;
    if (high) {
        phase_ = Phase::WaitStart;
        bitCount_ = 0;
        return;
    }
    // Chip select falling: a complete erase or write instruction starts its cycle.
    if (pending_ != Pending::None && !Busy())
        StartCycle();
    pending_ = Pending::None;
    phase_ = Phase::Idle;
}

void MicrowireEepromChip::StartCycle()
{
    const uint32_t all = (settings_.wordBits == 8) ? 0xFF : 0xFFFF;
    switch (pending_) {
    case Pending::Erase: WriteWord(address_, all); break;
    case Pending::Write: WriteWord(address_, data_); break;
    case Pending::EraseAll:
        std::fill(memory_.begin(), memory_.end(), 0xFF);
        KeepStuckCell(faults_, memory_, 0, memory_.size());
        break;
    case Pending::WriteAll:
        for (uint32_t i = 0; i < wordCount_; ++i)
            WriteWord(i, data_);
        break;
    case Pending::None: return;
    }
    busy_.Start(faults_, settings_.writeMicros);
    showStatus_ = true;
}

void MicrowireEepromChip::InstructionComplete()
{
    // Called once the address (and any data) bits of the instruction are in.
    const uint32_t top2 = address_ >> (addressBits_ - 2);
    const bool busy = Busy();
    switch (opcode_) {
    case 2: // READ
        outWord_ = ReadWord(address_);
        outBit_ = settings_.wordBits; // the dummy 0 goes out first
        phase_ = Phase::Reading;
        return;
    case 1: // WRITE
        if (writeEnabled_ && !busy)
            pending_ = Pending::Write;
        break;
    case 3: // ERASE
        if (writeEnabled_ && !busy)
            pending_ = Pending::Erase;
        break;
    case 0:
        if (top2 == 3)
            writeEnabled_ = true; // EWEN
        else if (top2 == 0)
            writeEnabled_ = false; // EWDS
        else if (top2 == 2 && writeEnabled_ && !busy)
            pending_ = Pending::EraseAll;
        else if (top2 == 1 && writeEnabled_ && !busy)
            pending_ = Pending::WriteAll;
        break;
    }
    phase_ = Phase::Done;
}

bool MicrowireEepromChip::MicrowireClock(bool di)
{
    if (!selected_)
        return true;
    switch (phase_) {
    case Phase::Idle: return true;
    case Phase::WaitStart:
        if (!di)
            return showStatus_ ? !Busy() : true;
        showStatus_ = false;
        phase_ = Phase::Opcode;
        bitCount_ = 0;
        opcode_ = 0;
        address_ = 0;
        data_ = 0;
        return true;
    case Phase::Opcode:
        opcode_ = opcode_ << 1 | (di ? 1 : 0);
        if (++bitCount_ == 2) {
            phase_ = Phase::Address;
            bitCount_ = 0;
        }
        return true;
    case Phase::Address:
        address_ = address_ << 1 | (di ? 1 : 0);
        if (++bitCount_ < addressBits_)
            return true;
        bitCount_ = 0;
        // WRITE and WRAL carry data bits.
        if (opcode_ == 1 || (opcode_ == 0 && (address_ >> (addressBits_ - 2)) == 1)) {
            phase_ = Phase::Data;
            return true;
        }
        InstructionComplete();
        return phase_ == Phase::Reading ? false : true;
    case Phase::Data:
        data_ = data_ << 1 | (di ? 1 : 0);
        if (++bitCount_ == settings_.wordBits)
            InstructionComplete();
        return true;
    case Phase::Reading:
        // Sequential read: the next word follows without a new instruction.
        if (outBit_ == 0) {
            address_ = (address_ + 1) % wordCount_;
            outWord_ = ReadWord(address_);
            outBit_ = settings_.wordBits;
        }
        --outBit_;
        return (outWord_ >> outBit_) & 1;
    case Phase::Done: return true;
    }
    return true;
}

} // namespace qv::sim

namespace qv::sim {

void MicrowireEepromChip::PowerChanged(bool /*powered*/)
{
    selected_ = false;
    phase_ = Phase::Idle;
    pending_ = Pending::None;
    writeEnabled_ = false; // powers up write-disabled
    showStatus_ = false;
    busy_.Clear();
}

} // namespace qv::sim
