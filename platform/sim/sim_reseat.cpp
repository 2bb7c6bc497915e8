/*
 * Swaps the seated chip on timers that advance only when a bridge call runs the hook. Each step
 * compares the socket's power with the previous step; a fall from on to off starts the removal
 * delay, and a second delay runs before the new chip is seated. Without calls nothing moves, so
 * both delays are minimums.
 */
#include "platform/sim/sim_reseat.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"

namespace qv::sim {

ReseatSchedule::ReseatSchedule(SimProgrammer& sim, std::string chipName, uint32_t afterMs, uint32_t outMs)
    : sim_(sim), name_(std::move(chipName)), afterMs_(afterMs), outMs_(outMs) {}

void ReseatSchedule::Step() {
    SimSocket& socket = sim_.Socket();
    // Elapsed times are unsigned differences, so they stay right when the tick count wraps.
    const uint32_t now = GetTickCount();
    const bool powered = socket.Powered();
    switch (phase_) {
    case Phase::Waiting:
        if (wasPowered_ && !powered && socket.Chip() != nullptr) {
            phase_ = Phase::Done;
            since_ = now;
        }
        break;
    case Phase::Done:
        if (powered) {
            phase_ = Phase::Waiting; // another operation on the same chip
        } else if (now - since_ >= afterMs_) {
            socket.Remove();
            phase_ = Phase::Out;
            since_ = now;
        }
        break;
    case Phase::Out:
        if (now - since_ >= outMs_) {
            // If no chip can be made, the socket stays empty and Waiting ignores it.
            if (auto chip = MakeSimChip(name_)) {
                socket.Seat(std::move(chip));
                ++reseated_;
            }
            phase_ = Phase::Waiting;
        }
        break;
    }
    wasPowered_ = powered;
}

void InstallReseatFromEnvironment(SimProgrammer& sim, const std::string& chipName) {
    const char* setting = std::getenv("QVR720_SIM_RESEAT");
    const long seconds = setting ? std::strtol(setting, nullptr, 10) : 0;
    if (seconds <= 0 || chipName.empty()) return;
    // A setting of "5" gives removal 5000 ms after power-off and a new chip 1000 ms later.
    auto schedule = std::make_shared<ReseatSchedule>(sim, chipName, static_cast<uint32_t>(seconds * 1000));
    sim.SetCallHook([schedule] { schedule->Step(); });
}

} // namespace qv::sim
