// The bridge library: the calls the program makes to the USB bridge that carries the
// programmer. Every call returns a status, 0 for success and any other value for failure.
// The program reaches the library in use through CurrentBridge() (platform/attach).
#pragma once
#include <cstdint>

namespace qv::bridge {

using BridgeStatus = uint32_t;
using BridgeHandle = uintptr_t; // 0 = no device open

enum : BridgeStatus {
    kStatusOk = 0,
    kStatusInvalidHandle = 1,
    kStatusDeviceNotFound = 2,
    kStatusDeviceNotOpened = 3,
    kStatusIoError = 4,
    kStatusTimeout = 5, // the bridge did not answer in time
    kStatusInvalidParameter = 6,
    kStatusBufferTooSmall = 20,
    kStatusNack = 30, // an I2C byte was not acknowledged
};

// Bridge types reported by SPI_GetHiSpeedDeviceType.
enum : uint32_t { kTypeFT2232H = 1, kTypeFT4232H = 2, kTypeFT232H = 3 };

// One general-purpose line: direction 1 = output, 0 = input; level 1 = high.
struct GpioLine {
    uint32_t direction = 0;
    uint32_t level = 0;
};

// Port state at the start of an SPI frame.
struct SpiStart {
    uint32_t clockHigh = 0;          // clock idle level
    uint32_t dataOutHigh = 0;        // data-out idle level
    uint32_t chipSelectIdleHigh = 1; // 1: active low (SPI); 0: active high (Microwire)
    uint32_t chipSelectLine = 0;     // 0: low-port bit 3 (P02), 1: low-port bit 4 (P01)
};

// Wait after the frame for a line to reach a level; the program always passes "no wait".
struct SpiWaitRecord {
    uint32_t waitForLine = 0; // 0 = no wait
    uint32_t line = 0;
    uint32_t level = 0;
    uint32_t timeoutMs = 0;
};

// High-port lines changed together with the frame; all zero = leave them alone.
struct SpiHighPinRecord {
    uint32_t change = 0;
    GpioLine lines[8]{};
};

// Pages of a paged I2C write: count pages of size bytes.
struct I2cPageRecord {
    uint32_t count = 0;
    uint32_t size = 0;
};

class BridgeLibrary {
public:
    virtual ~BridgeLibrary() = default;

    // Library and discovery.
    virtual BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) = 0;
    virtual BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) = 0;
    virtual BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                              uint32_t* location, char* channel, uint32_t channelSize,
                                                              uint32_t* type) = 0;
    virtual BridgeStatus SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                               BridgeHandle* handle) = 0;
    // Fails once the device is gone: this is how a lost link shows.
    virtual BridgeStatus SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) = 0;
    virtual BridgeStatus SPI_Close(BridgeHandle handle) = 0;
    virtual BridgeStatus SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version) = 0;

    // Set-up of the serial engine.
    virtual BridgeStatus SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode) = 0;
    virtual BridgeStatus SPI_InitDevice(BridgeHandle handle, uint32_t divisor) = 0;
    virtual BridgeStatus SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz) = 0;
    virtual BridgeStatus SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms) = 0;
    virtual BridgeStatus SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms) = 0;
    virtual BridgeStatus SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) = 0;
    virtual BridgeStatus SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) = 0;
    virtual BridgeStatus SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) = 0;
    virtual BridgeStatus SPI_SetLoopback(BridgeHandle handle, uint32_t on) = 0;

    // General-purpose lines: entry k is port bit k. Setting sends all 16 lines at once.
    virtual BridgeStatus SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8]) = 0;
    virtual BridgeStatus SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8]) = 0;
    virtual BridgeStatus SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) = 0;
    // Brackets of bit-banged writes (see protocol.h).
    virtual BridgeStatus SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) = 0;

    // SPI frames: one chip-select frame each. Control bits and data bits are bit counts;
    // the bytes are clocked most significant bit first when msbFirst is 1.
    virtual BridgeStatus SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                uint32_t positiveEdge, uint32_t controlBits,
                                                const uint8_t* controlBytes, uint32_t controlCount, uint32_t writeData,
                                                uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                                                const SpiWaitRecord& wait, const SpiHighPinRecord& highPins) = 0;
    virtual BridgeStatus SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst, uint32_t positiveEdge,
                                   uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount,
                                   uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                                   const SpiWaitRecord& wait, const SpiHighPinRecord& highPins) = 0;
    // Writes the control bits, then reads readBits into readBuffer (readBits / 8 bytes,
    // rounded up); *readCount = the bytes stored.
    virtual BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                               uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                               uint32_t controlCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                               uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                               const SpiHighPinRecord& highPins) = 0;
    // Queues a write frame; ExecuteDeviceCmdSequence runs the queue in one exchange.
    virtual BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                      uint32_t positiveEdge, uint32_t controlBits,
                                                      const uint8_t* controlBytes, uint32_t controlCount,
                                                      uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                                      uint32_t dataCount, const SpiHighPinRecord& highPins) = 0;
    virtual BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer,
                                                      uint32_t* readCount) = 0;

    // I2C (bus transactions: see protocol.h).
    virtual BridgeStatus I2C_SetMode(BridgeHandle handle, uint32_t mode) = 0;
    virtual BridgeStatus I2C_SetChipType(BridgeHandle handle, uint32_t type) = 0;
    // Write then read: (handle, write bytes, count, 1, 20, 2, read buffer, count).
    virtual BridgeStatus I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                                   uint32_t stopAfterRead, uint32_t ackRetries, uint32_t speedMode, uint8_t* readBuffer,
                                   uint32_t readCount) = 0;
    // Paged write: (handle, control bytes, count, four values, data, count, two values, pages).
    virtual BridgeStatus I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount,
                                   uint32_t startMode, uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode,
                                   const uint8_t* data, uint32_t dataCount, uint32_t waitMode, uint32_t waitMs,
                                   I2cPageRecord* pages) = 0;
};

} // namespace qv::bridge
