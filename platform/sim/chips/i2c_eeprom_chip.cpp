#include "platform/sim/chips/i2c_eeprom_chip.h"

#include <algorithm>

namespace qv::sim {

namespace {

// The address bit of an identification-page write that makes it the lock command.
constexpr uint32_t kLockAddressBit = 0x400;

} // namespace

I2cEepromChip::I2cEepromChip(I2cEepromSettings settings, SimChipFaults faults)
    : settings_(std::move(settings)), faults_(faults)
{
    if (settings_.addressBytes != 2)
        settings_.addressBytes = 1;
    if (settings_.sizeBytes == 0)
        settings_.sizeBytes = 1;
    if (settings_.pageBytes == 0)
        settings_.pageBytes = 1;
    memory_.assign(settings_.sizeBytes, 0xFF);
    latch_.assign(settings_.pageBytes, 0xFF);
    latchUsed_.assign(settings_.pageBytes, false);
    settings_.idPageBytes = std::min(settings_.idPageBytes, settings_.pageBytes);
    idPage_.assign(settings_.idPageBytes, 0xFF);
    // Memory beyond what the word address reaches is selected by device-address bits.
    const uint64_t reach = uint64_t(1) << (8 * settings_.addressBytes);
    while (blockBits_ < 3 && (reach << blockBits_) < settings_.sizeBytes)
        ++blockBits_;
}

bool I2cEepromChip::Busy() const { return busy_.Busy(); }

void I2cEepromChip::I2cStart()
{
    // A repeated start during a write drops the latch, as a real part does.
    std::fill(latchUsed_.begin(), latchUsed_.end(), false);
    dataBytes_ = 0;
    phase_ = Phase::Control;
}

bool I2cEepromChip::I2cWrite(uint8_t value)
{
    switch (phase_) {
    case Phase::Control: {
        const uint8_t pinMask = static_cast<uint8_t>(0x0E & ~(((1u << blockBits_) - 1) << 1));
        idAccess_ = (value & 0xF0) == 0xB0 && !idPage_.empty();
        const bool match =
            ((value & 0xF0) == 0xA0 || idAccess_) && (value & pinMask) == ((settings_.chipAddress << 1) & pinMask);
        if (!match || Busy()) {
            phase_ = Phase::Ignore;
            return false;
        }
        const uint32_t block = (value >> 1) & ((1u << blockBits_) - 1);
        if (value & 1) {
            phase_ = Phase::ReadData;
        } else {
            phase_ = Phase::Address;
            addressBytesIn_ = 0;
            addressCounter_ = block << (8 * settings_.addressBytes);
        }
        return true;
    }
    case Phase::Address:
        addressCounter_ |= uint32_t(value) << (8 * (settings_.addressBytes - 1 - addressBytesIn_));
        if (++addressBytesIn_ == settings_.addressBytes) {
            if (idAccess_) {
                lockCommand_ = (addressCounter_ & kLockAddressBit) != 0;
                lockData_ = false;
                idCounter_ = addressCounter_ % idPage_.size();
            }
            addressCounter_ %= settings_.sizeBytes;
            phase_ = Phase::WriteData;
            writeBase_ = addressCounter_;
            dataBytes_ = 0;
        }
        return true;
    case Phase::WriteData: {
        if (idAccess_) {
            // A locked page takes no data and no second lock.
            if (idLocked_)
                return false;
            if (lockCommand_) {
                lockData_ = lockData_ || (value & 0x02) != 0;
                ++dataBytes_;
                return true;
            }
            const uint32_t offset = (idCounter_ + dataBytes_) % idPage_.size();
            latch_[offset] = value;
            latchUsed_[offset] = true;
            ++dataBytes_;
            return true;
        }
        const uint32_t offset = (writeBase_ % settings_.pageBytes + dataBytes_) % settings_.pageBytes;
        latch_[offset] = value;
        latchUsed_[offset] = true;
        ++dataBytes_;
        return true;
    }
    default: return false;
    }
}

uint8_t I2cEepromChip::I2cRead(bool masterAck)
{
    if (phase_ != Phase::ReadData)
        return 0xFF;
    if (idAccess_) {
        const uint32_t at = idCounter_;
        idCounter_ = static_cast<uint32_t>((idCounter_ + 1) % idPage_.size());
        if (!masterAck)
            phase_ = Phase::Ignore;
        return readErrors_.Apply(faults_, CellValue(faults_, settings_.sizeBytes + at, idPage_[at], supplyMillivolts_));
    }
    const uint32_t a = addressCounter_;
    const uint8_t v = readErrors_.Apply(faults_, CellValue(faults_, a, memory_[a], supplyMillivolts_));
    addressCounter_ = (addressCounter_ + 1) % settings_.sizeBytes;
    if (!masterAck)
        phase_ = Phase::Ignore;
    return v;
}

void I2cEepromChip::I2cStop()
{
    if (phase_ == Phase::WriteData && dataBytes_ > 0 && idAccess_) {
        if (lockCommand_) {
            idLocked_ = idLocked_ || lockData_;
        } else {
            for (uint32_t i = 0; i < idPage_.size(); ++i)
                if (latchUsed_[i])
                    idPage_[i] = StoredValue(faults_, settings_.sizeBytes + i, latch_[i]);
            idCounter_ = static_cast<uint32_t>((idCounter_ + dataBytes_) % idPage_.size());
        }
        busy_.Start(faults_, settings_.writeMicros);
    } else if (phase_ == Phase::WriteData && dataBytes_ > 0) {
        const uint32_t pageStart = writeBase_ - writeBase_ % settings_.pageBytes;
        for (uint32_t i = 0; i < settings_.pageBytes && pageStart + i < settings_.sizeBytes; ++i)
            if (latchUsed_[i])
                memory_[pageStart + i] = StoredValue(faults_, pageStart + i, latch_[i]);
        // The counter ends after the last byte written, inside the page.
        addressCounter_ = pageStart + (writeBase_ % settings_.pageBytes + dataBytes_) % settings_.pageBytes;
        busy_.Start(faults_, settings_.writeMicros);
    }
    std::fill(latchUsed_.begin(), latchUsed_.end(), false);
    dataBytes_ = 0;
    phase_ = Phase::Idle;
}

} // namespace qv::sim

namespace qv::sim {

void I2cEepromChip::PowerChanged(bool /*powered*/)
{
    phase_ = Phase::Idle;
    dataBytes_ = 0;
    std::fill(latchUsed_.begin(), latchUsed_.end(), false);
    busy_.Clear();
}

} // namespace qv::sim
