// The chip models of platform/sim/chips seated through the bus interface of bus_chip.h.
#pragma once
#include <memory>

#include "platform/sim/bus_chip.h"
#include "platform/sim/chips/i2c_eeprom_chip.h"
#include "platform/sim/chips/microwire_eeprom_chip.h"
#include "platform/sim/chips/spi_flash_chip.h"

namespace qv::sim {

// Passes the SPI calls straight to a flash model that it owns. The model must not be null, since
// the calls dereference it unchecked.
class SeatedSpiFlash final : public BusChip {
public:
    explicit SeatedSpiFlash(std::unique_ptr<SpiFlashChip> chip) : chip_(std::move(chip)) {}
    ChipBus Bus() const override { return ChipBus::Spi; }
    void SpiSelect() override { chip_->Select(); }
    uint8_t SpiExchange(uint8_t in) override { return chip_->Exchange(in); }
    void SpiDeselect() override { chip_->Deselect(); }
    // The reference lets a caller reach the model behind the bus interface; it is good only while
    // this object lives.
    SpiFlashChip& Model() { return *chip_; }

private:
    std::unique_ptr<SpiFlashChip> chip_;
};

// The Microwire counterpart: select arrives as a level, not as a pair of calls, and each clock
// carries one bit in and returns one bit out.
class SeatedMicrowireEeprom final : public BusChip {
public:
    explicit SeatedMicrowireEeprom(std::unique_ptr<MicrowireEepromChip> chip) : chip_(std::move(chip)) {}
    ChipBus Bus() const override { return ChipBus::Microwire; }
    void MicrowireSelect(bool high) override { chip_->SetChipSelect(high); }
    bool MicrowireClock(bool di) override { return chip_->ClockBit(di); }
    MicrowireEepromChip& Model() { return *chip_; }

private:
    std::unique_ptr<MicrowireEepromChip> chip_;
};

// The I2C counterpart, working in whole bytes: I2cWrite returns the model's acknowledge, and
// I2cRead passes on whether the master acknowledges the byte it reads.
class SeatedI2cEeprom final : public BusChip {
public:
    explicit SeatedI2cEeprom(std::unique_ptr<I2cEepromChip> chip) : chip_(std::move(chip)) {}
    ChipBus Bus() const override { return ChipBus::I2c; }
    void I2cStart() override { chip_->Start(); }
    bool I2cWrite(uint8_t value) override { return chip_->WriteByte(value); }
    uint8_t I2cRead(bool masterAck) override { return chip_->ReadByte(masterAck); }
    void I2cStop() override { chip_->Stop(); }
    I2cEepromChip& Model() { return *chip_; }

private:
    std::unique_ptr<I2cEepromChip> chip_;
};

} // namespace qv::sim
