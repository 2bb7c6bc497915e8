#include "platform/bridge/bridge.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bridge/no_bridge.h"
#include "platform/sim/sim_programmer.h"

namespace qv::bridge {
namespace {

BridgeLibrary* installed = nullptr;

BridgeLibrary& EnvironmentBridge() {
    // Never destroyed: the hardware link may still close its handle during static teardown.
    static BridgeLibrary* chosen = [] () -> BridgeLibrary* {
        const char* setting = std::getenv("QVR720_BRIDGE");
        if (setting && std::strcmp(setting, "sim") == 0)
            return qv::sim::MakeSimulatedProgrammer(std::getenv("QVR720_SIM_CHIP")).release();
        return new NoBridge;
    }();
    return *chosen;
}

} // namespace

BridgeLibrary& CurrentBridge() { return installed ? *installed : EnvironmentBridge(); }
void SetBridge(BridgeLibrary* library) { installed = library; }

} // namespace qv::bridge
