/*
 * Wraps a bridge library so that calls pass a check before they are forwarded with their arguments
 * unchanged. A test arms a fault through the FaultBridge setters; the wrapper's methods then ask
 * Fault, which either uses up the armed fault and returns an error or lets the call go on to the
 * inner library. The fault state belongs to the one wrapper object, so the order of calls made
 * through it decides which of them fails. SPI_Close alone skips the check.
 */
#include "tests/support/fault_bridge.h"

namespace qvtest {

using namespace qv::bridge;

// Tries the named fault first and the countdown second. A call that fails by name returns before
// the countdown is touched, so it does not use up a step of it.
BridgeStatus FaultBridge::Fault(const char* name, bool onHandle)
{
    // An empty failName_ means that no named fault is armed. Clearing it on a match makes the
    // fault strike once, so a retry of the same export gets past this test.
    if (!failName_.empty() && failName_ == name) {
        failName_.clear();
        return kStatusIoError;
    }
    // Only calls that take a handle count down. With failAfter_ = 3, two such calls lower it to 2
    // and 1 and pass, the third reaches 0 and fails, and after that the > 0 test keeps the
    // countdown off.
    if (onHandle && failAfter_ > 0 && --failAfter_ == 0)
        return kStatusIoError;
    return kStatusOk;
}

namespace {

// Every export: its fault first, then the library beneath.
class FaultInjector final : public FaultBridge {
public:
    explicit FaultInjector(BridgeLibrary& inner) : inner_(inner) {}

