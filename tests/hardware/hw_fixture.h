// A fresh hardware link on the simulated programmer beneath the MPSSE driver, with the
// virtual clock; a fault bridge above the driver and a tracing bridge in front.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hardware/cspi25xx.h"
#include "platform/clock.h"
#include "tests/support/fault_bridge.h"
#include "platform/bridge/tracing_bridge.h"
#include "platform/sim/sim_bridge.h"

namespace qvtest {

// An 8-pin chip seated in P02..P09 that answers nothing: enough for the contact scan.
class DummyChip final : public qv::sim::BusChip {
public:
    qv::sim::ChipBus Bus() const override { return qv::sim::ChipBus::Spi; }
};

class HardwareTest : public ::testing::Test {
protected:
    HardwareTest() : clockGuard(clock), bridgeGuard(tracer)
    {
        saved = theProgrammer;
        link = std::make_unique<CSPI25XX>();
        theProgrammer = link.get();
        // The bridges listed, as the machine search lists them before it opens one.
        uint32_t count = 0;
        tracer.SPI_GetNumHiSpeedDevices(&count);
    }
    ~HardwareTest() override { theProgrammer = saved; }

    // Opens the programmer as the machine search does.
    void Open()
    {
        ProgrammerSerial serial;
        ASSERT_EQ(link->OpenDevice(serial), 1);
        ASSERT_EQ(link->m_bConnected, 1);
    }
    std::vector<std::string> TraceOf(const std::vector<std::string>& t, const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& line : t)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    qv::VirtualClock clock{0, 0};
    qv::ScopedClock clockGuard;
    qv::sim::SimProgrammer sim;
    std::unique_ptr<qv::bridge::MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    std::unique_ptr<qvtest::FaultBridge> faults = qvtest::MakeFaultBridge(*driver);
    qv::bridge::TracingBridge tracer{*faults};
    qv::bridge::ScopedBridge bridgeGuard;
    std::unique_ptr<CSPI25XX> link;
    CSPI25XX* saved = nullptr;
};

} // namespace qvtest
