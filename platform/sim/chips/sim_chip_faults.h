// Fault knobs shared by the simulated memory chips, for tests of the error paths.
#pragma once
#include <cstdint>

namespace qv::sim {

struct SimChipFaults {
    bool neverReady = false;        // a started write or erase never finishes
    uint32_t readBitErrorEvery = 0; // every Nth memory byte read out has bit 0 flipped; 0 = off
    bool wrongId = false;           // identification bytes come back inverted
};

// Counts memory bytes read out and flips bit 0 of every Nth one.
class ReadErrorInjector {
public:
    uint8_t Apply(const SimChipFaults& faults, uint8_t value) {
        if (faults.readBitErrorEvery == 0) return value;
        if (++count_ % faults.readBitErrorEvery == 0) return value ^ 0x01;
        return value;
    }

private:
    uint64_t count_ = 0;
};

} // namespace qv::sim