    BridgeStatus SPI_GetDllVersion(char* text, uint32_t size) override
    {
        // Relies on kStatusOk testing as false: a fault status returns here, before the library
        // beneath sees the call. The string must equal the export's name exactly, or FailNextCall
        // would not find it.
        if (auto st = Fault("SPI_GetDllVersion", false))
            return st;
        return inner_.SPI_GetDllVersion(text, size);
    }
    BridgeStatus SPI_GetNumHiSpeedDevices(uint32_t* count) override
    {
        // There is no handle, so this call never moves the countdown and only its name can make it
        // fail. *count is then left as the caller set it.
        if (auto st = Fault("SPI_GetNumHiSpeedDevices", false))
            return st;
        return inner_.SPI_GetNumHiSpeedDevices(count);
    }
    BridgeStatus SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize, uint32_t* location,
                                                      char* channel, uint32_t channelSize, uint32_t* type) override
    {
        if (auto st = Fault("SPI_GetHiSpeedDeviceNameLocIDChannel", false))
            return st;
        return inner_.SPI_GetHiSpeedDeviceNameLocIDChannel(index, name, nameSize, location, channel, channelSize, type);
    }
    BridgeStatus SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                       BridgeHandle* handle) override
    {
        // Passes false although the signature has a handle, because here it is an output. On a
        // fault *handle is not written and nothing was opened beneath, so the caller has nothing
        // to close.
        if (auto st = Fault("SPI_OpenHiSpeedDevice", false))
            return st;
        return inner_.SPI_OpenHiSpeedDevice(name, location, channel, handle);
    }
    BridgeStatus SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) override
    {
        // Counts, unlike the open: with FailCallAfter(1) set before SPI_OpenHiSpeedDevice, the
        // open passes and a type query right after it fails.
        if (auto st = Fault("SPI_GetHiSpeedDeviceType", true))
            return st;
        return inner_.SPI_GetHiSpeedDeviceType(handle, type);
    }
    // Does not count either, so a close between two other calls does not shift which one the
    // countdown hits.
    BridgeStatus SPI_Close(BridgeHandle handle) override { return inner_.SPI_Close(handle); }
    BridgeStatus SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version) override
    {
        if (auto st = Fault("SPI_GetDriverVersion", true))
            return st;
        return inner_.SPI_GetDriverVersion(handle, version);
    }
    BridgeStatus SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode) override
    {
        if (auto st = Fault("SPI_SetBitMode", true))
            return st;
        return inner_.SPI_SetBitMode(handle, mask, mode);
    }
    BridgeStatus SPI_InitDevice(BridgeHandle handle, uint32_t divisor) override
    {
        if (auto st = Fault("SPI_InitDevice", true))
            return st;
        return inner_.SPI_InitDevice(handle, divisor);
    }
    BridgeStatus SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz) override
    {
        // Takes a handle and so counts, unlike SPI_GetHiSpeedDeviceClock, which works from the
        // divisor alone. A faulted call leaves *hz unwritten.
        if (auto st = Fault("SPI_SetClock", true))
            return st;
        return inner_.SPI_SetClock(handle, divisor, hz);
    }
    BridgeStatus SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms) override
    {
        if (auto st = Fault("SPI_GetDeviceLatencyTimer", true))
            return st;
        return inner_.SPI_GetDeviceLatencyTimer(handle, ms);
    }
    BridgeStatus SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms) override
    {
        // Reading and setting the timer are separate steps of the countdown: with
        // FailCallAfter(2), a read followed by a set gives a good read and a failed set.
        if (auto st = Fault("SPI_SetDeviceLatencyTimer", true))
            return st;
        return inner_.SPI_SetDeviceLatencyTimer(handle, ms);
    }
    BridgeStatus SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) override
    {
        if (auto st = Fault("SPI_GetHiSpeedDeviceClock", false))
            return st;
        return inner_.SPI_GetHiSpeedDeviceClock(divisor, hz);
    }
    BridgeStatus SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) override
    {
        if (auto st = Fault("SPI_TurnOnDivideByFiveClockingHiSpeedDevice", true))
            return st;
        return inner_.SPI_TurnOnDivideByFiveClockingHiSpeedDevice(handle);
    }
    BridgeStatus SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) override
    {
        // On and off have names of their own, so a test can let one pass and fail only the other.
        if (auto st = Fault("SPI_TurnOffDivideByFiveClockingHiSpeedDevice", true))
            return st;
        return inner_.SPI_TurnOffDivideByFiveClockingHiSpeedDevice(handle);
    }
    BridgeStatus SPI_SetLoopback(BridgeHandle handle, uint32_t on) override
    {
        if (auto st = Fault("SPI_SetLoopback", true))
            return st;
        return inner_.SPI_SetLoopback(handle, on);
    }
    BridgeStatus SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8]) override
    {
        // One fault covers both groups of lines: neither low nor high is passed on.
        if (auto st = Fault("SPI_SetHiSpeedGPIOs", true))
            return st;
        return inner_.SPI_SetHiSpeedGPIOs(handle, low, high);
    }
    BridgeStatus SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8]) override
    {
        if (auto st = Fault("SPI_GetHiSpeedGPIOs", true))
            return st;
        return inner_.SPI_GetHiSpeedGPIOs(handle, lowLevels, highLevels);
    }
    BridgeStatus SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) override
    {
        if (auto st = Fault("SPI_GetHiSpeedDeviceGPIOs", true))
            return st;
        return inner_.SPI_GetHiSpeedDeviceGPIOs(handle, highLevels);
    }
    BridgeStatus SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) override
    {
        if (auto st = Fault("SPI_SetGPIOFast", true))
            return st;
        return inner_.SPI_SetGPIOFast(handle, a, b);
    }
    BridgeStatus SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                        uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                        uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                        const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                        const SpiHighPinRecord& highPins) override
    {
        // The parameters are the same as for SPI_Write, but arming "SPI_Write" does not fail this
        // call, since whole names are compared and not prefixes.
        if (auto st = Fault("SPI_WriteHiSpeedDevice", true))
            return st;
        return inner_.SPI_WriteHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                             controlCount, writeData, dataBits, dataBytes, dataCount, wait, highPins);
    }
    BridgeStatus SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst, uint32_t positiveEdge,
                           uint32_t controlBits, const uint8_t* controlBytes, uint32_t controlCount, uint32_t writeData,
                           uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                           const SpiHighPinRecord& highPins) override
    {
        if (auto st = Fault("SPI_Write", true))
            return st;
        return inner_.SPI_Write(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                                writeData, dataBits, dataBytes, dataCount, wait, highPins);
    }
    BridgeStatus SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                       uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                       uint32_t controlCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                       uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                       const SpiHighPinRecord& highPins) override
    {
        // On a fault neither readBuffer nor *readCount is written, so the caller must check the
        // status before it uses them.
        if (auto st = Fault("SPI_ReadHiSpeedDevice", true))
            return st;
        return inner_.SPI_ReadHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                            controlCount, readMsbFirst, readPositiveEdge, readBits, readBuffer,
                                            readCount, highPins);
    }
    BridgeStatus SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                              uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                              uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                              const uint8_t* dataBytes, uint32_t dataCount,
                                              const SpiHighPinRecord& highPins) override
    {
        // A faulted add never reaches the library beneath, so a later SPI_ExecuteDeviceCmdSequence
        // runs without that command.
        if (auto st = Fault("SPI_AddHiSpeedDeviceWriteCmd", true))
            return st;
        return inner_.SPI_AddHiSpeedDeviceWriteCmd(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                                   controlCount, writeData, dataBits, dataBytes, dataCount, highPins);
    }
    BridgeStatus SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer, uint32_t* readCount) override
    {
        // Adds made before it count too: with FailCallAfter(3), two adds pass and this call fails,
        // with both commands already handed to the inner library.
        if (auto st = Fault("SPI_ExecuteDeviceCmdSequence", true))
            return st;
        return inner_.SPI_ExecuteDeviceCmdSequence(handle, readBuffer, readCount);
    }
    BridgeStatus I2C_SetMode(BridgeHandle handle, uint32_t mode) override
    {
        if (auto st = Fault("I2C_SetMode", true))
            return st;
        return inner_.I2C_SetMode(handle, mode);
    }
    BridgeStatus I2C_SetChipType(BridgeHandle handle, uint32_t type) override
    {
        if (auto st = Fault("I2C_SetChipType", true))
            return st;
        return inner_.I2C_SetChipType(handle, type);
    }
    BridgeStatus I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount, uint32_t stopAfterRead,
                           uint32_t ackRetries, uint32_t speedMode, uint8_t* readBuffer, uint32_t readCount) override
    {
        // The whole exchange is one step of the countdown, whatever writeCount, readCount and
        // ackRetries are.
        if (auto st = Fault("I2C_GHKFF", true))
            return st;
        return inner_.I2C_GHKFF(handle, writeBytes, writeCount, stopAfterRead, ackRetries, speedMode, readBuffer,
                                readCount);
    }
    BridgeStatus I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount, uint32_t startMode,
                           uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode, const uint8_t* data,
                           uint32_t dataCount, uint32_t waitMode, uint32_t waitMs, I2cPageRecord* pages) override
    {
        // Fails as a unit: none of the dataCount bytes are passed on and pages is not written, so
        // this check cannot imitate a transfer that breaks off part of the way.
        if (auto st = Fault("I2C_JGHGH", true))
            return st;
        return inner_.I2C_JGHGH(handle, controlBytes, controlCount, startMode, ackRetries, ackMode, speedMode, data,
                                dataCount, waitMode, waitMs, pages);
    }

private:
    // Must outlive the wrapper, since forwarded calls go through this reference.
    BridgeLibrary& inner_;
};

} // namespace

// FaultInjector is local to this source, so callers hold it as a FaultBridge, which offers both
// the exports and the setters that arm a fault. Until one is armed, calls simply pass through.
std::unique_ptr<FaultBridge> MakeFaultBridge(BridgeLibrary& inner) { return std::make_unique<FaultInjector>(inner); }

} // namespace qvtest
