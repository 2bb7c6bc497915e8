// The bridge library over a USB transport and the bridges' serial engine (MPSSE): every
// export as MPSSE command bytes (mpsse.h), on channel A of an FT2232H or FT232H.
//
// - Discovery lists the host's channels with a serial engine; one channel is open at a
//   time, under a handle of this library.
// - General-purpose lines: the low port is the engine's (mpsse.h), the high port the
//   controller's. A line write outside fast mode is followed by a read of both ports (the
//   settle read), so it has reached the lines when the call returns; in fast mode
//   (SPI_SetGPIOFast) each write is queued as a command of its own (protocol.h) and they
//   go out with the next exchange or when fast mode ends. Frames queued by SPI_AddHiSpeedDeviceWriteCmd go out the same way: with the
//   sequence, or with whatever is sent before it (the program sends nothing between).
// - SPI frames drive clock, data out and the chip-select line from the start record and
//   leave them at their idle levels; the other low-port lines keep what was last set.
// - I2C (mpsse_i2c.cpp) runs on the engine's lines as the application notes wire it: clock
//   on the clock line, data driven on data out and read on data in, with three-phase
//   clocking at 400 kHz.
// - Every read and write has a time-out that grows with the bits the engine clocks before
//   it can be done; a transport failure fails the call and every later call on the handle
//   until it is closed and opened again.
// - Closing makes every line of both ports an input and turns the engine off (bit mode
//   0) before the channel is closed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/bridge/mpsse.h"
#include "platform/bridge/transport.h"

namespace qv::bridge {

class MpsseBridge : public BridgeLibrary {
public:
    explicit MpsseBridge(std::unique_ptr<TransportHost> host);
    ~MpsseBridge() override;

    TransportHost& Host() { return *host_; }

    // Frames SPI_AddHiSpeedDeviceWriteCmd takes before the sequence runs.
    static constexpr uint32_t kMaxQueuedFrames = 64;
    // Reply bytes one exchange waits for before it sends more commands, so that the
    // engine's transmit buffer never fills while commands are still on their way.
    static constexpr uint32_t kReplyWindow = 2048;
    // Time-outs of a read and of a write beyond the time the engine needs for the bits
    // they wait for.
    static constexpr uint32_t kReadTimeoutMs = 1000;
    static constexpr uint32_t kWriteTimeoutMs = 1000;
    // The largest receive buffer of a serial-engine channel (FT2232H; FT232H: 1 KiB).
    static constexpr double kBridgeBufferBytes = 4096;
    // Bit mode of the serial engine (SPI_SetBitMode).
    static constexpr uint32_t kMpsseMode = 2;
    // I2C clock: 400 kHz, which three-phase clocking makes of a 600 kHz engine clock.
    static constexpr uint16_t kI2cDivisor = 49;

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
    // The open channel.
    struct Session {
        BridgeChannel channel;
        std::unique_ptr<Transport> link;
        BridgeHandle handle = 0;
        bool broken = false; // a transport call failed: nothing more until re-opened
        bool fast = false;   // fast GPIO mode (SPI_SetGPIOFast)
        uint8_t bitMode = 0; // as last set; 0 after opening
        // Engine time of commands written before that may still be in the bridge.
        double backlogMicros = 0;
        // Commands not sent yet (fast-mode line writes, queued frames, then the call's
        // own), with the engine state they lead to.
        mpsse::CommandBuffer commands;
        uint32_t queuedFrames = 0;
        std::vector<uint8_t> scratch; // replies nobody keeps
        uint32_t i2cMode = 0;
        uint32_t i2cChipType = 0;
    };

    // Every line an input and the serial engine off, before the channel is closed.
    void Release();
    // The open session when handle names it and it still works.
    BridgeStatus Check(BridgeHandle handle) const;
    BridgeStatus Fail(TransportResult result, const char* what);
    BridgeStatus FromTransport(TransportResult result, const char* what);
    mpsse::CommandBuffer& Commands() { return open_->commands; }
    // Sends the commands not sent yet; with reply, their answer goes there.
    BridgeStatus Send(uint8_t* reply = nullptr);
    // A round trip that the engine answers with the bad-command reply to kSyncCommand.
    BridgeStatus Sync();
    BridgeStatus SetLines(const GpioLine low[8], const GpioLine high[8]);
    BridgeStatus ReadPorts(bool low, uint8_t* lowLevels, uint8_t* highLevels);
    // One chip-select frame into commands: control bits, data bits, then readBits.
    BridgeStatus AppendFrame(mpsse::CommandBuffer& commands, const SpiStart& start, uint32_t msbFirst,
                             uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                             uint32_t controlCount, uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                             uint32_t readMsbFirst, uint32_t readPositiveEdge, uint32_t readBits) const;
    BridgeStatus WriteFrame(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst, uint32_t positiveEdge,
                            uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount,
                            uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                            const SpiWaitRecord& wait, const SpiHighPinRecord& highPins);

    // I2C (mpsse_i2c.cpp).
    class I2cBus;
    BridgeStatus I2cAddress(I2cBus& bus, uint8_t control, uint32_t retries);

    std::unique_ptr<TransportHost> host_;
    std::vector<BridgeChannel> found_;
    std::unique_ptr<Session> open_;
    BridgeHandle lastHandle_ = 0x4D00;
};

} // namespace qv::bridge
