// A 24-series I2C EEPROM at byte level: start (or repeated start), bytes written with the
// chip's acknowledge, bytes read with the master's acknowledge, stop. The device address
// is 1010 followed by three bits that are either chip-address pins or memory block bits,
// then R/W. Writes collect in a page latch that wraps inside the page and are programmed
// at stop; during the write cycle the chip does not acknowledge its address.
//
// A part with an identification page answers device code 1011 as well: the page reads and
// writes there as a page of its own, and a write at an address with bit 10 set whose data
// byte has bit 1 set locks it for good; a locked page acknowledges no data byte. Its
// cells take the faults at addresses from the array's size on, as they follow the array
// in a buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/chips/bus_chip.h"
#include "platform/sim/chips/sim_chip_faults.h"

namespace qv::sim {

struct I2cEepromSettings {
    std::string name = "SIM24C16";
    uint32_t sizeBytes = 2048;
    uint32_t pageBytes = 16;
    uint8_t addressBytes = 1; // word address bytes after the device address: 1 or 2
    uint8_t chipAddress = 0;  // levels of the A2..A1..A0 pins not used as block bits
    uint32_t writeMicros = 5'000;
    uint32_t idPageBytes = 0; // 0: no identification page; at most a page
};

class I2cEepromChip final : public BusChip {
public:
    explicit I2cEepromChip(I2cEepromSettings settings = {}, SimChipFaults faults = {});

    ChipBus Bus() const override { return ChipBus::I2c; }
    void PowerChanged(bool powered) override;
    void SupplyChanged(uint32_t millivolts) override { supplyMillivolts_ = millivolts; }
    void I2cStart() override;
    bool I2cWrite(uint8_t value) override; // true = acknowledged
    uint8_t I2cRead(bool masterAck) override;
    void I2cStop() override;
    void Start() { I2cStart(); }
    bool WriteByte(uint8_t value) { return I2cWrite(value); }
    uint8_t ReadByte(bool masterAck) { return I2cRead(masterAck); }
    void Stop() { I2cStop(); }

    const I2cEepromSettings& Settings() const { return settings_; }
    SimChipFaults& Faults() { return faults_; }
    std::vector<uint8_t>& Memory() { return memory_; }
    std::vector<uint8_t>& IdPage() { return idPage_; }
    bool IdPageLocked() const { return idLocked_; }
    void LockIdPage() { idLocked_ = true; }
    bool Busy() const;
    uint8_t BlockBits() const { return blockBits_; }
    uint32_t SupplyMillivolts() const { return supplyMillivolts_; }

private:
    enum class Phase { Idle, Control, Address, WriteData, ReadData, Ignore };

    I2cEepromSettings settings_;
    SimChipFaults faults_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t> idPage_;
    bool idLocked_ = false;
    std::vector<uint8_t> latch_;
    std::vector<bool> latchUsed_;
    ReadErrorInjector readErrors_;
    uint32_t supplyMillivolts_ = kNominalSupplyMillivolts;
    uint8_t blockBits_ = 0; // device-address bits that carry memory address bits

    BusyTimer busy_;

    Phase phase_ = Phase::Idle;
    uint32_t addressCounter_ = 0;
    uint32_t addressBytesIn_ = 0;
    uint32_t writeBase_ = 0; // address at the first data byte
    uint32_t dataBytes_ = 0;
    bool idAccess_ = false;    // this transaction addresses the identification page
    bool lockCommand_ = false; // its address asks for the lock
    bool lockData_ = false;    // and its data byte sets the lock bit
    uint32_t idCounter_ = 0;
};

} // namespace qv::sim
