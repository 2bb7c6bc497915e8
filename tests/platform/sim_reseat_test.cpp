// The simulated operator of mass production: the chip goes out only while the program
// scans the socket for its removal (tests/app/insertion_wait_test.cpp runs that wait), and
// an empty socket gets a fresh chip a moment later.
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/chips/spi_flash_chip.h"
#include "platform/sim/sim_reseat.h"

#include <gtest/gtest.h>

using namespace qv::sim;

TEST(ReseatSchedule, AnOperationAloneLiftsNothingAndAnEmptySocketGetsAFreshChip)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    SimProgrammer sim;
    sim.Socket().Seat(MakeSimChip("SIM25F020"));
    ReseatSchedule schedule(sim, "SIM25F020", 2000, 500);
    auto advance = [&](uint32_t ms) {
        clock.Advance(uint64_t{ms} * 1000);
        schedule.Step();
    };
    schedule.Step();
    // Powered and off again, idle for long: nobody asked for the chip, it stays.
    sim.Socket().UpdatePower(true, true);
    advance(10);
    sim.Socket().UpdatePower(false, false);
    for (int i = 0; i < 10; ++i)
        advance(1000);
    ASSERT_NE(sim.Socket().Chip(), nullptr);
    EXPECT_EQ(schedule.Reseated(), 0);

    static_cast<SpiFlashChip*>(sim.Socket().Chip())->Memory()[0] = 0x12;
    sim.Socket().Remove();
    advance(10);
    advance(400);
    EXPECT_EQ(sim.Socket().Chip(), nullptr);
    advance(200);
    ASSERT_NE(sim.Socket().Chip(), nullptr);
    EXPECT_EQ(static_cast<SpiFlashChip*>(sim.Socket().Chip())->Memory()[0], 0xFF); // a fresh one
    EXPECT_EQ(schedule.Reseated(), 1);
}
