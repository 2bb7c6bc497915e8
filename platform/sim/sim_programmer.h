// The simulated programmer behind the bridge-library interface: one high-speed bridge
// (name, location, channel "A", type FT2232H) with its two 8-line ports, the controller on
// the high port (sim_controller.h), and the socket with an optional seated chip
// (sim_socket.h). Every call is recorded in a trace while tracing is on.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"
#include "platform/sim/sim_controller.h"
#include "platform/sim/sim_socket.h"

namespace qv::sim {

class SimProgrammer final : public qv::bridge::BridgeLibrary {
public:
    using BridgeStatus = qv::bridge::BridgeStatus;
    using BridgeHandle = qv::bridge::BridgeHandle;
    using GpioLine = qv::bridge::GpioLine;
    using SpiStart = qv::bridge::SpiStart;
    using SpiWaitRecord = qv::bridge::SpiWaitRecord;
    using SpiHighPinRecord = qv::bridge::SpiHighPinRecord;
    using I2cPageRecord = qv::bridge::I2cPageRecord;

    SimProgrammer();
    ~SimProgrammer() override;

    SimController& Controller() { return controller_; }
    SimSocket& Socket() { return socket_; }
    const SimSocket& Socket() const { return socket_; }

    // Enumeration knobs.
    void SetDeviceCount(uint32_t count) { deviceCount_ = count; }
    void SetChannel(const std::string& channel) { channel_ = channel; }
    void SetDriverVersion(uint32_t version) { driverVersion_ = version; }
    // Link loss: every call on the open handle fails and no bridge is found until the link
    // is restored; the controller then starts afresh and the bridge must be opened again.
    void DropLink();
    void RestoreLink();
    bool LinkUp() const { return linkUp_; }
    // The n-th call from now (1 = the next) that takes a handle fails; 0 = off.
    void FailCallAfter(int n) { failAfter_ = n; }
    // Runs at the start of every call on an open handle (the simulated operator's hand).
    void SetCallHook(std::function<void()> hook) { callHook_ = std::move(hook); }

    BridgeHandle OpenHandle() const { return open_; }
    // Lines as the bridge last set them.
    const GpioLine* LowLines() const { return low_; }
    const GpioLine* HighLines() const { return high_; }
    uint32_t I2cMode() const { return i2cMode_; }
    uint32_t I2cChipType() const { return i2cChipType_; }

    // Library
    BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) override;
    BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) override;
    BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                      uint32_t* location, char* channel, uint32_t channelSize,
                                                      uint32_t* type) override;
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
                           uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount,
                           uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                           const SpiWaitRecord& wait, const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                       uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                       uint32_t controlCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                       uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                       const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                              uint32_t positiveEdge, uint32_t controlBits,
                                              const uint8_t* controlBytes, uint32_t controlCount,
                                              uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                              uint32_t dataCount, const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer,
                                              uint32_t* readCount) override;
    BridgeStatus I2C_SetMode(BridgeHandle handle, uint32_t mode) override;
    BridgeStatus I2C_SetChipType(BridgeHandle handle, uint32_t type) override;
    BridgeStatus I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                           uint32_t stopAfterRead, uint32_t ackRetries, uint32_t speedMode, uint8_t* readBuffer,
                           uint32_t readCount) override;
    BridgeStatus I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount,
                           uint32_t startMode, uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode,
                           const uint8_t* data, uint32_t dataCount, uint32_t waitMode, uint32_t waitMs,
                           I2cPageRecord* pages) override;

    // Largest frame the simulated engine takes, in bytes each way.
    static constexpr uint32_t kMaxFrameBytes = 0x10000 + 16;

    // Time the calls take on the bus. It passes only on a qv::VirtualClock (Advance): with
    // the system clock the simulator never holds the program up.
    static constexpr uint64_t kCallMicros = 100;     // USB turnaround of a call on the device
    static constexpr uint64_t kFastWriteMicros = 50; // a line write in fast mode
    static constexpr uint32_t kI2cHz = 400'000;      // I2C bus clock
    // SPI and Microwire bit clock as the last SPI_InitDevice or SPI_SetClock set it.
    uint32_t SpiClockHz() const { return clockHz_; }
    // Bus time the calls have taken so far, in microseconds: the turnarounds and the bits
    // at their clock, as the clock above is advanced by them, counted whatever clock is in
    // use. Waits on the clock (the program's sleeps, the I2C calls' retry and page waits)
    // are not in it; on a VirtualClock they are in TotalSleptMicros.
    uint64_t BusMicros() const { return busMicros_; }

