// The simulated programmer as a bridge library: the real MPSSE driver
// (qv::bridge::MpsseBridge) over the simulator's USB side (mpsse_usb.h). A test that looks
// at the export calls puts a qv::bridge::TracingBridge in front.
#pragma once
#include <memory>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/sim/sim_programmer.h"

namespace qv::sim {

// The MPSSE driver with `sim` (not owned) as its one USB bridge.
std::unique_ptr<qv::bridge::MpsseBridge> MakeMpsseBridge(SimProgrammer& sim);
// The MPSSE driver owning its simulator.
std::unique_ptr<qv::bridge::MpsseBridge> MakeMpsseBridge(std::unique_ptr<SimProgrammer> sim);

// The simulator beneath a bridge library: beneath an MPSSE driver on it, or beneath a
// tracing bridge in front of one; null for any other library.
SimProgrammer* SimulatorBehind(qv::bridge::BridgeLibrary& library);

} // namespace qv::sim
