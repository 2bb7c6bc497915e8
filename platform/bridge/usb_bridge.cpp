#include "platform/bridge/usb_bridge.h"

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/no_bridge.h"
#include "platform/bridge/notices.h"
#ifdef QV_HAVE_LIBFTDI1
#include "platform/bridge/ftdi_transport.h"
#endif

namespace qv::bridge {

std::unique_ptr<BridgeLibrary> MakeUsbBridge()
{
#ifdef QV_HAVE_LIBFTDI1
    return std::make_unique<MpsseBridge>(std::make_unique<FtdiHost>());
#else
    PostNotice(1, "USB bridge: none, this build has no libftdi1");
    return std::make_unique<NoBridge>();
#endif
}

} // namespace qv::bridge
