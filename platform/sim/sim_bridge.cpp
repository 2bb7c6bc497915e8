#include "platform/sim/sim_bridge.h"

#include "platform/bridge/tracing_bridge.h"
#include "platform/sim/mpsse_usb.h"

namespace qv::sim {

std::unique_ptr<qv::bridge::MpsseBridge> MakeMpsseBridge(SimProgrammer& sim)
{
    return std::make_unique<qv::bridge::MpsseBridge>(std::make_unique<SimUsbHost>(sim));
}

std::unique_ptr<qv::bridge::MpsseBridge> MakeMpsseBridge(std::unique_ptr<SimProgrammer> sim)
{
    return std::make_unique<qv::bridge::MpsseBridge>(std::make_unique<SimUsbHost>(std::move(sim)));
}

SimProgrammer* SimulatorBehind(qv::bridge::BridgeLibrary& library)
{
    if (auto* tracing = dynamic_cast<qv::bridge::TracingBridge*>(&library))
        return SimulatorBehind(tracing->Inner());
    auto* driver = dynamic_cast<qv::bridge::MpsseBridge*>(&library);
    auto* host = driver ? dynamic_cast<SimUsbHost*>(&driver->Host()) : nullptr;
    return host ? &host->Sim() : nullptr;
}

} // namespace qv::sim
