/*
 * Puts a traced shell around the real MPSSE driver: an override writes one text line into the
 * simulator's trace and then hands the same arguments to the base class, whose status goes back
 * unchanged. The base driver talks to a SimUsbHost, so trace lines and USB traffic end up in the
 * same SimProgrammer. Lines are written before the forwarded call, so a call that fails is in the
 * trace as well. The only state kept here is the count of queued write frames, which goes up as
 * frames are added and is printed and cleared when the sequence runs or the device closes.
 */
#include "platform/sim/sim_driver.h"

#include <cstdio>
#include <string>

#include "platform/sim/mpsse_usb.h"

namespace qv::sim {

namespace bridge = qv::bridge;
using bridge::BridgeStatus;

namespace {

std::string Hex8(const bridge::GpioLine lines[8]) {
    unsigned dir = 0, lvl = 0;
    for (int k = 0; k < 8; ++k) {
        if (lines[k].direction) dir |= 1u << k;
        if (lines[k].level) lvl |= 1u << k;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X", dir, lvl);
    return text;
}

// Builds the trace line shared by the SPI transfers. Chip select 3, idle high, 8 control bits and
// 2048 data bits under the name SPI_Write give "SPI_Write cs=3 idle=1 ctl=8 data=2048". The last
// pair is labelled by the caller, "data" for writes and "read" for reads, and idle=false leaves
// out the idle field. Sizes are in bits, and payload bytes do not appear.
std::string Frame(const char* name, const bridge::SpiStart& start, uint32_t controlBits, const char* last,
                  uint32_t lastBits, bool idle = true) {
    // snprintf cuts a line that does not fit, so a longer name or an added field needs a larger
    // buffer to stay complete in the trace.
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

// The simulator is only referenced, both by the USB host and by sim_, so it has to outlive this
// driver.
SimMpsseDriver::SimMpsseDriver(SimProgrammer& sim) : MpsseBridge(std::make_unique<SimUsbHost>(sim)), sim_(sim) {}

// Ownership moves into the USB host, which the base class holds, so the parameter is empty by the
// time sim_ is bound. The reference is therefore fetched back through Host(). This works because
// bases are constructed before members, and the static_cast holds because the host was created as
// a SimUsbHost in the same initialiser list.
SimMpsseDriver::SimMpsseDriver(std::unique_ptr<SimProgrammer> sim)
    : MpsseBridge(std::make_unique<SimUsbHost>(std::move(sim))), sim_(static_cast<SimUsbHost&>(Host()).Sim()) {}

// The simulator drops the line while tracing is off, so callers need no test for correctness. The
// frequent calls below still test tracing_ themselves, to avoid formatting text that would be
// thrown away.
void SimMpsseDriver::Record(const std::string& line) { sim_.Record(line); }

BridgeStatus SimMpsseDriver::SPI_GetDllVersion(char* text, uint32_t size) {
    Record("SPI_GetDllVersion");
    return MpsseBridge::SPI_GetDllVersion(text, size);
}

BridgeStatus SimMpsseDriver::SPI_GetNumHiSpeedDevices(uint32_t* count) {
    Record("SPI_GetNumHiSpeedDevices");
    return MpsseBridge::SPI_GetNumHiSpeedDevices(count);
}

BridgeStatus SimMpsseDriver::SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                                   uint32_t* location, char* channel,
                                                                   uint32_t channelSize, uint32_t* type) {
    // The index is traced because callers list devices in a loop, and without it the lines of one
    // enumeration would look alike.
    Record("SPI_GetHiSpeedDeviceNameLocIDChannel " + N(index));
    return MpsseBridge::SPI_GetHiSpeedDeviceNameLocIDChannel(index, name, nameSize, location, channel, channelSize,
                                                             type);
}

BridgeStatus SimMpsseDriver::SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                                   BridgeHandle* handle) {
    Record("SPI_OpenHiSpeedDevice");
    return MpsseBridge::SPI_OpenHiSpeedDevice(name, location, channel, handle);
}

BridgeStatus SimMpsseDriver::SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) {
    Record("SPI_GetHiSpeedDeviceType");
    return MpsseBridge::SPI_GetHiSpeedDeviceType(handle, type);
}

BridgeStatus SimMpsseDriver::SPI_Close(BridgeHandle handle) {
    Record("SPI_Close");
    // Frames still queued at close must not be counted in the first sequence of the next session.
    queued_ = 0;
    return MpsseBridge::SPI_Close(handle);
}

BridgeStatus SimMpsseDriver::SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version) {
    Record("SPI_GetDriverVersion");
    return MpsseBridge::SPI_GetDriverVersion(handle, version);
}

BridgeStatus SimMpsseDriver::SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode) {
    Record("SPI_SetBitMode " + N(mask) + " " + N(mode));
    return MpsseBridge::SPI_SetBitMode(handle, mask, mode);
}

