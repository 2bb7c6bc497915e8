// A 93-series Microwire EEPROM at bit level. With chip select high, leading zeros are
// ignored; a 1 is the start bit, followed by two opcode bits, the address bits and, for
// writes, the data bits. Erase and write cycles start when chip select falls after a
// complete instruction; while chip select is high again, DO shows busy (0) or ready (1)
// until the next start bit.
//
// MicrowireClock returns DO as the master samples it in the same clock (after the rising edge):
// the dummy 0 of a read comes with the last address bit, the data MSB with the next clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/chips/bus_chip.h"
#include "platform/sim/chips/sim_chip_faults.h"

namespace qv::sim {

struct MicrowireEepromSettings {
    std::string name = "SIM93C46";
    uint32_t sizeBytes = 128;     // 1 Kbit
    uint8_t wordBits = 16;        // organisation: 8 or 16
    uint8_t addressBits = 0;      // 0: by size and organisation
    uint32_t writeMicros = 3'000; // typical self-timed erase/write cycle
};

class MicrowireEepromChip final : public BusChip {
public:
    explicit MicrowireEepromChip(MicrowireEepromSettings settings = {}, SimChipFaults faults = {});

    ChipBus Bus() const override { return ChipBus::Microwire; }
    void PowerChanged(bool powered) override;
    void SupplyChanged(uint32_t millivolts) override { supplyMillivolts_ = millivolts; }
    void MicrowireSelect(bool high) override;
    bool MicrowireClock(bool di) override;
    void SetChipSelect(bool high) { MicrowireSelect(high); }
    bool ClockBit(bool di) { return MicrowireClock(di); }

    const MicrowireEepromSettings& Settings() const { return settings_; }
    SimChipFaults& Faults() { return faults_; }
    std::vector<uint8_t>& Memory() { return memory_; }
    uint8_t AddressBits() const { return addressBits_; }
    uint32_t WordCount() const { return wordCount_; }
    bool WriteEnabled() const { return writeEnabled_; }
    bool Busy() const;
    uint32_t SupplyMillivolts() const { return supplyMillivolts_; }

    // Address bits of the organisation: x16 parts use an even count, x8 one more.
    static uint8_t AddressBitsFor(uint32_t sizeBytes, uint8_t wordBits);

private:
    enum class Phase { Idle, WaitStart, Opcode, Address, Data, Reading, Done };

    uint32_t ReadWord(uint32_t index);
    void WriteWord(uint32_t index, uint32_t value);
    void InstructionComplete();
    void StartCycle();

    MicrowireEepromSettings settings_;
    SimChipFaults faults_;
    std::vector<uint8_t> memory_;
    ReadErrorInjector readErrors_;
    uint32_t supplyMillivolts_ = kNominalSupplyMillivolts;
    uint8_t addressBits_ = 0;
    uint32_t wordCount_ = 0;

    bool writeEnabled_ = false; // powers up disabled
    BusyTimer busy_;
    bool showStatus_ = false;

    bool selected_ = false;
    Phase phase_ = Phase::Idle;
    uint32_t bitCount_ = 0;
    uint32_t opcode_ = 0;
    uint32_t address_ = 0;
    uint32_t data_ = 0;
    uint32_t outWord_ = 0;
    int outBit_ = -1;
    enum class Pending { None, Erase, Write, EraseAll, WriteAll } pending_ = Pending::None;
};

} // namespace qv::sim
