// The stuck and weak cell faults on the EEPROMs, where a write replaces the whole byte.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"

namespace {

using namespace qv::sim;

// The stuck masks sit on the given address and the weak cell on the next one, so one short write
// covers both. A byte written to the stuck cell ends up as (value | 0x01) & ~0x80, which turns
// 0xF0 into 0x71.
SimChipFaults CellFaults(uint32_t address)
{
    SimChipFaults f;
    f.stuckAddress = address;
    f.stuckAt1 = 0x01;
    f.stuckAt0 = 0x80;
    f.weakAddress = address + 1;
    f.weakFlip = 0x10;
    // Lies between the 5000 and 4500 mV the tests apply, so a stored 0x0F reads back as 0x0F at
    // the first and 0x1F at the second.
    f.weakBelowMillivolts = 4750;
    return f;
}

TEST(EepromCellFaults, I2cWriteKeepsStuckBitsAndWeakCellFollowsTheSupply)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    I2cEepromChip chip(DefaultI2cSettings(), CellFaults(0x21));
    chip.I2cStart();
    for (uint8_t b : {0xA0, 0x20, 0xF0, 0xF0, 0x0F})
        ASSERT_TRUE(chip.I2cWrite(b));
    chip.I2cStop();
    clock.Advance(10'000);
    EXPECT_EQ(chip.Memory()[0x21], 0x71);
    auto read = [&] {
        chip.I2cStart();
        chip.I2cWrite(0xA0);
        chip.I2cWrite(0x20);
        // The write so far carried no data and just set the address; the second start turns the
        // bus round to read from there.
        chip.I2cStart();
        chip.I2cWrite(0xA1);
        std::vector<uint8_t> in;
        for (int i = 0; i < 3; ++i)
            in.push_back(chip.I2cRead(i < 2));
        chip.I2cStop();
        return in;
    };
    chip.SupplyChanged(5000);
    EXPECT_EQ(read(), (std::vector<uint8_t>{0xF0, 0x71, 0x0F}));
    chip.SupplyChanged(4500);
    EXPECT_EQ(read(), (std::vector<uint8_t>{0xF0, 0x71, 0x1F}));
}

TEST(EepromCellFaults, MicrowireWordsKeepStuckBitsAndWeakCellFollowsTheSupply)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    // Word 3 is bytes 6 (low) and 7 (high).
    MicrowireEepromChip chip(DefaultMicrowireSettings(), CellFaults(6));
    // Clocks out the low count bits, highest first, then collects readBits. Nine bits are a start
    // bit, two opcode bits and six address bits, so 0b110000011 reads word 3.
    auto run = [&](uint32_t bits, int count, int readBits) {
        chip.MicrowireSelect(true);
        for (int i = count - 1; i >= 0; --i)
            chip.MicrowireClock((bits >> i) & 1);
        uint32_t in = 0;
        for (int i = 0; i < readBits; ++i)
            in = in << 1 | chip.MicrowireClock(false);
        chip.MicrowireSelect(false);
        return in;
    };
    run(0b100110000, 9, 0);                  // EWEN
    run(0b101000011u << 16 | 0x0F80, 25, 0); // WRITE word 3 = 0x0F80
    clock.Advance(10'000);
    // The low byte 0x80 gains the stuck 0x01 and loses the stuck 0x80.
    EXPECT_EQ(chip.Memory()[6], 0x01);
    chip.SupplyChanged(5000);
    EXPECT_EQ(run(0b110000011, 9, 16), 0x0F01u);
    chip.SupplyChanged(4500);
    EXPECT_EQ(run(0b110000011, 9, 16), 0x1F01u);
    run(0b100100000, 9, 0); // ERAL
    clock.Advance(10'000);
    EXPECT_EQ(chip.Memory()[6], 0x7F) << "the stuck-at-0 bit does not erase";
}

} // namespace
