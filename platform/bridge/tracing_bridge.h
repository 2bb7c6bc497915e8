// A bridge library in front of any other that writes each call into a trace, one line a
// call: the export's name and the operands a test looks at (line images as direction/level
// hex pairs, frame bit counts, I2C byte counts and pages), built only while tracing is on.
// A call hook runs before each call is passed on (a bench's or a test's hand on the link).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"

namespace qv::bridge {

class TracingBridge final : public BridgeLibrary {
public:
    explicit TracingBridge(BridgeLibrary& inner) : inner_(inner) {}

    BridgeLibrary& Inner() { return inner_; }
    void SetTracing(bool on) { tracing_ = on; }
    const std::vector<std::string>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }
    void SetCallHook(std::function<void()> hook) { callHook_ = std::move(hook); }

    BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) override;
    BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) override;
    BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize, uint32_t* location,
                                                      char* channel, uint32_t channelSize, uint32_t* type) override;
    BridgeStatus SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                       BridgeHandle* handle) override;
    BridgeStatus SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) override;
    BridgeStatus SPI_Close(BridgeHandle handle) override;
    BridgeStatus SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version) override;
    BridgeStatus SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode) override;
    BridgeStatus SPI_InitDevice(BridgeHandle handle, uint32_t divisor) override;
    BridgeStatus SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz) override;
    BridgeStatus SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms) override;
    BridgeStatus SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms) override;
    BridgeStatus SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) override;
    BridgeStatus SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) override;
    BridgeStatus SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) override;
    BridgeStatus SPI_SetLoopback(BridgeHandle handle, uint32_t on) override;
    BridgeStatus SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8]) override;
    BridgeStatus SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8]) override;
    BridgeStatus SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) override;
    BridgeStatus SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) override;
    BridgeStatus SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                        uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                        uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                        const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                        const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst, uint32_t positiveEdge,
                           uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount, uint32_t writeData,
                           uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                           const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                       uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                       uint32_t controlCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                       uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                       const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                              uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                              uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                              const uint8_t* dataBytes, uint32_t dataCount,
                                              const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer, uint32_t* readCount) override;
    BridgeStatus I2C_SetMode(BridgeHandle handle, uint32_t mode) override;
    BridgeStatus I2C_SetChipType(BridgeHandle handle, uint32_t type) override;
    BridgeStatus I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount, uint32_t stopAfterRead,
                           uint32_t ackRetries, uint32_t speedMode, uint8_t* readBuffer, uint32_t readCount) override;
    BridgeStatus I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount, uint32_t startMode,
                           uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode, const uint8_t* data,
                           uint32_t dataCount, uint32_t waitMode, uint32_t waitMs, I2cPageRecord* pages) override;

private:
    // Runs the call hook; true when the call's line is to be written.
    bool Tracing();
    void Record(std::string line) { trace_.push_back(std::move(line)); }

    BridgeLibrary& inner_;
    bool tracing_ = false;
    std::vector<std::string> trace_;
    std::function<void()> callHook_;
    uint32_t queued_ = 0; // frames added since the sequence last ran
};

} // namespace qv::bridge
