// A stand-in for libftdi1 1.5 and the few libusb calls the libftdi1 host makes, linked
// into a test in place of both: bridges on a pretend bus, every call logged, and libftdi's
// contract checked as the calls come (nothing on a freed context, a device list freed
// before the context that listed it, transfers only on an opened device). Reads answer
// from a queue of reply bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ftdistandin {

struct Device {
    uint16_t bcdDevice; // 0x0700 FT2232H, 0x0800 FT4232H, 0x0900 FT232H
    uint8_t bus;
    uint8_t address;
    std::vector<uint8_t> ports;
    std::string description;
};

struct StandIn {
    std::vector<Device> devices;
    // Calls in order: the function's name, then its arguments for the transfers and the
    // bit mode ("ftdi_write_data 80 00 00", "ftdi_set_bitmode 0 2").
    std::vector<std::string> calls;
    std::vector<std::string> breaches; // the contract broken, in words
    std::vector<int> writeTimeouts;    // usb_write_timeout at each ftdi_write_data
    std::vector<int> controlTimeouts;  // and at each ftdi_set_bitmode
    std::deque<uint8_t> replies;
    // A function named here returns this code instead of doing its work.
    std::map<std::string, int> failures;
    int liveContexts = 0;

    // Back to no devices, no calls, no failures; every context forgotten.
    void Reset();
    // The calls whose name starts with prefix, in order.
    std::vector<std::string> Calls(const std::string& prefix) const;
};

StandIn& Stand();

} // namespace ftdistandin
