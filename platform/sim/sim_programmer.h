// The simulated programmer's state beneath the USB side (mpsse_usb.h): one high-speed
// bridge (name, location, channel "A", type FT2232H) with its two 8-line ports, the
// controller on the high port (sim_controller.h), the socket with an optional seated chip
// (sim_socket.h), the link and its failure knobs, and the bus time. The program reaches it
// through the real MPSSE driver (sim_bridge.h).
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

class SimProgrammer final {
public:
    using BridgeStatus = qv::bridge::BridgeStatus;
    using BridgeHandle = qv::bridge::BridgeHandle;
    using GpioLine = qv::bridge::GpioLine;

    SimProgrammer();
    ~SimProgrammer();
    SimProgrammer(const SimProgrammer&) = delete;
    SimProgrammer& operator=(const SimProgrammer&) = delete;

    SimController& Controller() { return controller_; }
    SimSocket& Socket() { return socket_; }
    const SimSocket& Socket() const { return socket_; }

    // Enumeration knobs.
    void SetDeviceCount(uint32_t count) { deviceCount_ = count; }
    void SetChannel(const std::string& channel) { channel_ = channel; }
    void SetDriverVersion(uint32_t version) { driverVersion_ = version; }
    // Link loss: every transfer on the open channel fails and no bridge is found until the
    // link is restored; the controller then starts afresh and the bridge must be opened
    // again.
    void DropLink();
    void RestoreLink();
    bool LinkUp() const { return linkUp_; }
    // The n-th USB transfer from now (1 = the next) on the open channel fails; 0 = off.
    void FailCallAfter(int n) { failAfter_ = n; }
    // Runs at the start of every USB transfer on the open channel (the simulated
    // operator's hand).
    void SetCallHook(std::function<void()> hook) { callHook_ = std::move(hook); }

    // The handle of the open channel, 0 when none is open.
    BridgeHandle OpenHandle() const { return open_; }
    // Lines as the serial engine last set them.
    const GpioLine* LowLines() const { return low_; }
    const GpioLine* HighLines() const { return high_; }

    // SPI and Microwire bit clock as the engine's divisor last set it.
    uint32_t SpiClockHz() const { return clockHz_; }
    // Bus time the transfers have taken so far, in microseconds, counted whatever clock is
    // in use: a qv::VirtualClock is advanced by it, any other clock slept on in batches of
    // a millisecond or more. Waits on the clock (the program's sleeps, the driver's I2C
    // retry and page waits) are not in it; on a VirtualClock they are in TotalSleptMicros.
    uint64_t BusMicros() const { return busMicros_; }

private:
    // The USB side and the serial engine (mpsse_usb.*, mpsse_engine.*) act on this state.
    friend class SimUsbHost;
    friend class SimUsbLink;
    friend class SimMpsseEngine;

    // Validates a transfer on a handle and lets its bus time pass.
    BridgeStatus Check(BridgeHandle handle, uint64_t micros);
    void Spend(uint64_t micros);
    void LinesChanged();
    uint32_t LineLevel(bool highPort, int bit) const;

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
    uint8_t latency_ = 16;
    uint32_t clockHz_;
    uint64_t busMicros_ = 0;
    static constexpr uint64_t kSleepBatchMicros = 1000;
    uint64_t unslept_ = 0; // bus time not yet slept on the real clock
};

// The simulated programmer that QVR720_BRIDGE=sim attaches, with the chip that chipSetting
// (the value of QVR720_SIM_CHIP) names seated: a device name as MakeSimChip knows it
// (SIM25F128, SIM24C16, ...; case and surrounding blanks do not matter), "none" for an
// empty socket, null or empty for the default chip. A comma-separated list names the chip
// of each socket: the simulator has one, so the first entry counts and the rest is ignored.
// An unknown name is reported in one line on stderr and the default chip seated.
std::unique_ptr<SimProgrammer> MakeSimulatedProgrammer(const char* chipSetting);

} // namespace qv::sim
