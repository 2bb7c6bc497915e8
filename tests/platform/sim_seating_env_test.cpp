// QVR720_BRIDGE=sim with QVR720_SIM_CHIP: the environment's programmer seats the named chip.
// A process of its own: the environment is read once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/attach/attach.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_bridge.h"
#include "platform/sim/sim_programmer.h"

namespace {

TEST(SimSeatingEnvironment, BridgeSeatsTheChipTheEnvironmentNames)
{
    setenv("QVR720_BRIDGE", "sim", 1);
    setenv("QVR720_SIM_CHIP", "SIM25F128,SIM24C16", 1);
    auto* sim = qv::sim::SimulatorBehind(qv::bridge::CurrentBridge());
    ASSERT_NE(sim, nullptr);
    auto* chip = dynamic_cast<qv::sim::SpiFlashChip*>(sim->Socket().Chip());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->Settings().name, "SIM25F128");
}

} // namespace
