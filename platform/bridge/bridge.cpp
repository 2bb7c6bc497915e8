#include "platform/bridge/bridge.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/no_bridge.h"
#include "platform/bridge/notices.h"
#include "platform/sim/sim_bridge.h"
#ifdef QV_HAVE_LIBFTDI1
#include "platform/bridge/ftdi_transport.h"
#endif

namespace qv::bridge {
namespace {

BridgeLibrary* installed = nullptr;

BridgeLibrary& EnvironmentBridge() {
    // Never destroyed: the hardware link may still close its handle during static teardown.
    static BridgeLibrary* chosen = [] () -> BridgeLibrary* {
        const char* setting = std::getenv("QVR720_BRIDGE");
        // The simulator when asked for, beneath the same driver as a real bridge.
        if (setting && std::strcmp(setting, "sim") == 0)
            return qv::sim::MakeMpsseBridge(qv::sim::MakeSimulatedProgrammer(std::getenv("QVR720_SIM_CHIP"))).release();
#ifdef QV_HAVE_LIBFTDI1
        return new MpsseBridge(std::make_unique<FtdiHost>());
#else
        PostNotice(1, "USB bridge: none, this build has no libftdi1");
        return new NoBridge;
#endif
    }();
    return *chosen;
}

} // namespace

BridgeLibrary& CurrentBridge() { return installed ? *installed : EnvironmentBridge(); }
void SetBridge(BridgeLibrary* library) { installed = library; }

} // namespace qv::bridge
