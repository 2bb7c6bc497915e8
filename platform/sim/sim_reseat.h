// A simulated operator for mass production: a while after the program starts scanning a
// seated, unpowered chip (the insertion wait asking for it to be picked up), the chip is
// lifted out and, a moment after the socket is empty, a fresh blank one of the same kind
// is seated.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sim/sim_programmer.h"

namespace qv::sim {

class ReseatSchedule {
public:
    // `afterMs`: from the first scan that finds the chip seated to its removal; `outMs`: how
    // long the socket stays empty.
    ReseatSchedule(SimProgrammer& sim, std::string chipName, uint32_t afterMs, uint32_t outMs = 1000);
    // One look at the socket; called on every bridge call.
    void Step();
    int Reseated() const { return reseated_; }

    // Calls further apart than this mean the program stopped scanning: the wait counts anew.
    static constexpr uint32_t kQuietMs = 2000;

private:
    enum class Phase { Seated, Out };
    SimProgrammer& sim_;
    std::string name_;
    uint32_t afterMs_;
    uint32_t outMs_;
    Phase phase_ = Phase::Seated;
    bool asked_ = false;
    uint32_t since_ = 0;
    uint32_t lastStep_ = 0;
    bool stepped_ = false;
    int reseated_ = 0;
};

// Installs the schedule QVR720_SIM_RESEAT asks for (seconds from the pick-up request to the
// removal; unset or 0: none) on `sim`, for chips named `chipName`.
void InstallReseatFromEnvironment(SimProgrammer& sim, const std::string& chipName);

} // namespace qv::sim
