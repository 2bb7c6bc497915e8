#include "platform/attach/attach.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bridge/usb_bridge.h"
#include "platform/sim/sim_bridge.h"

namespace qv::bridge {
namespace {

BridgeLibrary* installed = nullptr;

BridgeLibrary* Simulated()
{
    return qv::sim::MakeMpsseBridge(qv::sim::MakeSimulatedProgrammer(std::getenv("QVR720_SIM_CHIP"))).release();
}

// The libraries QVR720_BRIDGE may name; any other value, or none, is the USB bridge.
struct BridgeChoice {
    const char* setting;
    BridgeLibrary* (*make)();
};
const BridgeChoice kChoices[] = {
    {"sim", Simulated},
};

BridgeLibrary& EnvironmentBridge()
{
    // Never destroyed: the hardware link may still close its handle during static teardown.
    static BridgeLibrary* chosen = []() -> BridgeLibrary* {
        const char* setting = std::getenv("QVR720_BRIDGE");
        for (const BridgeChoice& choice : kChoices)
            if (setting && std::strcmp(setting, choice.setting) == 0)
                return choice.make();
        return MakeUsbBridge().release();
    }();
    return *chosen;
}

} // namespace

BridgeLibrary& CurrentBridge() { return installed ? *installed : EnvironmentBridge(); }
void SetBridge(BridgeLibrary* library) { installed = library; }

} // namespace qv::bridge
