// Opening the simulated programmer's bridge by hand, through the library in front of it.
#pragma once
#include "platform/bridge/bridge.h"
#include "platform/bridge/mpsse_bridge.h"

namespace simtest {

// Lists the bridges, opens the first and turns its serial engine on; 0 when that fails.
inline qv::bridge::BridgeHandle OpenFirst(qv::bridge::BridgeLibrary& lib)
{
    char name[100], channel[5];
    uint32_t count = 0, location = 0, type = 0;
    if (lib.SPI_GetNumHiSpeedDevices(&count) != 0)
        return 0;
    if (lib.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type) != 0)
        return 0;
    qv::bridge::BridgeHandle h = 0;
    if (lib.SPI_OpenHiSpeedDevice(name, location, channel, &h) != 0)
        return 0;
    return lib.SPI_SetBitMode(h, 0, qv::bridge::MpsseBridge::kMpsseMode) == 0 ? h : 0;
}

} // namespace simtest
