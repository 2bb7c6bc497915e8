#include "platform/bridge/tracing_bridge.h"

#include <cstdio>

namespace qv::bridge {

namespace {

std::string Hex8(const GpioLine lines[8])
{
    unsigned dir = 0, lvl = 0;
    for (int k = 0; k < 8; ++k) {
        if (lines[k].direction)
            dir |= 1u << k;
        if (lines[k].level)
            lvl |= 1u << k;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X", dir, lvl);
    return text;
}

std::string Frame(const char* name, const SpiStart& start, uint32_t controlBits, const char* last, uint32_t lastBits,
                  bool idle = true)
{
    char line[96];
    if (idle)
        std::snprintf(line, sizeof line, "%s cs=%u idle=%u ctl=%u %s=%u", name, start.chipSelectLine,
                      start.chipSelectIdleHigh, controlBits, last, lastBits);
    else
        std::snprintf(line, sizeof line, "%s cs=%u ctl=%u %s=%u", name, start.chipSelectLine, controlBits, last,
                      lastBits);
    return line;
}

std::string N(uint32_t value) { return std::to_string(value); }

} // namespace

bool TracingBridge::Tracing()
{
    if (callHook_)
        callHook_();
    return tracing_;
}

BridgeStatus TracingBridge::SPI_GetDllVersion(char* text, uint32_t size)
{
    if (Tracing())
        Record("SPI_GetDllVersion");
    return inner_.SPI_GetDllVersion(text, size);
}

BridgeStatus TracingBridge::SPI_GetNumHiSpeedDevices(uint32_t* count)
{
    if (Tracing())
        Record("SPI_GetNumHiSpeedDevices");
    return inner_.SPI_GetNumHiSpeedDevices(count);
}

BridgeStatus TracingBridge::SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                                 uint32_t* location, char* channel,
                                                                 uint32_t channelSize, uint32_t* type)
{
    if (Tracing())
        Record("SPI_GetHiSpeedDeviceNameLocIDChannel " + N(index));
    return inner_.SPI_GetHiSpeedDeviceNameLocIDChannel(index, name, nameSize, location, channel, channelSize, type);
}

BridgeStatus TracingBridge::SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                                  BridgeHandle* handle)
{
    if (Tracing())
        Record("SPI_OpenHiSpeedDevice");
    return inner_.SPI_OpenHiSpeedDevice(name, location, channel, handle);
}

BridgeStatus TracingBridge::SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type)
{
    if (Tracing())
        Record("SPI_GetHiSpeedDeviceType");
    return inner_.SPI_GetHiSpeedDeviceType(handle, type);
}

BridgeStatus TracingBridge::SPI_Close(BridgeHandle handle)
{
    if (Tracing())
        Record("SPI_Close");
    queued_ = 0;
    return inner_.SPI_Close(handle);
}

BridgeStatus TracingBridge::SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version)
{
    if (Tracing())
        Record("SPI_GetDriverVersion");
    return inner_.SPI_GetDriverVersion(handle, version);
}

BridgeStatus TracingBridge::SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode)
{
    if (Tracing())
        Record("SPI_SetBitMode " + N(mask) + " " + N(mode));
    return inner_.SPI_SetBitMode(handle, mask, mode);
}

BridgeStatus TracingBridge::SPI_InitDevice(BridgeHandle handle, uint32_t divisor)
{
    if (Tracing())
        Record("SPI_InitDevice " + N(divisor));
    return inner_.SPI_InitDevice(handle, divisor);
}

BridgeStatus TracingBridge::SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz)
{
    if (Tracing())
        Record("SPI_SetClock " + N(divisor));
    return inner_.SPI_SetClock(handle, divisor, hz);
}

BridgeStatus TracingBridge::SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms)
{
    if (Tracing())
        Record("SPI_GetDeviceLatencyTimer");
    return inner_.SPI_GetDeviceLatencyTimer(handle, ms);
}

BridgeStatus TracingBridge::SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms)
{
    if (Tracing())
        Record("SPI_SetDeviceLatencyTimer " + N(ms));
    return inner_.SPI_SetDeviceLatencyTimer(handle, ms);
}

BridgeStatus TracingBridge::SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz)
{
    if (Tracing())
        Record("SPI_GetHiSpeedDeviceClock " + N(divisor));
    return inner_.SPI_GetHiSpeedDeviceClock(divisor, hz);
}

BridgeStatus TracingBridge::SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle)
{
    if (Tracing())
        Record("SPI_TurnOnDivideByFiveClockingHiSpeedDevice");
    return inner_.SPI_TurnOnDivideByFiveClockingHiSpeedDevice(handle);
}

BridgeStatus TracingBridge::SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle)
{
    if (Tracing())
        Record("SPI_TurnOffDivideByFiveClockingHiSpeedDevice");
    return inner_.SPI_TurnOffDivideByFiveClockingHiSpeedDevice(handle);
}

BridgeStatus TracingBridge::SPI_SetLoopback(BridgeHandle handle, uint32_t on)
{
    if (Tracing())
        Record("SPI_SetLoopback " + N(on));
    return inner_.SPI_SetLoopback(handle, on);
}

