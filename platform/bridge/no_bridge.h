// The library when no bridge is attached: discovery finds nothing and every call on a
// handle fails, so the program runs in demo mode.
#pragma once
#include "platform/bridge/bridge.h"

namespace qv::bridge {

class NoBridge final : public BridgeLibrary {
public:
    BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) override;
    BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) override;
    BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t, char*, uint32_t, uint32_t*, char*, uint32_t,
                                                      uint32_t*) override
    {
        return kStatusDeviceNotFound;
    }
    BridgeStatus SPI_OpenHiSpeedDevice(const char*, uint32_t, const char*, BridgeHandle*) override
    {
        return kStatusDeviceNotFound;
    }
    BridgeStatus SPI_GetHiSpeedDeviceType(BridgeHandle, uint32_t*) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_Close(BridgeHandle) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_GetDriverVersion(BridgeHandle, uint32_t*) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetBitMode(BridgeHandle, uint32_t, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_InitDevice(BridgeHandle, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetClock(BridgeHandle, uint32_t, uint32_t*) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_GetDeviceLatencyTimer(BridgeHandle, uint8_t*) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetDeviceLatencyTimer(BridgeHandle, uint8_t) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) override;
    BridgeStatus SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetLoopback(BridgeHandle, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetHiSpeedGPIOs(BridgeHandle, const GpioLine[8], const GpioLine[8]) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus SPI_GetHiSpeedGPIOs(BridgeHandle, uint32_t[8], uint32_t[8]) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_GetHiSpeedDeviceGPIOs(BridgeHandle, uint32_t[8]) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_SetGPIOFast(BridgeHandle, uint32_t, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus SPI_WriteHiSpeedDevice(BridgeHandle, const SpiStart&, uint32_t, uint32_t, uint32_t, const uint8_t*,
                                        uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t, const SpiWaitRecord&,
                                        const SpiHighPinRecord&) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus SPI_Write(BridgeHandle, const SpiStart&, uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t,
                           uint32_t, uint32_t, const uint8_t*, uint32_t, const SpiWaitRecord&,
                           const SpiHighPinRecord&) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle, const SpiStart&, uint32_t, uint32_t, uint32_t, const uint8_t*,
                                       uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t*,
                                       const SpiHighPinRecord&) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle, const SpiStart&, uint32_t, uint32_t, uint32_t,
                                              const uint8_t*, uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t,
                                              const SpiHighPinRecord&) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle, uint8_t*, uint32_t*) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus I2C_SetMode(BridgeHandle, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus I2C_SetChipType(BridgeHandle, uint32_t) override { return kStatusInvalidHandle; }
    BridgeStatus I2C_GHKFF(BridgeHandle, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*,
                           uint32_t) override
    {
        return kStatusInvalidHandle;
    }
    BridgeStatus I2C_JGHGH(BridgeHandle, const uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                           const uint8_t*, uint32_t, uint32_t, uint32_t, I2cPageRecord*) override
    {
        return kStatusInvalidHandle;
    }
};

// The library version text the bridge layer reports.
constexpr const char* kLibraryVersion = "2.0.1";
// Bridge clock for a divisor: 60 MHz / ((1 + divisor) x 2).
uint32_t ClockForDivisor(uint32_t divisor);

} // namespace qv::bridge
