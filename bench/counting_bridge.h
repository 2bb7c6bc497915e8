// A bridge library in front of another (the MPSSE driver on the simulated programmer) that
// counts the calls made to it and, when asked, drops the simulator's link just before a
// given call goes through.
#pragma once
#include "platform/bridge/bridge.h"
#include "platform/sim/sim_programmer.h"

#include <cstdint>

namespace qvbench {

// Each override runs Tick() and then passes its arguments unchanged to the wrapped library,
// returning that library's status, so a caller works with it as it would with the library itself.
// Tick() keeps one running count across the whole interface, and when that count reaches the armed
// number it takes the simulator's link down before the forward, so the chosen call itself already
// meets the lost link. The count is never reset: the cost of one operation is the difference
// between two Calls() readings.
class CountingBridge final : public qv::bridge::BridgeLibrary {
public:
    using Status = qv::bridge::BridgeStatus;
    using Handle = qv::bridge::BridgeHandle;
    using GpioLine = qv::bridge::GpioLine;
    using SpiStart = qv::bridge::SpiStart;
    using SpiWait = qv::bridge::SpiWaitRecord;
    using SpiHigh = qv::bridge::SpiHighPinRecord;

    // Both objects are held by reference and must outlive this one. The simulator has to be the
    // one behind the inner library, otherwise a drop would hit a link the forwarded calls don't
    // use.
    CountingBridge(qv::bridge::BridgeLibrary& inner, qv::sim::SimProgrammer& sim) : inner_(inner), sim_(sim) {}

    // Failed calls are included, because the count rises before the inner result is known. To arm
    // a drop relative to now, add to this value: with 12 calls made, DropLinkAtCall(15) lets two
    // more through and drops the link before the third.
    uint64_t Calls() const { return calls_; }
    // The link goes down before call number `call` from the start of the count (0 = never).
    void DropLinkAtCall(uint64_t call) { dropAt_ = call; }
    // Stays true once the link has been dropped, even if another number is armed later. It stays
    // false when the run ends before reaching the armed call.
    bool Dropped() const { return dropped_; }