BridgeStatus TracingBridge::SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8])
{
    if (Tracing() && low && high)
        Record("SPI_SetHiSpeedGPIOs " + Hex8(low) + " " + Hex8(high));
    return inner_.SPI_SetHiSpeedGPIOs(handle, low, high);
}

BridgeStatus TracingBridge::SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8])
{
    if (Tracing())
        Record("SPI_GetHiSpeedGPIOs");
    return inner_.SPI_GetHiSpeedGPIOs(handle, lowLevels, highLevels);
}

BridgeStatus TracingBridge::SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8])
{
    if (Tracing())
        Record("SPI_GetHiSpeedDeviceGPIOs");
    return inner_.SPI_GetHiSpeedDeviceGPIOs(handle, highLevels);
}

BridgeStatus TracingBridge::SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b)
{
    if (Tracing())
        Record("SPI_SetGPIOFast " + N(a) + " " + N(b));
    return inner_.SPI_SetGPIOFast(handle, a, b);
}

BridgeStatus TracingBridge::SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                   uint32_t positiveEdge, uint32_t controlBits,
                                                   const uint8_t* controlBytes, uint32_t controlCount,
                                                   uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                                   uint32_t dataCount, const SpiWaitRecord& wait,
                                                   const SpiHighPinRecord& highPins)
{
    if (Tracing())
        Record(Frame("SPI_WriteHiSpeedDevice", start, controlBits, "data", writeData ? dataBits : 0));
    return inner_.SPI_WriteHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                                         writeData, dataBits, dataBytes, dataCount, wait, highPins);
}

BridgeStatus TracingBridge::SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                      uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                      uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                      const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                      const SpiHighPinRecord& highPins)
{
    if (Tracing())
        Record(Frame("SPI_Write", start, controlBits, "data", writeData ? dataBits : 0));
    return inner_.SPI_Write(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount, writeData,
                            dataBits, dataBytes, dataCount, wait, highPins);
}

BridgeStatus TracingBridge::SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                  uint32_t positiveEdge, uint32_t controlBits,
                                                  const uint8_t* controlBytes, uint32_t controlCount,
                                                  uint32_t readMsbFirst, uint32_t readPositiveEdge, uint32_t readBits,
                                                  uint8_t* readBuffer, uint32_t* readCount,
                                                  const SpiHighPinRecord& highPins)
{
    if (Tracing())
        Record(Frame("SPI_ReadHiSpeedDevice", start, controlBits, "read", readBits));
    return inner_.SPI_ReadHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                                        readMsbFirst, readPositiveEdge, readBits, readBuffer, readCount, highPins);
}

BridgeStatus TracingBridge::SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                         uint32_t positiveEdge, uint32_t controlBits,
                                                         const uint8_t* controlBytes, uint32_t controlCount,
                                                         uint32_t writeData, uint32_t dataBits,
                                                         const uint8_t* dataBytes, uint32_t dataCount,
                                                         const SpiHighPinRecord& highPins)
{
    if (Tracing())
        Record(Frame("SPI_AddHiSpeedDeviceWriteCmd", start, controlBits, "data", writeData ? dataBits : 0, false));
    const BridgeStatus st =
        inner_.SPI_AddHiSpeedDeviceWriteCmd(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                            controlCount, writeData, dataBits, dataBytes, dataCount, highPins);
    if (st == kStatusOk)
        ++queued_;
    return st;
}

BridgeStatus TracingBridge::SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer, uint32_t* readCount)
{
    if (Tracing())
        Record("SPI_ExecuteDeviceCmdSequence " + N(queued_));
    queued_ = 0;
    return inner_.SPI_ExecuteDeviceCmdSequence(handle, readBuffer, readCount);
}

BridgeStatus TracingBridge::I2C_SetMode(BridgeHandle handle, uint32_t mode)
{
    if (Tracing())
        Record("I2C_SetMode " + N(mode));
    return inner_.I2C_SetMode(handle, mode);
}

BridgeStatus TracingBridge::I2C_SetChipType(BridgeHandle handle, uint32_t type)
{
    if (Tracing())
        Record("I2C_SetChipType " + N(type));
    return inner_.I2C_SetChipType(handle, type);
}

BridgeStatus TracingBridge::I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                                      uint32_t stopAfterRead, uint32_t ackRetries, uint32_t speedMode,
                                      uint8_t* readBuffer, uint32_t readCount)
{
    if (Tracing())
        Record("I2C_GHKFF " + N(writeCount) + " " + N(readCount));
    return inner_.I2C_GHKFF(handle, writeBytes, writeCount, stopAfterRead, ackRetries, speedMode, readBuffer,
                            readCount);
}

BridgeStatus TracingBridge::I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount,
                                      uint32_t startMode, uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode,
                                      const uint8_t* data, uint32_t dataCount, uint32_t waitMode, uint32_t waitMs,
                                      I2cPageRecord* pages)
{
    if (Tracing())
        Record("I2C_JGHGH " + N(controlCount) + " " + N(dataCount) + " "
               + (pages ? N(pages->count) + "x" + N(pages->size) : std::string("-")));
    return inner_.I2C_JGHGH(handle, controlBytes, controlCount, startMode, ackRetries, ackMode, speedMode, data,
                            dataCount, waitMode, waitMs, pages);
}

} // namespace qv::bridge
