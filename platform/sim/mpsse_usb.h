// The simulated programmer as the USB side of the MPSSE driver: a host whose one bridge
// (or SetDeviceCount of them, all alike) is the simulator's, and a channel whose bytes go
// to the simulated serial engine (mpsse_engine.h).
//
// Each write, read and USB request on the channel is one call on the simulator's handle:
// link loss, FailCallAfter and the call hook act on each of them.
// Bus time: writes cost the clock cycles of their commands; each read of an answer costs
// one USB round trip (kRoundTripMicros), half of it before the engine sees the commands
// that asked for it (they end with send immediate) and half while the answer comes back;
// a read of the latency timer costs a round trip too. A read that asks for more bytes
// than the engine has times out at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/transport.h"
#include "platform/sim/sim_programmer.h"

namespace qv::sim {

class SimUsbHost final : public qv::bridge::TransportHost {
public:
    explicit SimUsbHost(SimProgrammer& sim) : sim_(sim) {}
    explicit SimUsbHost(std::unique_ptr<SimProgrammer> owned) : owned_(std::move(owned)), sim_(*owned_) {}

    SimProgrammer& Sim() { return sim_; }

    // A write to the bridge and the read of its answer: two high-speed USB microframes.
    static constexpr uint64_t kRoundTripMicros = 250;

    qv::bridge::BridgeStatus List(std::vector<qv::bridge::BridgeChannel>& out) override;
    qv::bridge::BridgeStatus Open(const qv::bridge::BridgeChannel& channel,
                                  std::unique_ptr<qv::bridge::Transport>& out) override;
    uint32_t DriverVersion() const override { return sim_.driverVersion_; }
    std::string Description() const override { return "the simulated programmer"; }

private:
    std::unique_ptr<SimProgrammer> owned_;
    SimProgrammer& sim_;
};

} // namespace qv::sim