private:
    // The MPSSE front end (mpsse_usb.*, mpsse_engine.*) is the same bridge seen from USB.
    friend class SimUsbHost;
    friend class SimUsbLink;
    friend class SimMpsseEngine;

    // Bits of a frame, packed MSB first; bits past count are 0.
    struct FrameBits {
        std::vector<uint8_t> bytes;
        uint64_t count = 0;
        bool Bit(uint64_t i) const { return (bytes[i / 8] >> (7 - i % 8)) & 1; }
        void Clear() {
            bytes.clear();
            count = 0;
        }
    };
    struct QueuedFrame {
        SpiStart start;
        FrameBits bits;
    };

    // Validates a call on a handle and lets its turnaround pass.
    BridgeStatus Check(BridgeHandle handle, uint64_t micros = kCallMicros);
    void Spend(uint64_t micros);
    // A call that only stores a setting of the bridge.
    BridgeStatus StoreSetting(BridgeHandle handle, uint32_t& setting, uint32_t value);
    void SpendBits(uint64_t bits, uint32_t hz);
    void LinesChanged();
    uint32_t LineLevel(bool highPort, int bit) const;
    BridgeStatus WriteFrame(BridgeHandle handle, const SpiStart& start, uint32_t controlBits,
                            const uint8_t* controlBytes, uint32_t controlCount, uint32_t writeData,
                            uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount);
    static bool CollectBits(FrameBits& bits, uint32_t count, const uint8_t* bytes, uint32_t byteCount);
    // Runs one chip-select frame: sends the bits, then reads readBits into out.
    void RunFrame(const SpiStart& start, const FrameBits& bits, uint32_t readBits, uint8_t* out);
    bool I2cControl(BusChip* chip, uint8_t control, uint32_t retries);

    SimController controller_;
    SimSocket socket_;

    uint32_t deviceCount_ = 1;
    std::string name_ = "Quorvex-R720 A";
    std::string channel_ = "A";
    uint32_t location_ = 0x2121;
    uint32_t driverVersion_ = 0x02081C00;
    bool linkUp_ = true;
    int failAfter_ = 0;
    std::function<void()> callHook_;
    BridgeHandle open_ = 0;
    BridgeHandle nextHandle_ = 0x5100;

    GpioLine low_[8]{};
    GpioLine high_[8]{};
    uint32_t bitMode_ = 0;
    uint8_t latency_ = 16;
    bool divideByFive_ = false;
    uint32_t clockHz_;
    bool fastGpio_ = false;
    uint32_t i2cMode_ = 0;
    uint32_t i2cChipType_ = 0;
    std::vector<QueuedFrame> queue_; // the first queued_ are in use; the rest keep their storage
    size_t queued_ = 0;
    FrameBits frameBits_;            // the bits of the frame in hand
    uint64_t busMicros_ = 0;
    static constexpr uint64_t kSleepBatchMicros = 1000;
    uint64_t unslept_ = 0; // bus time not yet slept on the real clock
};

// The simulated programmer with the default chip (SIM25F020) seated.
std::unique_ptr<qv::bridge::BridgeLibrary> MakeDefaultSimulatedProgrammer();

// The simulated programmer that QVR720_BRIDGE=sim attaches, with the chip that chipSetting
// (the value of QVR720_SIM_CHIP) names seated: a device name as MakeSimChip knows it
// (SIM25F128, SIM24C16, ...; case and surrounding blanks do not matter), "none" for an
// empty socket, null or empty for the default chip. A comma-separated list names the chip
// of each socket: the simulator has one, so the first entry counts and the rest is ignored.
// An unknown name is reported in one line on stderr and the default chip seated.
std::unique_ptr<SimProgrammer> MakeSimulatedProgrammer(const char* chipSetting);

} // namespace qv::sim
