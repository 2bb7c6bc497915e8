// The fault bridge: the n-th call on a handle or the next call of a named export fails and
// never reaches the library beneath; closing always goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fault_bridge.h"
#include "platform/bridge/tracing_bridge.h"
#include "platform/clock.h"
#include "platform/sim/sim_bridge.h"

namespace {

using namespace qv::bridge;
using qvtest::FaultBridge;
using qvtest::MakeFaultBridge;

// Stacks the layers a call passes through: `faults`, then the tracing `beneath`, then `driver`,
// then `sim`. Each is built on the one declared before it, so the order of the members matters,
// and they are destroyed from the top down.
struct FaultTest : ::testing::Test {
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    qv::sim::SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    TracingBridge beneath{*driver};
    std::unique_ptr<FaultBridge> faults = MakeFaultBridge(beneath);

    // Opens the first listed channel. Tracing starts only after that, so a trace holds just the
    // calls the test makes itself.
    BridgeHandle Open()
    {
        char name[100], channel[5];
        uint32_t count = 0, location = 0, type = 0;
        BridgeHandle h = 0;
        EXPECT_EQ(faults->SPI_GetNumHiSpeedDevices(&count), kStatusOk);
        EXPECT_EQ(faults->SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type), kStatusOk);
        EXPECT_EQ(faults->SPI_OpenHiSpeedDevice(name, location, channel, &h), kStatusOk);
        beneath.SetTracing(true);
        return h;
    }
};

TEST_F(FaultTest, TheNthCallOnAHandleFailsBeforeItIsPassedOn)
{
    const BridgeHandle h = Open();
    // Counting starts here, so the calls made in Open() do not matter: the type query is 1, the
    // version query 2 and the first SPI_SetBitMode 3.
    faults->FailCallAfter(3);
    uint32_t type = 0, version = 0, hz = 0;
    EXPECT_EQ(faults->SPI_GetHiSpeedDeviceType(h, &type), kStatusOk);
    EXPECT_EQ(faults->SPI_GetHiSpeedDeviceClock(0, &hz), kStatusOk); // no handle: not counted
    EXPECT_EQ(faults->SPI_GetDriverVersion(h, &version), kStatusOk);
    EXPECT_EQ(faults->SPI_SetBitMode(h, 0, 2), kStatusIoError);
    EXPECT_EQ(faults->SPI_SetBitMode(h, 0, 2), kStatusOk); // once
    // SPI_SetBitMode was called twice but appears once, since the failed call never got this far.
    EXPECT_EQ(beneath.Trace(), (std::vector<std::string>{"SPI_GetHiSpeedDeviceType", "SPI_GetHiSpeedDeviceClock 0",
                                                         "SPI_GetDriverVersion", "SPI_SetBitMode 0 2"}));
    // Would fail the very next call on the handle, yet the close passes and the simulator has no
    // open handle left.
    faults->FailCallAfter(1);
    EXPECT_EQ(faults->SPI_Close(h), kStatusOk);
    EXPECT_EQ(sim.OpenHandle(), 0u);
}

TEST_F(FaultTest, ANamedCallFailsOnce)
{
    const BridgeHandle h = Open();
    faults->FailNextCall("SPI_GetDriverVersion");
    uint32_t type = 0, version = 0;
    // A call with another name neither fails nor uses up the fault.
    EXPECT_EQ(faults->SPI_GetHiSpeedDeviceType(h, &type), kStatusOk);
    EXPECT_EQ(faults->SPI_GetDriverVersion(h, &version), kStatusIoError);
    EXPECT_EQ(faults->SPI_GetDriverVersion(h, &version), kStatusOk);
    EXPECT_EQ(version, 0x02081C00u);
    // One version query for two calls: only the second was passed on.
    EXPECT_EQ(beneath.Trace(), (std::vector<std::string>{"SPI_GetHiSpeedDeviceType", "SPI_GetDriverVersion"}));
}

} // namespace