BridgeStatus SimMpsseDriver::SPI_InitDevice(BridgeHandle handle, uint32_t divisor) {
    Record("SPI_InitDevice " + N(divisor));
    return MpsseBridge::SPI_InitDevice(handle, divisor);
}

BridgeStatus SimMpsseDriver::SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz) {
    // Only the requested divisor is traced; the resulting rate is an output of the forwarded call
    // and is not known yet.
    Record("SPI_SetClock " + N(divisor));
    return MpsseBridge::SPI_SetClock(handle, divisor, hz);
}

BridgeStatus SimMpsseDriver::SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms) {
    Record("SPI_GetDeviceLatencyTimer");
    return MpsseBridge::SPI_GetDeviceLatencyTimer(handle, ms);
}

BridgeStatus SimMpsseDriver::SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms) {
    Record("SPI_SetDeviceLatencyTimer " + N(ms));
    return MpsseBridge::SPI_SetDeviceLatencyTimer(handle, ms);
}

BridgeStatus SimMpsseDriver::SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) {
    Record("SPI_GetHiSpeedDeviceClock " + N(divisor));
    return MpsseBridge::SPI_GetHiSpeedDeviceClock(divisor, hz);
}

BridgeStatus SimMpsseDriver::SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) {
    Record("SPI_TurnOnDivideByFiveClockingHiSpeedDevice");
    return MpsseBridge::SPI_TurnOnDivideByFiveClockingHiSpeedDevice(handle);
}

BridgeStatus SimMpsseDriver::SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) {
    Record("SPI_TurnOffDivideByFiveClockingHiSpeedDevice");
    return MpsseBridge::SPI_TurnOffDivideByFiveClockingHiSpeedDevice(handle);
}

BridgeStatus SimMpsseDriver::SPI_SetLoopback(BridgeHandle handle, uint32_t on) {
    Record("SPI_SetLoopback " + N(on));
    return MpsseBridge::SPI_SetLoopback(handle, on);
}

BridgeStatus SimMpsseDriver::SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8]) {
    // Hex8 reads both arrays, so null pointers have to be kept away from it. Such a call leaves no
    // line, as in SimProgrammer, which also rejects null arrays before recording, but it is still
    // forwarded so that the driver decides the status. The tracing_ test matters here because
    // clocking a bit-banged channel takes many GPIO writes.
    if (sim_.tracing_ && low && high) Record("SPI_SetHiSpeedGPIOs " + Hex8(low) + " " + Hex8(high));
    return MpsseBridge::SPI_SetHiSpeedGPIOs(handle, low, high);
}

BridgeStatus SimMpsseDriver::SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8]) {
    Record("SPI_GetHiSpeedGPIOs");
    return MpsseBridge::SPI_GetHiSpeedGPIOs(handle, lowLevels, highLevels);
}

BridgeStatus SimMpsseDriver::SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) {
    Record("SPI_GetHiSpeedDeviceGPIOs");
    return MpsseBridge::SPI_GetHiSpeedDeviceGPIOs(handle, highLevels);
}

BridgeStatus SimMpsseDriver::SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) {
    Record("SPI_SetGPIOFast " + N(a) + " " + N(b));
    return MpsseBridge::SPI_SetGPIOFast(handle, a, b);
}

BridgeStatus SimMpsseDriver::SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                    uint32_t positiveEdge, uint32_t controlBits,
                                                    const uint8_t* controlBytes, uint32_t controlCount,
                                                    uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                                    uint32_t dataCount, const SpiWaitRecord& wait,
                                                    const SpiHighPinRecord& highPins) {
    // dataBits counts only when writeData is set. With writeData 0 and dataBits 16 the line ends
    // in "data=0", so a stale size from the caller does not look like a data phase.
    if (sim_.tracing_) Record(Frame("SPI_WriteHiSpeedDevice", start, controlBits, "data", writeData ? dataBits : 0));
    return MpsseBridge::SPI_WriteHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                               controlCount, writeData, dataBits, dataBytes, dataCount, wait,
                                               highPins);
}

BridgeStatus SimMpsseDriver::SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                       uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                       uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                       const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                       const SpiHighPinRecord& highPins) {
    if (sim_.tracing_) Record(Frame("SPI_Write", start, controlBits, "data", writeData ? dataBits : 0));
    return MpsseBridge::SPI_Write(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                                  writeData, dataBits, dataBytes, dataCount, wait, highPins);
}

BridgeStatus SimMpsseDriver::SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                   uint32_t positiveEdge, uint32_t controlBits,
                                                   const uint8_t* controlBytes, uint32_t controlCount,
                                                   uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                                   uint32_t readBits, uint8_t* readBuffer, uint32_t* readCount,
                                                   const SpiHighPinRecord& highPins) {
    // The number of bits asked for is traced, not the bytes that came back through readCount,
    // since the line is written before the read runs.
    if (sim_.tracing_) Record(Frame("SPI_ReadHiSpeedDevice", start, controlBits, "read", readBits));
    return MpsseBridge::SPI_ReadHiSpeedDevice(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                              controlCount, readMsbFirst, readPositiveEdge, readBits, readBuffer,
                                              readCount, highPins);
}

