/*
 * Plays an operator who swaps chips, as a two-phase state machine advanced from the programmer's
 * call hook. Step has no timer of its own: it compares tick counts on each call, so a change
 * happens at the first call after its time is up. While seated it waits for a long enough scan,
 * then removes the chip; while out it waits again and seats a new one.
 */
#include "platform/sim/sim_reseat.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/controller_codes.h"
#include "platform/sim/chips/chip_factory.h"

namespace qv::sim {

ReseatSchedule::ReseatSchedule(SimProgrammer& sim, std::string chipName, uint32_t afterMs, uint32_t outMs)
    : sim_(sim), name_(std::move(chipName)), afterMs_(afterMs), outMs_(outMs)
{
}

void ReseatSchedule::Step()
{
    SimSocket& socket = sim_.Socket();
    // Unsigned tick differences stay right when the counter wraps.
    const uint32_t now = GetTickCount();
    const bool quiet = stepped_ && now - lastStep_ > kQuietMs;
    stepped_ = true;
    lastStep_ = now;
    switch (phase_) {
    case Phase::Seated: {
        if (socket.Chip() == nullptr) {
            phase_ = Phase::Out;
            since_ = now;
            break;
        }
        // The contact scan runs in the controller's scan mode with the socket unpowered.
        const bool scanned = !socket.Powered() && sim_.Controller().Switches().mode == CTRL_ModeScan;
        if (socket.Powered() || quiet)
            asked_ = false;
        if (!scanned)
            break;
        // With afterMs_ 3000 and a first scan at tick 5000, the chip leaves at the first scanning
        // call from tick 8000 on.
        if (!asked_) {
            asked_ = true;
            since_ = now;
        } else if (now - since_ >= afterMs_) {
            socket.Remove();
            asked_ = false;
            phase_ = Phase::Out;
            since_ = now;
        }
        break;
    }
    case Phase::Out:
        if (socket.Chip() != nullptr) {
            phase_ = Phase::Seated;
        } else if (now - since_ >= outMs_) {
            if (auto chip = MakeSimChip(name_)) {
                socket.Seat(std::move(chip));
                ++reseated_;
            }
            // If no chip could be made, the next Step finds the socket empty, returns to Out and
            // tries again after another outMs_.
            phase_ = Phase::Seated;
        }
        break;
    }
}

void InstallReseatFromEnvironment(SimProgrammer& sim, const std::string& chipName)
{
    const char* setting = std::getenv("QVR720_SIM_RESEAT");
    const long seconds = setting ? std::strtol(setting, nullptr, 10) : 0;
    if (seconds <= 0 || chipName.empty())
        return;
    auto schedule = std::make_shared<ReseatSchedule>(sim, chipName, static_cast<uint32_t>(seconds * 1000));
    // The hook owns the schedule, which refers back to `sim`; a later SetCallHook replaces it.
    sim.SetCallHook([schedule] { schedule->Step(); });
}

} // namespace qv::sim
