// The simulated operator of mass production: after an operation the chip goes out and a
// fresh one comes in.
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/chips/spi_flash_chip.h"
#include "platform/sim/sim_reseat.h"

#include <gtest/gtest.h>

using namespace qv::sim;

TEST(ReseatSchedule, LiftsTheChipAfterAnOperationAndSeatsAFreshOne)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    SimProgrammer sim;
    sim.Socket().Seat(MakeSimChip("SIM25F020"));
    static_cast<SpiFlashChip*>(sim.Socket().Chip())->Memory()[0] = 0x12;
    ReseatSchedule schedule(sim, "SIM25F020", 2000, 500);
    auto advance = [&](uint32_t ms) {
        clock.Advance(uint64_t{ms} * 1000);
        schedule.Step();
    };
    schedule.Step();
    advance(5000);
    EXPECT_NE(sim.Socket().Chip(), nullptr); // nothing happened to it yet: it stays
    sim.Socket().UpdatePower(true, true);
    advance(10);
    sim.Socket().UpdatePower(false, false);
    advance(10);
    advance(1000);
    EXPECT_NE(sim.Socket().Chip(), nullptr);
    advance(1000);
    EXPECT_EQ(sim.Socket().Chip(), nullptr); // picked up
    advance(600);
    ASSERT_NE(sim.Socket().Chip(), nullptr);
    EXPECT_EQ(static_cast<SpiFlashChip*>(sim.Socket().Chip())->Memory()[0], 0xFF); // a fresh one
    EXPECT_EQ(schedule.Reseated(), 1);
}