BridgeStatus SimMpsseDriver::SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start,
                                                          uint32_t msbFirst, uint32_t positiveEdge,
                                                          uint32_t controlBits, const uint8_t* controlBytes,
                                                          uint32_t controlCount, uint32_t writeData,
                                                          uint32_t dataBits, const uint8_t* dataBytes,
                                                          uint32_t dataCount, const SpiHighPinRecord& highPins) {
    // Passing false drops the idle field, so these lines read "cs=… ctl=… data=…". Code that
    // compares traces has to expect the shorter form for queued frames.
    if (sim_.tracing_)
        Record(Frame("SPI_AddHiSpeedDeviceWriteCmd", start, controlBits, "data", writeData ? dataBits : 0, false));
    // The status is held back because the count below depends on it.
    const BridgeStatus st =
        MpsseBridge::SPI_AddHiSpeedDeviceWriteCmd(handle, start, msbFirst, positiveEdge, controlBits, controlBytes,
                                                  controlCount, writeData, dataBits, dataBytes, dataCount, highPins);
    // A rejected frame is in the trace but not in the count, so the number printed by the next
    // sequence line can be lower than the number of add lines before it.
    if (st == bridge::kStatusOk) ++queued_;
    return st;
}

BridgeStatus SimMpsseDriver::SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t* readBuffer,
                                                          uint32_t* readCount) {
    // Prints the number of accepted frames since the last run: three successful adds give
    // "SPI_ExecuteDeviceCmdSequence 3", and a run with nothing queued gives 0.
    if (sim_.tracing_) Record("SPI_ExecuteDeviceCmdSequence " + N(queued_));
    // Cleared before the forwarded call and whatever its status, so after a failed run the count
    // starts again from zero. It has to follow the trace line, which would otherwise always show
    // 0.
    queued_ = 0;
    return MpsseBridge::SPI_ExecuteDeviceCmdSequence(handle, readBuffer, readCount);
}

BridgeStatus SimMpsseDriver::I2C_SetMode(BridgeHandle handle, uint32_t mode) {
    Record("I2C_SetMode " + N(mode));
    return MpsseBridge::I2C_SetMode(handle, mode);
}

BridgeStatus SimMpsseDriver::I2C_SetChipType(BridgeHandle handle, uint32_t type) {
    Record("I2C_SetChipType " + N(type));
    return MpsseBridge::I2C_SetChipType(handle, type);
}

BridgeStatus SimMpsseDriver::I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                                       uint32_t stopAfterRead, uint32_t ackRetries, uint32_t speedMode,
                                       uint8_t* readBuffer, uint32_t readCount) {
    // Traces the write count and then the read count, so a 2-byte write followed by an 8-byte read
    // gives "I2C_GHKFF 2 8".
    if (sim_.tracing_) Record("I2C_GHKFF " + N(writeCount) + " " + N(readCount));
    return MpsseBridge::I2C_GHKFF(handle, writeBytes, writeCount, stopAfterRead, ackRetries, speedMode, readBuffer,
                                  readCount);
}

BridgeStatus SimMpsseDriver::I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount,
                                       uint32_t startMode, uint32_t ackRetries, uint32_t ackMode, uint32_t speedMode,
                                       const uint8_t* data, uint32_t dataCount, uint32_t waitMode, uint32_t waitMs,
                                       I2cPageRecord* pages) {
    // The third field is the page split as count x size, for example "4x16" for four pages of 16,
    // or "-" when pages is null. The null test has to come first because the record is optional
    // and both numbers are read from it.
    if (sim_.tracing_)
        Record("I2C_JGHGH " + N(controlCount) + " " + N(dataCount) + " " +
               (pages ? N(pages->count) + "x" + N(pages->size) : std::string("-")));
    return MpsseBridge::I2C_JGHGH(handle, controlBytes, controlCount, startMode, ackRetries, ackMode, speedMode,
                                  data, dataCount, waitMode, waitMs, pages);
}

// The caller owns the driver but keeps the simulator, which must stay alive as long as the driver
// does.
std::unique_ptr<SimMpsseDriver> MakeMpsseBridge(SimProgrammer& sim) { return std::make_unique<SimMpsseDriver>(sim); }

SimProgrammer* SimulatorBehind(bridge::BridgeLibrary& library) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the two
    // kinds can be tried in turn. The result points into the library or into what it runs on, so
    // the caller must not delete it or use it after that library or simulator is gone.
    if (auto* sim = dynamic_cast<SimProgrammer*>(&library)) return sim;
    if (auto* driver = dynamic_cast<SimMpsseDriver*>(&library)) return &driver->Sim();
    return nullptr;
}

} // namespace qv::sim
