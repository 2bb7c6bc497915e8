// The MPSSE driver on the simulated programmer, as tests and QVR720_BRIDGE=sim use it: the
// real driver (qv::bridge::MpsseBridge) over the simulator's USB side (mpsse_usb.h). Each
// export call goes into the simulator's trace in the lines the export-level simulator
// writes, so a test that looks at the calls reads the same trace on either path.
#pragma once
#include <memory>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/sim/sim_programmer.h"

namespace qv::sim {

// A driver whose overrides add a trace line and leave results alone: what a caller sees is what
// MpsseBridge returned. An export added to the base needs an override here too if it is to show up
// in the trace. The two constructors differ only in who owns the simulator; after construction
// both work through the same reference.
class SimMpsseDriver final : public qv::bridge::MpsseBridge {
public:
    using BridgeStatus = qv::bridge::BridgeStatus;
    using BridgeHandle = qv::bridge::BridgeHandle;
    using GpioLine = qv::bridge::GpioLine;
    using SpiStart = qv::bridge::SpiStart;
    using SpiWaitRecord = qv::bridge::SpiWaitRecord;
    using SpiHighPinRecord = qv::bridge::SpiHighPinRecord;
    using I2cPageRecord = qv::bridge::I2cPageRecord;

    // The driver with `sim` (not owned) as its one USB bridge.
    explicit SimMpsseDriver(SimProgrammer& sim);
    // The driver owning its simulator.
    explicit SimMpsseDriver(std::unique_ptr<SimProgrammer> sim);

    // Gives tests the simulator itself, to set faults or read the trace. With the owning
    // constructor this reference is good only while the driver exists.
    SimProgrammer& Sim() { return sim_; }

    BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) override;
    BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) override;
    // The trace line carries the index alone; name, location, channel and type are outputs and are
    // not written to it.
    BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                      uint32_t* location, char* channel, uint32_t channelSize,
                                                      uint32_t* type) override;
    BridgeStatus SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                       BridgeHandle* handle) override;
    BridgeStatus SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) override;
    // Also resets queued_, so frames left unsent do not show up in the count of a later session.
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
    // Both arrays hold eight entries, entry k for bit k of its port. The trace shows them as two
    // direction/level pairs in hex, the low port first.
    BridgeStatus SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8]) override;
    BridgeStatus SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8]) override;
    BridgeStatus SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) override;
    BridgeStatus SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) override;
    // The trace takes the chip select, its idle level and the two bit counts from the arguments.
    // Wait and high-pin records are passed on but not traced.
    BridgeStatus SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                        uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                        uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                        const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                        const SpiHighPinRecord& highPins) override;
    BridgeStatus SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst, uint32_t positiveEdge,
                           uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount,
                           uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                           const SpiWaitRecord& wait, const SpiHighPinRecord& highPins) override;
    // Traced like the writes, with readBits under the label "read" in place of the data size.
    BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                       uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                       uint32_t controlCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                       uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                       const SpiHighPinRecord& highPins) override;
    // Adds a frame to the driver's sequence and, when the driver accepts it, to queued_. Frames
    // are meant to be followed by SPI_ExecuteDeviceCmdSequence, whose trace line reports how many
    // were accepted.
    BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                              uint32_t positiveEdge, uint32_t controlBits,
                                              const uint8_t* controlBytes, uint32_t controlCount,
                                              uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                              uint32_t dataCount, const SpiHighPinRecord& highPins) override;
    // Reports queued_ in the trace and clears it, also when the run itself fails.
    BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer,
                                              uint32_t* readCount) override;
    BridgeStatus I2C_SetMode(BridgeHandle handle, uint32_t mode) override;
    BridgeStatus I2C_SetChipType(BridgeHandle handle, uint32_t type) override;
    BridgeStatus I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                           uint32_t stopAfterRead, uint32_t ackRetries, uint32_t speedMode, uint8_t* readBuffer,
                           uint32_t readCount) override;
    // pages may be null as far as the trace is concerned, which then shows "-" instead of the page
    // count and size. The start, acknowledge, speed and wait settings are forwarded without being
    // traced.
    BridgeStatus I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount,
                           uint32_t startMode, uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode,
                           const uint8_t* data, uint32_t dataCount, uint32_t waitMode, uint32_t waitMs,
                           I2cPageRecord* pages) override;

private:
    // Passes the line to the simulator's own trace, so the driver keeps no second list that could
    // fall out of step.
    void Record(const std::string& line);

    // Not an owner in either case: the simulator belongs to the caller or to the USB host inside
    // the base class. Derived members are destroyed before the base, so with the owning
    // constructor the reference stays valid for the whole life of this object.
    SimProgrammer& sim_;
    // Serves the trace line only; the forwarded calls do not depend on it.
    uint32_t queued_ = 0; // frames added since the sequence last ran
};

// The MPSSE driver with `sim` (not owned) as its one USB bridge.
std::unique_ptr<SimMpsseDriver> MakeMpsseBridge(SimProgrammer& sim);

// The simulator a bridge library runs on: the library itself, or the simulator beneath an
// MPSSE driver on it; null for any other library.
SimProgrammer* SimulatorBehind(qv::bridge::BridgeLibrary& library);

} // namespace qv::sim
