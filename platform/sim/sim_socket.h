// The socket P01..P10 of the simulated programmer: an electrical model good enough for the
// contact scan and the self test (an empty socket, a seated chip, open pins, shorts, stuck
// pins, missing pull-ups, the supply's logic level on P09) and the seat of one chip model
// (platform/sim/chips/bus_chip.h), powered only while ground and supply are both on.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sim/chips/bus_chip.h"

namespace qv::sim {

// One socket line as the bridge drives it.
struct SocketDrive {
    bool output = false;
    bool level = false;
};

class SimSocket {
public:
    void Seat(std::unique_ptr<BusChip> chip);
    std::unique_ptr<BusChip> Remove();
    BusChip* Chip() const { return chip_.get(); }

    // Fault knobs.
    void SetOpenPin(int pin, bool open = true); // pin 1..10: the chip's pin there has no contact
    void AddShort(int a, int b);                // pins 1..10 joined
    void SetStuckPin(int pin, bool high);       // pin 1..10 held low or high, whatever drives it
    void SetBrokenPullUp(int pin);              // pin 1..10 has no pull-up
    void ClearFaults();

    // P09 reads the switched supply as a logic level: high from kSupplyHighMillivolts up,
    // low again only below kSupplyLowMillivolts.
    static constexpr uint32_t kSupplyHighMillivolts = 1550;
    static constexpr uint32_t kSupplyLowMillivolts = 1450;

    // Level read back on socket pin 1..10 (index 0 = P01).
    bool ReadLevel(int pin, const SocketDrive drive[10], bool pullUps, bool ground, bool supply) const;

    // Power: tells the chip when it changes.
    void UpdatePower(bool ground, bool supply);
    bool Powered() const { return powered_; }
    // Level of the switched supply in millivolts (0 while off). The chip hears it when it
    // powers up and whenever it changes while powered; until a level is given the chip
    // keeps its own assumption.
    void UpdateSupply(uint32_t millivolts);
    uint32_t SupplyMillivolts() const { return supplyMillivolts_; }

    // The chip on a bus, or null when none is seated, it is on another bus or unpowered.
    BusChip* ChipOn(ChipBus bus) const;

private:
    bool InContact(int pin) const;
    int Root(int pin) const;

    std::unique_ptr<BusChip> chip_;
    uint16_t openPins_ = 0;
    std::vector<std::pair<int, int>> shorts_;
    uint16_t stuckLow_ = 0;
    uint16_t stuckHigh_ = 0;
    uint16_t noPullUp_ = 0;
    bool powered_ = false;
    uint32_t supplyMillivolts_ = 0;
    bool supplyHigh_ = false;
};

} // namespace qv::sim
