#include "platform/sim/sim_programmer.h"

#include <cstdio>
#include <cstring>

#include "platform/bridge/no_bridge.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"

namespace qv::sim {

namespace bridge = qv::bridge;
namespace proto = qv::bridge::protocol;
using bridge::kStatusOk;

namespace {

// Bit clock of the serial engine for a divisor, with or without the divide-by-five.
uint32_t EngineClock(uint32_t divisor, bool divideByFive) {
    const uint32_t hz = bridge::ClockForDivisor(divisor);
    return divideByFive ? hz / 5 : hz;
}

} // namespace

SimProgrammer::SimProgrammer() : clockHz_(bridge::ClockForDivisor(0)) {}
SimProgrammer::~SimProgrammer() = default;

void SimProgrammer::DropLink() {
    linkUp_ = false;
    open_ = 0;
    queued_ = 0;
}

void SimProgrammer::RestoreLink() {
    if (linkUp_) return;
    linkUp_ = true;
    for (auto& l : low_) l = GpioLine{};
    for (auto& l : high_) l = GpioLine{};
    controller_.PowerCycle();
    socket_.UpdateSupply(0);
    socket_.UpdatePower(false, false);
}

void SimProgrammer::Spend(uint64_t micros) {
    if (micros == 0) return;
    busMicros_ += micros;
    if (auto* virtualClock = dynamic_cast<qv::VirtualClock*>(&qv::CurrentClock())) {
        virtualClock->Advance(micros);
        return;
    }
    // On the real clock the bus takes its time too, as a real bridge does: a status poll
    // must not outrun the chip. Sleeps are gathered so that short calls cost little.
    unslept_ += micros;
    if (unslept_ >= kSleepBatchMicros) {
        ::SleepMicros(unslept_);
        unslept_ = 0;
    }
}

void SimProgrammer::SpendBits(uint64_t bits, uint32_t hz) {
    if (bits > 0 && hz > 0) Spend((bits * 1'000'000 + hz - 1) / hz);
}

bridge::BridgeStatus SimProgrammer::Check(BridgeHandle handle, uint64_t micros) {
    Spend(micros);
    if (callHook_) callHook_();
    if (!linkUp_) return bridge::kStatusIoError;
    if (handle == 0 || handle != open_) return bridge::kStatusInvalidHandle;
    if (failAfter_ > 0 && --failAfter_ == 0) return bridge::kStatusIoError;
    return kStatusOk;
}

// ---- discovery -------------------------------------------------------------------------

bridge::BridgeStatus SimProgrammer::SPI_GetDllVersion(char* text, uint32_t size) {
    if (!text || size == 0) return bridge::kStatusInvalidParameter;
    std::snprintf(text, size, "%s", bridge::kLibraryVersion);
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetNumHiSpeedDevices(uint32_t* count) {
    if (!count) return bridge::kStatusInvalidParameter;
    *count = linkUp_ ? deviceCount_ : 0;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name,
                                                                         uint32_t nameSize, uint32_t* location,
                                                                         char* channel, uint32_t channelSize,
                                                                         uint32_t* type) {
    if (!linkUp_ || index >= deviceCount_) return bridge::kStatusDeviceNotFound;
    if (!name || !location || !channel || !type || nameSize == 0 || channelSize == 0)
        return bridge::kStatusInvalidParameter;
    std::snprintf(name, nameSize, "%s", name_.c_str());
    std::snprintf(channel, channelSize, "%s", channel_.c_str());
    *location = location_;
    *type = bridge::kTypeFT2232H;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_OpenHiSpeedDevice(const char* name, uint32_t location,
                                                          const char* channel, BridgeHandle* handle) {
    Spend(kCallMicros);
    if (!name || !channel || !handle) return bridge::kStatusInvalidParameter;
    if (!linkUp_ || deviceCount_ == 0 || name_ != name || location != location_ || channel_ != channel)
        return bridge::kStatusDeviceNotFound;
    if (open_ != 0) return bridge::kStatusDeviceNotOpened; // already in use
    open_ = ++nextHandle_;
    *handle = open_;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type) {
    if (auto s = Check(handle)) return s;
    if (!type) return bridge::kStatusInvalidParameter;
    *type = bridge::kTypeFT2232H;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_Close(BridgeHandle handle) {
    if (handle == 0 || handle != open_) return bridge::kStatusInvalidHandle;
    open_ = 0;
    queued_ = 0;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version) {
    if (auto s = Check(handle)) return s;
    if (!version) return bridge::kStatusInvalidParameter;
    *version = driverVersion_;
    return kStatusOk;
}

// ---- engine set-up ---------------------------------------------------------------------

bridge::BridgeStatus SimProgrammer::StoreSetting(BridgeHandle handle, uint32_t& setting,
                                                 uint32_t value) {
    if (auto s = Check(handle)) return s;
    setting = value;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_SetBitMode(BridgeHandle handle, uint32_t, uint32_t mode) {
    return StoreSetting(handle, bitMode_, mode);
}

bridge::BridgeStatus SimProgrammer::SPI_InitDevice(BridgeHandle handle, uint32_t divisor) {
    if (auto s = Check(handle)) return s;
    if (divisor > 0xFFFF) return bridge::kStatusInvalidParameter;
    clockHz_ = EngineClock(divisor, divideByFive_);
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz) {
    if (auto s = Check(handle)) return s;
    if (!hz || divisor > 0xFFFF) return bridge::kStatusInvalidParameter;
    clockHz_ = EngineClock(divisor, divideByFive_);
    *hz = clockHz_;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms) {
    if (auto s = Check(handle)) return s;
    if (!ms) return bridge::kStatusInvalidParameter;
    *ms = latency_;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms) {
    if (auto s = Check(handle)) return s;
    if (ms == 0) return bridge::kStatusInvalidParameter;
    latency_ = ms;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz) {
    if (!hz) return bridge::kStatusInvalidParameter;
    *hz = bridge::ClockForDivisor(divisor);
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) {
    if (auto s = Check(handle)) return s;
    divideByFive_ = true;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle) {
    if (auto s = Check(handle)) return s;
    divideByFive_ = false;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_SetLoopback(BridgeHandle handle, uint32_t on) {
    if (auto s = Check(handle)) return s;
    return on ? bridge::kStatusInvalidParameter : kStatusOk; // the socket needs the lines
}

// ---- general-purpose lines -------------------------------------------------------------

uint32_t SimProgrammer::LineLevel(bool highPort, int bit) const {
    const GpioLine& line = highPort ? high_[bit] : low_[bit];
    if (line.direction) return line.level ? 1 : 0;
    int pin = 0;
    for (int p = 1; p <= 16; ++p) {
        auto pb = proto::PinPortBit(p);
        if (pb.high == highPort && pb.bit == bit) pin = p;
    }
    if (pin >= 1 && pin <= proto::kSocketPins) {
        SocketDrive drive[proto::kSocketPins];
        for (int p = 1; p <= proto::kSocketPins; ++p) {
            auto pb = proto::PinPortBit(p);
            const GpioLine& l = pb.high ? high_[pb.bit] : low_[pb.bit];
            drive[p - 1] = {l.direction != 0, l.level != 0};
        }
        const auto& sw = controller_.Switches();
        return socket_.ReadLevel(pin, drive, sw.pullUps, sw.ground, sw.supply) ? 1 : 0;
    }
    if (pin == proto::kPinCtrlDataOut) return controller_.DataOut() ? 1 : 0;
    if (pin > 11) return 1; // controller lines are pulled up
    return 0;
}

void SimProgrammer::LinesChanged() {
    uint8_t levels = 0, outputs = 0;
    for (int k = 0; k < 8; ++k) {
        if (high_[k].direction) outputs |= static_cast<uint8_t>(1u << k);
        if (high_[k].level) levels |= static_cast<uint8_t>(1u << k);
    }
    controller_.OnHighPort(levels, outputs);
    const auto& sw = controller_.Switches();
    socket_.UpdateSupply(controller_.SupplyMillivolts());
    socket_.UpdatePower(sw.ground, sw.supply);
}

bridge::BridgeStatus SimProgrammer::SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8],
                                                        const GpioLine high[8]) {
    if (!low || !high) return bridge::kStatusInvalidParameter;
    if (auto s = Check(handle, fastGpio_ ? kFastWriteMicros : kCallMicros)) return s;
    for (int k = 0; k < 8; ++k) {
        low_[k] = {low[k].direction ? 1u : 0u, low[k].level ? 1u : 0u};
        high_[k] = {high[k].direction ? 1u : 0u, high[k].level ? 1u : 0u};
    }
    LinesChanged();
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8],
                                                        uint32_t highLevels[8]) {
    if (auto s = Check(handle)) return s;
    if (!lowLevels || !highLevels) return bridge::kStatusInvalidParameter;
    for (int k = 0; k < 8; ++k) {
        lowLevels[k] = LineLevel(false, k);
        highLevels[k] = LineLevel(true, k);
    }
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8]) {
    if (auto s = Check(handle)) return s;
    if (!highLevels) return bridge::kStatusInvalidParameter;
    for (int k = 0; k < 8; ++k) highLevels[k] = LineLevel(true, k);
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b) {
    if (auto s = Check(handle, 0)) return s; // a mode of the library: nothing goes to the device
    if (a > 1 || b > 1 || (a == 0 && b == 1)) return bridge::kStatusInvalidParameter;
    fastGpio_ = a == 1;
    return kStatusOk;
}

} // namespace qv::sim
