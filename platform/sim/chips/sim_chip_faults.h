// Fault knobs and the busy timer shared by the simulated memory chips.
#pragma once
#include <cstdint>

#include "platform/clock.h"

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

// A write or erase cycle on the clock seam; with the neverReady fault it never ends.
class BusyTimer {
public:
    void Start(const SimChipFaults& faults, uint64_t micros) {
        if (faults.neverReady) forever_ = true;
        else until_ = qv::CurrentClock().PeekMicros() + micros;
    }
    bool Busy() const { return forever_ || qv::CurrentClock().PeekMicros() < until_; }
    void Clear() {
        until_ = 0;
        forever_ = false;
    }

private:
    bool forever_ = false;
    uint64_t until_ = 0;
};

} // namespace qv::sim