    Status SPI_GetDllVersion(char* t, uint32_t n) override
    {
        // Counting comes before forwarding here and in the overrides below; the other way round,
        // the armed call would still run on a live link.
        Tick();
        return inner_.SPI_GetDllVersion(t, n);
    }
    Status SPI_GetNumHiSpeedDevices(uint32_t* c) override
    {
        Tick();
        return inner_.SPI_GetNumHiSpeedDevices(c);
    }
    Status SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t i, char* name, uint32_t nameSize, uint32_t* loc,
                                                char* ch, uint32_t chSize, uint32_t* type) override
    {
        Tick();
        return inner_.SPI_GetHiSpeedDeviceNameLocIDChannel(i, name, nameSize, loc, ch, chSize, type);
    }
    // The handle stored in h is the inner library's own, so the later calls can forward it without
    // any translation table here.
    Status SPI_OpenHiSpeedDevice(const char* name, uint32_t loc, const char* ch, Handle* h) override
    {
        Tick();
        return inner_.SPI_OpenHiSpeedDevice(name, loc, ch, h);
    }
    Status SPI_GetHiSpeedDeviceType(Handle h, uint32_t* t) override
    {
        Tick();
        return inner_.SPI_GetHiSpeedDeviceType(h, t);
    }
    // Closing counts as well, and is still forwarded after a drop, so the inner library gets to
    // see the end of the handle.
    Status SPI_Close(Handle h) override
    {
        Tick();
        return inner_.SPI_Close(h);
    }
    Status SPI_GetDriverVersion(Handle h, uint32_t* v) override
    {
        Tick();
        return inner_.SPI_GetDriverVersion(h, v);
    }
    Status SPI_SetBitMode(Handle h, uint32_t m, uint32_t mode) override
    {
        Tick();
        return inner_.SPI_SetBitMode(h, m, mode);
    }
    Status SPI_InitDevice(Handle h, uint32_t d) override
    {
        Tick();
        return inner_.SPI_InitDevice(h, d);
    }
    Status SPI_SetClock(Handle h, uint32_t d, uint32_t* hz) override
    {
        Tick();
        return inner_.SPI_SetClock(h, d, hz);
    }
    Status SPI_GetDeviceLatencyTimer(Handle h, uint8_t* ms) override
    {
        Tick();
        return inner_.SPI_GetDeviceLatencyTimer(h, ms);
    }
    Status SPI_SetDeviceLatencyTimer(Handle h, uint8_t ms) override
    {
        Tick();
        return inner_.SPI_SetDeviceLatencyTimer(h, ms);
    }
    // Takes no handle, yet counts like the rest: the figure covers calls to the interface, not
    // just traffic on an open device.
    Status SPI_GetHiSpeedDeviceClock(uint32_t d, uint32_t* hz) override
    {
        Tick();
        return inner_.SPI_GetHiSpeedDeviceClock(d, hz);
    }
    Status SPI_TurnOnDivideByFiveClockingHiSpeedDevice(Handle h) override
    {
        Tick();
        return inner_.SPI_TurnOnDivideByFiveClockingHiSpeedDevice(h);
    }
    Status SPI_TurnOffDivideByFiveClockingHiSpeedDevice(Handle h) override
    {
        Tick();
        return inner_.SPI_TurnOffDivideByFiveClockingHiSpeedDevice(h);
    }
    Status SPI_SetLoopback(Handle h, uint32_t on) override
    {
        Tick();
        return inner_.SPI_SetLoopback(h, on);
    }
    Status SPI_SetHiSpeedGPIOs(Handle h, const GpioLine low[8], const GpioLine high[8]) override
    {
        Tick();
        return inner_.SPI_SetHiSpeedGPIOs(h, low, high);
    }
    Status SPI_GetHiSpeedGPIOs(Handle h, uint32_t low[8], uint32_t high[8]) override
    {
        Tick();
        return inner_.SPI_GetHiSpeedGPIOs(h, low, high);
    }
    Status SPI_GetHiSpeedDeviceGPIOs(Handle h, uint32_t high[8]) override
    {
        Tick();
        return inner_.SPI_GetHiSpeedDeviceGPIOs(h, high);
    }
    Status SPI_SetGPIOFast(Handle h, uint32_t a, uint32_t b) override
    {
        Tick();
        return inner_.SPI_SetGPIOFast(h, a, b);
    }
    // One call adds one to the count whatever cCount and dCount are, so a 4-byte write weighs as
    // much as a 4096-byte one. The figure measures calls, not bytes.
    Status SPI_WriteHiSpeedDevice(Handle h, const SpiStart& s, uint32_t msb, uint32_t edge, uint32_t cBits,
                                  const uint8_t* c, uint32_t cCount, uint32_t wd, uint32_t dBits, const uint8_t* d,
                                  uint32_t dCount, const SpiWait& w, const SpiHigh& hp) override
    {
        Tick();
        return inner_.SPI_WriteHiSpeedDevice(h, s, msb, edge, cBits, c, cCount, wd, dBits, d, dCount, w, hp);
    }
    Status SPI_Write(Handle h, const SpiStart& s, uint32_t msb, uint32_t edge, uint32_t cBits, const uint8_t* c,
                     uint32_t cCount, uint32_t wd, uint32_t dBits, const uint8_t* d, uint32_t dCount,
                     const SpiWait& w, const SpiHigh& hp) override
    {
        Tick();
        return inner_.SPI_Write(h, s, msb, edge, cBits, c, cCount, wd, dBits, d, dCount, w, hp);
    }
    Status SPI_ReadHiSpeedDevice(Handle h, const SpiStart& s, uint32_t msb, uint32_t edge, uint32_t cBits,
                                 const uint8_t* c, uint32_t cCount, uint32_t rMsb, uint32_t rEdge, uint32_t rBits,
                                 uint8_t* r, uint32_t* rCount, const SpiHigh& hp) override
    {
        Tick();
        return inner_.SPI_ReadHiSpeedDevice(h, s, msb, edge, cBits, c, cCount, rMsb, rEdge, rBits, r, rCount, hp);
    }
    // Counted separately from the execution: three of these followed by one
    // SPI_ExecuteDeviceCmdSequence add four to the count.
    Status SPI_AddHiSpeedDeviceWriteCmd(Handle h, const SpiStart& s, uint32_t msb, uint32_t edge, uint32_t cBits,
                                        const uint8_t* c, uint32_t cCount, uint32_t wd, uint32_t dBits,
                                        const uint8_t* d, uint32_t dCount, const SpiHigh& hp) override
    {
        Tick();
        return inner_.SPI_AddHiSpeedDeviceWriteCmd(h, s, msb, edge, cBits, c, cCount, wd, dBits, d, dCount, hp);
    }
    // A drop armed for this call comes after the preceding SPI_AddHiSpeedDeviceWriteCmd calls were
    // already forwarded with the link up.
    Status SPI_ExecuteDeviceCmdSequence(Handle h, uint8_t* r, uint32_t* rCount) override
    {
        Tick();
        return inner_.SPI_ExecuteDeviceCmdSequence(h, r, rCount);
    }
    Status I2C_SetMode(Handle h, uint32_t mode) override
    {
        Tick();
        return inner_.I2C_SetMode(h, mode);
    }
    Status I2C_SetChipType(Handle h, uint32_t type) override
    {
        Tick();
        return inner_.I2C_SetChipType(h, type);
    }
    // Counts once, whatever number of retries is requested; the retries argument is simply handed
    // on.
    Status I2C_GHKFF(Handle h, const uint8_t* w, uint32_t wCount, uint32_t stop, uint32_t retries, uint32_t speed,
                     uint8_t* r, uint32_t rCount) override
    {
        Tick();
        return inner_.I2C_GHKFF(h, w, wCount, stop, retries, speed, r, rCount);
    }
    Status I2C_JGHGH(Handle h, const uint8_t* c, uint32_t cCount, uint32_t startMode, uint32_t retries,
                     uint32_t ackMode, uint32_t speed, const uint8_t* d, uint32_t dCount, uint32_t waitMode,
                     uint32_t waitMs, qv::bridge::I2cPageRecord* pages) override
    {
        Tick();
        return inner_.I2C_JGHGH(h, c, cCount, startMode, retries, ackMode, speed, d, dCount, waitMode, waitMs,
                                      pages);
    }

private:
    // An override that left this out would be missing from the count and would shift the point
    // where an armed drop happens.
    void Tick()
    {
        // The count is raised before the comparison, so the first call is number 1 and a dropAt_
        // of 0 matches nothing. The test is for equality: arming 5 when 8 calls have been made has
        // no effect.
        if (++calls_ == dropAt_) {
            sim_.DropLink();
            dropped_ = true;
        }
    }

    qv::bridge::BridgeLibrary& inner_;
    qv::sim::SimProgrammer& sim_;
    // Runs from construction, so calls made to open and set up the device are in it too.
    uint64_t calls_ = 0;
    uint64_t dropAt_ = 0;
    bool dropped_ = false;
};

} // namespace qvbench
