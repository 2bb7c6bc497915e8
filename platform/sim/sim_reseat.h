// A simulated operator for mass production: some time after each operation on the seated
// chip (the socket powered, then off again), the chip is lifted out and, a moment later,
// a fresh blank one of the same kind is seated.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sim/sim_programmer.h"

namespace qv::sim {

class ReseatSchedule {
public:
    // `afterMs`: from the end of an operation to the chip's removal; `outMs`: how long the
    // socket stays empty.
    ReseatSchedule(SimProgrammer& sim, std::string chipName, uint32_t afterMs, uint32_t outMs = 1000);
    // One look at the socket; called on every bridge call.
    void Step();
    int Reseated() const { return reseated_; }

private:
    enum class Phase { Waiting, Done, Out };
    SimProgrammer& sim_;
    std::string name_;
    uint32_t afterMs_;
    uint32_t outMs_;
    Phase phase_ = Phase::Waiting;
    bool wasPowered_ = false;
    uint32_t since_ = 0;
    int reseated_ = 0;
};

// Installs the schedule QVR720_SIM_RESEAT asks for (seconds after each operation; unset or
// 0: none) on `sim`, for chips named `chipName`.
void InstallReseatFromEnvironment(SimProgrammer& sim, const std::string& chipName);

} // namespace qv::sim
