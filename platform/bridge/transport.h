// What the MPSSE driver needs from a USB bridge: discovery and opening (TransportHost), and
// on an open channel bytes written, bytes read with a time-out, bit mode, latency timer and
// purge (Transport). libftdi1 provides one for real bridges (ftdi_transport.h), the
// simulated programmer another (platform/sim/mpsse_usb.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/bridge.h"

namespace qv::bridge {

enum class TransportResult {
    Ok,
    Timeout, // the bytes asked for did not all come in time
    Lost,    // the device is gone
    Failed,  // any other failure
};

class Transport {
public:
    virtual ~Transport() = default;
    // Writes all bytes, waiting at most timeoutMs for the bridge to take them in.
    virtual TransportResult Write(const uint8_t* bytes, size_t count, uint32_t timeoutMs) = 0;
    // Reads exactly count bytes, waiting at most timeoutMs for them.
    virtual TransportResult Read(uint8_t* out, size_t count, uint32_t timeoutMs) = 0;
    virtual TransportResult SetBitMode(uint8_t mask, uint8_t mode) = 0;
    virtual TransportResult SetLatency(uint8_t ms) = 0;
    virtual TransportResult GetLatency(uint8_t* ms) = 0;
    // Drops what is queued either way.
    virtual TransportResult Purge() = 0;
    // The last failure in words, for the log.
    virtual std::string LastError() const = 0;
};

// One channel of a high-speed bridge with a serial engine, as discovery lists it.
struct BridgeChannel {
    std::string name; // description, with " A" / " B" on two- and four-channel parts
    uint32_t location = 0;
    std::string channel; // "A" or "B"
    uint32_t type = 0;   // kTypeFT2232H, kTypeFT4232H, kTypeFT232H
    std::string where;   // where it is plugged in, for messages
};

class TransportHost {
public:
    virtual ~TransportHost() = default;
    // The channels there are now.
    virtual BridgeStatus List(std::vector<BridgeChannel>& out) = 0;
    // Opens one of them; on failure nothing is open (a notice may say why).
    virtual BridgeStatus Open(const BridgeChannel& channel, std::unique_ptr<Transport>& out) = 0;
    // The USB library's version, bytes high to low.
    virtual uint32_t DriverVersion() const = 0;
    // Names the host in the log ("libftdi1 1.5", "the simulated programmer").
    virtual std::string Description() const = 0;
};

// Reads count bytes by calling readSome (which stores up to n bytes and returns how many,
// or -1 on failure) until all are in or timeoutMs has passed on the clock seam.
TransportResult ReadFully(const std::function<int(uint8_t*, size_t)>& readSome, uint8_t* out, size_t count,
                          uint32_t timeoutMs);

} // namespace qv::bridge
