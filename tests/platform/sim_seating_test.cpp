// Chips by device name and the chip a QVR720_SIM_CHIP value seats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"

namespace {

using namespace qv::sim;

// Every device of the sample library, and the two large flash parts.
struct Part {
    // The exact spelling that MakeSimChip accepts.
    const char* name;
    ChipBus bus;
    // Counted in bytes for the Microwire parts too, though their commands address 16-bit words.
    uint32_t sizeBytes;
    // Equals the base-two logarithm of the size: 256 KiB is 2^18, so 0x12. Rows on other buses
    // hold 0, which is not compared.
    uint8_t capacity; // 25-series: third JEDEC ID byte
};

// Must list the same names as SimChipNames, since the test below compares the counts and looks up
// each row. A device added to the factory needs a row here.
const Part kParts[] = {
    {"SIM25F010", ChipBus::Spi, 128 * 1024, 0x11},
    {"SIM25F020", ChipBus::Spi, 256 * 1024, 0x12},
    {"SIM25F040", ChipBus::Spi, 512 * 1024, 0x13},
    {"SIM25F080", ChipBus::Spi, 1024 * 1024, 0x14},
    {"SIM25F160", ChipBus::Spi, 2048 * 1024, 0x15},
    {"SIM25F160S", ChipBus::Spi, 2048 * 1024, 0x15},
    {"SIM25F128", ChipBus::Spi, 16 * 1024 * 1024, 0x18},
    {"SIM25F256", ChipBus::Spi, 32 * 1024 * 1024, 0x19},
    {"SIM93C46", ChipBus::Microwire, 128, 0},
    {"SIM93C66", ChipBus::Microwire, 512, 0},
    {"SIM24C02", ChipBus::I2c, 256, 0},
    {"SIM24C16", ChipBus::I2c, 2048, 0},
    {"SIM24C256", ChipBus::I2c, 32 * 1024, 0},
    {"SIM24C64D", ChipBus::I2c, 8 * 1024, 0},
};

// Sends out, dropping what comes back meanwhile, then clocks zeros to collect readCount bytes. The
// deselect ends the command, so the next call starts with a new opcode.
std::vector<uint8_t> SpiFrame(BusChip& chip, std::vector<uint8_t> out, size_t readCount)
{
    chip.SpiSelect();
    for (uint8_t b : out)
        chip.SpiExchange(b);
    std::vector<uint8_t> in;
    for (size_t i = 0; i < readCount; ++i)
        in.push_back(chip.SpiExchange(0));
    chip.SpiDeselect();
    return in;
}

uint32_t SizeOf(BusChip& chip)
{
    if (auto* c = dynamic_cast<SpiFlashChip*>(&chip))
        return c->Settings().sizeBytes;
    if (auto* c = dynamic_cast<MicrowireEepromChip*>(&chip))
        return c->Settings().sizeBytes;
    if (auto* c = dynamic_cast<I2cEepromChip*>(&chip))
        return c->Settings().sizeBytes;
    // A chip of another type gives 0, which matches no row of kParts and so fails the size check.
    return 0;
}

// An empty socket gives "none", the same word the setting uses to leave it empty, so the seating
// cases can compare names directly. An unknown type gives "?", which no case expects.
std::string NameOf(const BusChip* chip)
{
    if (!chip)
        return "none";
    if (auto* c = dynamic_cast<const SpiFlashChip*>(chip))
        return c->Settings().name;
    if (auto* c = dynamic_cast<const MicrowireEepromChip*>(chip))
        return c->Settings().name;
    if (auto* c = dynamic_cast<const I2cEepromChip*>(chip))
        return c->Settings().name;
    return "?";
}

TEST(SimChipNames, EveryDeviceNameMakesItsChip)
{
    for (const Part& p : kParts) {
        SCOPED_TRACE(p.name);
        auto chip = MakeSimChip(p.name);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->Bus(), p.bus);
        EXPECT_EQ(SizeOf(*chip), p.sizeBytes);
        EXPECT_EQ(NameOf(chip.get()), p.name);
        if (p.bus != ChipBus::Spi)
            continue;
        // The part answers its own IDs, and its geometry is the family's.
        EXPECT_EQ(SpiFrame(*chip, {0x9F}, 3), (std::vector<uint8_t>{0x5A, 0x40, p.capacity}));
        // The opcode is followed by three dummy bytes. The device ID is one below the capacity
        // byte: SIM25F020 has 0x12 and answers 0x11.
        EXPECT_EQ(SpiFrame(*chip, {0xAB, 0, 0, 0}, 1)[0], p.capacity - 1);
        const SpiFlashSettings& s = dynamic_cast<SpiFlashChip&>(*chip).Settings();
        EXPECT_EQ(s.pageBytes, 256u);
        EXPECT_EQ(s.sectorBytes, 4096u);
        EXPECT_EQ(s.blockBytes, 65536u);
        // Three address bytes reach exactly 16 MiB, so SIM25F128 still does without the four-byte
        // commands and SIM25F256 has them.
        EXPECT_EQ(s.fourByteCommands, p.sizeBytes > 16u * 1024 * 1024);
    }
    std::vector<std::string> names = SimChipNames();
    // Together with the lookup below this proves both lists equal; the lookup alone would miss an
    // extra name in the factory.
    EXPECT_EQ(names.size(), std::size(kParts));
    for (const Part& p : kParts)
        EXPECT_NE(std::find(names.begin(), names.end(), p.name), names.end()) << p.name;
    // Names match exactly here: lower case or a trailing blank gives null. The seating setting is
    // more lenient and takes " sim24c16 ".
    for (const char* unknown : {"", "SIM25F999", "sim25f020", "SIM24C16 ", "W25Q128"})
        EXPECT_EQ(MakeSimChip(unknown), nullptr) << '"' << unknown << '"';
}

