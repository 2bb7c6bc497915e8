// Real bridges through libftdi1 (1.5 or later): the FT2232H and FT232H on USB with FTDI's
// own vendor and product ids, each channel with a serial engine (A and B of the FT2232H, A
// of the FT232H). An FT4232H is left out with a notice: its channels have no high byte
// for the controller's lines. Built only when libftdi1 is found.
//
// A channel is named by the bridge's product description with " A" or " B" on the
// FT2232H (the chip type when the description cannot be read); its location
// is the USB bus number in bits 24..31 and up to six hub ports in four-bit steps below.
// When a bridge is there but may not be opened for lack of permission, a notice names the
// device node and the udev rule that gives access.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/transport.h"

namespace qv::bridge {

class FtdiHost final : public TransportHost {
public:
    BridgeStatus List(std::vector<BridgeChannel>& out) override;
    BridgeStatus Open(const BridgeChannel& channel, std::unique_ptr<Transport>& out) override;
    uint32_t DriverVersion() const override;
    std::string Description() const override;

    // Where the access fix lives, for the notice.
    static constexpr const char* kUdevRule = "platform/bridge/60-qvr720-bridge.rules";
    // Time a single USB transfer may take; a write that waits for the engine's clocking
    // gets longer.
    static constexpr int kUsbTimeoutMs = 5000;
};

} // namespace qv::bridge
