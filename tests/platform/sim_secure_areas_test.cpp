// The one-time areas of the simulated chips: the flash's security area and the I2C
// EEPROM's identification page program, erase and lock as the parts do, and a lock never
// comes off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"

namespace {

using namespace qv::sim;
using Bytes = std::vector<uint8_t>;

class SecurityArea : public ::testing::Test {
protected:
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    std::unique_ptr<SpiFlashChip> chip = std::make_unique<SpiFlashChip>(*SpiFlashSettingsNamed("SIM25F160S"));

    Bytes Frame(const Bytes& out, size_t readCount = 0)
    {
        chip->Select();
        for (uint8_t b : out)
            chip->Exchange(b);
        Bytes in;
        for (size_t i = 0; i < readCount; ++i)
            in.push_back(chip->Exchange(0));
        chip->Deselect();
        return in;
    }
    void Write(Bytes command, bool enable = true)
    {
        if (enable)
            Frame({0x06});
        Frame(command);
        clock.Advance(100'000);
    }
    Bytes ReadArea(uint8_t at, size_t n) { return Frame({0x48, 0, 0, at, 0}, n); }
};

TEST_F(SecurityArea, ProgramsInItsOwnPageErasesAndLocksForGood)
{
    ASSERT_EQ(chip->SecurityArea().size(), 64u);
    // 42 programs the area, wrapping inside its 64-byte page; bits only clear.
    Write({0x42, 0, 0, 0x3E, 0x11, 0x22, 0x33});
    EXPECT_EQ(ReadArea(0x3E, 2), (Bytes{0x11, 0x22}));
    EXPECT_EQ(ReadArea(0, 1), (Bytes{0x33}));
    Write({0x42, 0, 0, 0x3E, 0xF0});
    EXPECT_EQ(ReadArea(0x3E, 1), (Bytes{0x10}));
    EXPECT_TRUE(std::all_of(chip->Memory().begin(), chip->Memory().end(), [](uint8_t b) { return b == 0xFF; }));
    // Without write enable nothing happens; 44 erases the area, not the array.
    Write({0x42, 0, 0, 0x10, 0x00}, false);
    EXPECT_EQ(chip->SecurityArea()[0x10], 0xFF);
    chip->Memory()[0] = 0x00;
    Write({0x44, 0, 0, 0});
    EXPECT_EQ(ReadArea(0x3E, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(chip->Memory()[0], 0x00);

    // 31 sets LB1 (35 shows it); a locked area takes neither program nor erase, and the
    // bit survives a power cycle and a write of zero.
    Write({0x42, 0, 0, 0, 0xA5});
    Write({0x31, SpiFlashChip::kStatus2Lock});
    EXPECT_EQ(Frame({0x35}, 1)[0] & SpiFlashChip::kStatus2Lock, SpiFlashChip::kStatus2Lock);
    uint8_t streamed[3] = {};
    chip->Select();
    chip->Exchange(0x35);
    chip->SpiExchangeRepeated(0, streamed, 3); // a long status read, as the bridge clocks it
    chip->Deselect();
    EXPECT_EQ(streamed[2] & SpiFlashChip::kStatus2Lock, SpiFlashChip::kStatus2Lock);
    Write({0x42, 0, 0, 1, 0x00});
    Write({0x44, 0, 0, 0});
    chip->PowerChanged(false);
    chip->PowerChanged(true);
    Write({0x31, 0x00});
    EXPECT_EQ(chip->Status2() & SpiFlashChip::kStatus2Lock, SpiFlashChip::kStatus2Lock);
    EXPECT_EQ(ReadArea(0, 2), (Bytes{0xA5, 0xFF}));
}

TEST_F(SecurityArea, BusyCyclesAndCellFaultsFollowTheArray)
{
    SimChipFaults f;
    f.stuckAddress = 2 * 1024 * 1024 + 5; // the area's byte 5, as the buffer holds it
    f.stuckAt1 = 0x01;
    chip = std::make_unique<SpiFlashChip>(*SpiFlashSettingsNamed("SIM25F160S"), f);
    Write({0x42, 0, 0, 4, 0x00, 0x00});
    EXPECT_EQ(ReadArea(4, 2), (Bytes{0x00, 0x01}));
    // A program while the last one runs is ignored.
    Frame({0x06});
    Frame({0x42, 0, 0, 8, 0x00});
    Frame({0x06});
    Frame({0x42, 0, 0, 9, 0x00});
    EXPECT_EQ(Frame({0x05}, 1)[0] & SpiFlashChip::kStatusWip, SpiFlashChip::kStatusWip);
    clock.Advance(100'000);
    EXPECT_EQ(ReadArea(8, 2), (Bytes{0x00, 0xFF}));
}

class IdPage : public ::testing::Test {
protected:
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    I2cEepromChip chip{*I2cSettingsNamed("SIM24C64D")};

    // A write transaction: true when every byte was acknowledged.
    bool Write(const Bytes& bytes)
    {
        chip.I2cStart();
        bool acked = true;
        for (uint8_t b : bytes)
            acked = acked && chip.I2cWrite(b);
        chip.I2cStop();
        clock.Advance(10'000);
        return acked;
    }
    Bytes Read(uint8_t control, uint16_t at, size_t n)
    {
        chip.I2cStart();
        chip.I2cWrite(control);
        chip.I2cWrite(static_cast<uint8_t>(at >> 8));
        chip.I2cWrite(static_cast<uint8_t>(at));
        chip.I2cStart();
        chip.I2cWrite(static_cast<uint8_t>(control | 1));
        Bytes in;
        for (size_t i = 0; i < n; ++i)
            in.push_back(chip.I2cRead(i + 1 < n));
        chip.I2cStop();
        return in;
    }
};

TEST_F(IdPage, IsAPageOfItsOwnUntilLocked)
{
    ASSERT_EQ(chip.IdPage().size(), 32u);
    // 1011 writes the identification page, wrapping inside it; the array is untouched.
    EXPECT_TRUE(Write({0xB0, 0x00, 0x1F, 0x11, 0x22}));
    EXPECT_EQ(Read(0xB0, 0x1F, 2), (Bytes{0x11, 0x22}));
    EXPECT_EQ(Read(0xA0, 0x00, 1), (Bytes{0xFF}));
    EXPECT_TRUE(Write({0xA0, 0x00, 0x00, 0x5A}));
    EXPECT_EQ(Read(0xB0, 0x00, 1), (Bytes{0x22}));

    // The lock: address bit 10 and data bit 1; a data byte without it locks nothing.
    EXPECT_TRUE(Write({0xB0, 0x04, 0x00, 0x00}));
    EXPECT_FALSE(chip.IdPageLocked());
    EXPECT_TRUE(Write({0xB0, 0x04, 0x00, 0x02}));
    EXPECT_TRUE(chip.IdPageLocked());
    // Locked: no data byte is taken, reads still work, the array still writes.
    EXPECT_FALSE(Write({0xB0, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Read(0xB0, 0x1F, 2), (Bytes{0x11, 0x22}));
    EXPECT_TRUE(Write({0xA0, 0x00, 0x01, 0x00}));
    EXPECT_EQ(Read(0xA0, 0x00, 2), (Bytes{0x5A, 0x00}));
}

TEST(IdPageFaults, CellsFollowTheArrayAndPartsWithoutOneIgnoreIt)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    SimChipFaults f;
    f.stuckAddress = 8 * 1024 + 3;
    f.stuckAt1 = 0x80;
    I2cEepromChip chip(*I2cSettingsNamed("SIM24C64D"), f);
    chip.I2cStart();
    for (uint8_t b : {0xB0, 0x00, 0x03, 0x00})
        ASSERT_TRUE(chip.I2cWrite(b));
    chip.I2cStop();
    EXPECT_EQ(chip.IdPage()[3], 0x80);
    // A part without an identification page does not answer 1011.
    I2cEepromChip plain(*I2cSettingsNamed("SIM24C256"));
    plain.I2cStart();
    EXPECT_FALSE(plain.I2cWrite(0xB0));
    plain.I2cStop();
}

} // namespace
