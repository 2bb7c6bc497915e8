#include "platform/bridge/no_bridge.h"

#include <cstring>

namespace qv::bridge {

uint32_t ClockForDivisor(uint32_t divisor) { return static_cast<uint32_t>(60'000'000ull / ((1ull + divisor) * 2ull)); }

BridgeStatus NoBridge::SPI_GetDllVersion(char* text, uint32_t size)
{
    if (!text || size == 0)
        return kStatusInvalidParameter;
    std::strncpy(text, kLibraryVersion, size - 1);
    text[size - 1] = 0;
    return kStatusOk;
}

BridgeStatus NoBridge::SPI_GetNumHiSpeedDevices(uint32_t* count)
{
    if (!count)
        return kStatusInvalidParameter;
    *count = 0;
    return kStatusOk;
}

BridgeStatus NoBridge::SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz)
{
    if (!hz)
        return kStatusInvalidParameter;
    *hz = ClockForDivisor(divisor);
    return kStatusOk;
}

} // namespace qv::bridge
