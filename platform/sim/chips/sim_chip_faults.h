// Fault knobs and the busy timer shared by the simulated memory chips.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace qv::sim {

struct SimChipFaults {
    bool neverReady = false;        // a started write or erase never finishes
    uint32_t readBitErrorEvery = 0; // every Nth memory byte read out has bit 0 flipped; 0 = off
    bool wrongId = false;           // identification bytes come back inverted
    // A stuck cell at stuckAddress: the bits in stuckAt1 stay 1 (they never program), the
    // bits in stuckAt0 stay 0 (they never erase); a bit in both stays 0. Both 0 = off.
    uint32_t stuckAddress = 0;
    uint8_t stuckAt1 = 0;
    uint8_t stuckAt0 = 0;
    // A weak cell at weakAddress: reads return the bits in weakFlip inverted while the
    // supply is below weakBelowMillivolts. weakFlip 0 = off.
    uint32_t weakAddress = 0;
    uint8_t weakFlip = 0;
    uint32_t weakBelowMillivolts = 0;
};

// Supply a chip assumes until the socket reports one.
constexpr uint32_t kNominalSupplyMillivolts = 3300;

// What the cell at address holds after value was written to it.
inline uint8_t StoredValue(const SimChipFaults& faults, uint32_t address, uint8_t value)
{
    if (address != faults.stuckAddress)
        return value;
    return static_cast<uint8_t>((value | faults.stuckAt1) & ~faults.stuckAt0);
}

// Puts the stuck bits back after memory bytes [first, first + length) were written.
inline void KeepStuckCell(const SimChipFaults& faults, std::vector<uint8_t>& memory, uint64_t first, uint64_t length)
{
    const uint32_t a = faults.stuckAddress;
    if ((faults.stuckAt1 | faults.stuckAt0) == 0 || a < first || a - first >= length || a >= memory.size())
        return;
    memory[a] = StoredValue(faults, a, memory[a]);
}

// A memory byte as it reads at a supply level: stuck bits, and the weak cell's bits
// flipped while the supply is low.
inline uint8_t CellValue(const SimChipFaults& faults, uint32_t address, uint8_t stored, uint32_t supplyMillivolts)
{
    uint8_t v = StoredValue(faults, address, stored);
    if (faults.weakFlip && address == faults.weakAddress && supplyMillivolts < faults.weakBelowMillivolts)
        v ^= faults.weakFlip;
    return v;
}

// Counts memory bytes read out and flips bit 0 of every Nth one.
class ReadErrorInjector {
public:
    uint8_t Apply(const SimChipFaults& faults, uint8_t value)
    {
        if (faults.readBitErrorEvery == 0)
            return value;
        if (++count_ % faults.readBitErrorEvery == 0)
            return value ^ 0x01;
        return value;
    }

private:
    uint64_t count_ = 0;
};

// A write or erase cycle on the clock seam; with the neverReady fault it never ends.
class BusyTimer {
public:
    void Start(const SimChipFaults& faults, uint64_t micros)
    {
        if (faults.neverReady)
            forever_ = true;
        else
            until_ = qv::CurrentClock().PeekMicros() + micros;
    }
    bool Busy() const { return forever_ || qv::CurrentClock().PeekMicros() < until_; }
    void Clear()
    {
        until_ = 0;
        forever_ = false;
    }

private:
    bool forever_ = false;
    uint64_t until_ = 0;
};

} // namespace qv::sim
