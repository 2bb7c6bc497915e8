#include "platform/sim/chips/chip_factory.h"

namespace qv::sim {

namespace {

constexpr uint32_t KiB = 1024;

struct FlashPart {
    const char* name;
    uint32_t sizeBytes;
    uint8_t capacity; // third JEDEC ID byte; the device ID is one less
    uint32_t chipEraseMicros;
    bool fourByteCommands;
    // Rows that leave this out get 256; SIM25F160S sets 64.
    uint32_t securityBytes = 256;
};

// clang-format off
constexpr FlashPart kFlashParts[] = {
    {"SIM25F010", 128 * KiB, 0x11, 1'000'000, false},
    {"SIM25F020", 256 * KiB, 0x12, 1'000'000, false},
    {"SIM25F040", 512 * KiB, 0x13, 1'000'000, false},
    {"SIM25F080", 1024 * KiB, 0x14, 2'000'000, false},
    {"SIM25F160", 2048 * KiB, 0x15, 4'000'000, false},
    {"SIM25F160S", 2048 * KiB, 0x15, 4'000'000, false, 64},
    {"SIM25F128", 16 * 1024 * KiB, 0x18, 40'000'000, false},
    {"SIM25F256", 32 * 1024 * KiB, 0x19, 80'000'000, true},
};
// clang-format on

struct MicrowirePart {
    const char* name;
    uint32_t sizeBytes;
};

constexpr MicrowirePart kMicrowireParts[] = {{"SIM93C46", 128}, {"SIM93C66", 512}};

struct I2cPart {
    const char* name;
    uint32_t sizeBytes;
    uint32_t pageBytes;
    uint8_t addressBytes;
    // Stays 0 for rows that leave it out; only SIM24C64D sets it, to 32.
    uint32_t idPageBytes = 0;
};

constexpr I2cPart kI2cParts[] = {
    {"SIM24C02", 256, 8, 1},
    {"SIM24C16", 2 * KiB, 16, 1},
    {"SIM24C256", 32 * KiB, 64, 2},
    {"SIM24C64D", 8 * KiB, 32, 2, 32},
};

} // namespace

SpiFlashSettings DefaultSpiFlashSettings() { return SpiFlashSettings{}; }
MicrowireEepromSettings DefaultMicrowireSettings() { return MicrowireEepromSettings{}; }
I2cEepromSettings DefaultI2cSettings() { return I2cEepromSettings{}; }

std::optional<SpiFlashSettings> SpiFlashSettingsNamed(std::string_view name)
{
    for (const FlashPart& p : kFlashParts) {
        if (name != p.name)
            continue;
        SpiFlashSettings s;
        s.name = p.name;
        s.sizeBytes = p.sizeBytes;
        s.jedecId = {0x5A, 0x40, p.capacity};
        s.deviceId = static_cast<uint8_t>(p.capacity - 1);
        s.chipEraseMicros = p.chipEraseMicros;
        s.fourByteCommands = p.fourByteCommands;
        s.securityBytes = p.securityBytes;
        return s;
    }
    return std::nullopt;
}

std::optional<MicrowireEepromSettings> MicrowireSettingsNamed(std::string_view name)
{
    for (const MicrowirePart& p : kMicrowireParts) {
        if (name != p.name)
            continue;
        MicrowireEepromSettings s;
        s.name = p.name;
        s.sizeBytes = p.sizeBytes;
        return s;
    }
    return std::nullopt;
}

std::optional<I2cEepromSettings> I2cSettingsNamed(std::string_view name)
{
    for (const I2cPart& p : kI2cParts) {
        if (name != p.name)
            continue;
        I2cEepromSettings s;
        s.name = p.name;
        s.sizeBytes = p.sizeBytes;
        s.pageBytes = p.pageBytes;
        s.addressBytes = p.addressBytes;
        s.idPageBytes = p.idPageBytes;
        return s;
    }
    return std::nullopt;
}

std::vector<std::string> SimChipNames()
{
    std::vector<std::string> names;
    for (const FlashPart& p : kFlashParts)
        names.emplace_back(p.name);
    for (const MicrowirePart& p : kMicrowireParts)
        names.emplace_back(p.name);
    for (const I2cPart& p : kI2cParts)
        names.emplace_back(p.name);
    return names;
}

std::unique_ptr<BusChip> MakeSimChip(std::string_view name, SimChipFaults faults)
{
    if (auto s = SpiFlashSettingsNamed(name))
        return std::make_unique<SpiFlashChip>(std::move(*s), faults);
    if (auto s = MicrowireSettingsNamed(name))
        return std::make_unique<MicrowireEepromChip>(std::move(*s), faults);
    if (auto s = I2cSettingsNamed(name))
        return std::make_unique<I2cEepromChip>(std::move(*s), faults);
    return nullptr;
}

std::unique_ptr<BusChip> MakeDefaultSimChip() { return MakeDefaultSpiFlash(); }

std::unique_ptr<SpiFlashChip> MakeDefaultSpiFlash(SimChipFaults faults)
{
    return std::make_unique<SpiFlashChip>(DefaultSpiFlashSettings(), faults);
}

std::unique_ptr<MicrowireEepromChip> MakeDefaultMicrowireEeprom(SimChipFaults faults)
{
    return std::make_unique<MicrowireEepromChip>(DefaultMicrowireSettings(), faults);
}

std::unique_ptr<I2cEepromChip> MakeDefaultI2cEeprom(SimChipFaults faults)
{
    return std::make_unique<I2cEepromChip>(DefaultI2cSettings(), faults);
}

} // namespace qv::sim

namespace qv::sim {

namespace {

// The chip's areas in buffer order.
std::vector<std::vector<uint8_t>*> Areas(BusChip& chip, bool withExtraArea)
{
    // The pointers lead into the chip itself, so they are valid only while it lives, and writes
    // through them change its contents.
    if (auto* flash = dynamic_cast<SpiFlashChip*>(&chip)) {
        if (withExtraArea)
            return {&flash->Memory(), &flash->SecurityArea()};
        return {&flash->Memory()};
    }
    // This kind has a single area, so withExtraArea makes no difference.
    if (auto* microwire = dynamic_cast<MicrowireEepromChip*>(&chip))
        return {&microwire->Memory()};
    if (auto* i2c = dynamic_cast<I2cEepromChip*>(&chip)) {
        if (withExtraArea)
            return {&i2c->Memory(), &i2c->IdPage()};
        return {&i2c->Memory()};
    }
    // Any other chip type has no areas: ChipImage then returns an empty image and SetChipImage
    // changes nothing.
    return {};
}

} // namespace

std::vector<uint8_t> ChipImage(BusChip& chip, bool withExtraArea)
{
    std::vector<uint8_t> out;
    for (const auto* area : Areas(chip, withExtraArea))
        out.insert(out.end(), area->begin(), area->end());
    return out;
}

void SetChipImage(BusChip& chip, const std::vector<uint8_t>& image, bool withExtraArea, std::optional<uint8_t> padding)
{
    size_t from = 0;
    for (auto* area : Areas(chip, withExtraArea)) {
        for (size_t i = 0; i < area->size(); ++i) {
            if (from + i < image.size())
                (*area)[i] = image[from + i];
            else if (padding)
                (*area)[i] = *padding;
        }
        from += area->size();
    }
}

} // namespace qv::sim