TEST(SimChipNames, DefaultChipIsTheNamedSim25F020)
{
    // The default settings and the named part are obtained by separate calls, so a change to one
    // without the other shows up here.
    const SpiFlashSettings named = *SpiFlashSettingsNamed("SIM25F020"), def = DefaultSpiFlashSettings();
    EXPECT_EQ(named.name, def.name);
    EXPECT_EQ(named.sizeBytes, def.sizeBytes);
    EXPECT_EQ(named.jedecId, def.jedecId);
    EXPECT_EQ(named.deviceId, def.deviceId);
    EXPECT_EQ(named.chipEraseMicros, def.chipEraseMicros);
}

TEST(SimSeating, SettingNamesTheChipOfTheOneSocket)
{
    // The first item before a comma decides. If it is empty, as in ",SIM25F128", the default is
    // seated silently; an unknown name also gets the default but is reported.
    struct Case {
        // Null stands for an unset variable.
        const char* setting;
        const char* seated;
        bool reported;
    } cases[] = {
        {nullptr, "SIM25F020", false},
        {"", "SIM25F020", false},
        {"SIM25F128", "SIM25F128", false},
        {" sim24c16 ", "SIM24C16", false},
        {"SIM93C66,SIM25F256", "SIM93C66", false},
        {"none", "none", false},
        {"None, SIM25F020", "none", false},
        {"SIM25F999", "SIM25F020", true},
        {",SIM25F128", "SIM25F020", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        // Must begin before the programmer is made and be collected before the next case, because
        // gtest allows one stderr capture at a time.
        testing::internal::CaptureStderr();
        auto sim = MakeSimulatedProgrammer(c.setting);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(NameOf(sim->Socket().Chip()), c.seated);
        if (c.reported) {
            EXPECT_NE(err.find(c.setting), std::string::npos) << err;
            // One newline means the unknown name is reported once, on a single line.
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

} // namespace
