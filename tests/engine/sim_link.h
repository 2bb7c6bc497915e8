// The hardware link over the simulated programmer, in use as theProgrammer while it lives:
// the link's calls go through a tracing bridge and the MPSSE driver to the simulator's
// serial engine.
#pragma once
#include "hardware/cspi25xx.h"
#include "platform/bridge/bridge.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/tracing_bridge.h"
#include "platform/sim/mpsse_usb.h"
#include "platform/sim/sim_programmer.h"

namespace enginetest {

class SimulatedLink {
public:
    explicit SimulatedLink(qv::sim::SimProgrammer& sim)
        : driver_(std::make_unique<qv::sim::SimUsbHost>(sim)), tracer_(driver_), bridge_(tracer_)
    {
        saved_ = theProgrammer;
        theProgrammer = &link;
    }
    ~SimulatedLink() { theProgrammer = saved_; }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    // Opens the first bridge device and initialises the link; true on success.
    bool Open()
    {
        char name[100] = {}, channel[5] = {};
        uint32_t location = 0, type = 0;
        uint32_t count = 0;
        return driver_.SPI_GetNumHiSpeedDevices(&count) == 0
               && driver_.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type) == 0
               && driver_.SPI_OpenHiSpeedDevice(name, location, channel, &link.m_hDevice) == 0
               && link.InitDevice() == 1;
    }

    // The export calls, while tracing is on.
    qv::bridge::TracingBridge& Tracer() { return tracer_; }

    CSPI25XX link;

private:
    qv::bridge::MpsseBridge driver_;
    qv::bridge::TracingBridge tracer_;
    qv::bridge::ScopedBridge bridge_;
    CSPI25XX* saved_ = nullptr;
};

} // namespace enginetest
