// Which chip the simulated programmer seats: the default, or the one QVR720_SIM_CHIP names.
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "platform/sim/sim_reseat.h"

namespace qv::sim {

namespace {

// The first entry of a comma-separated list, without surrounding blanks.
std::string FirstEntry(const char* setting)
{
    // " sim24c16 ,SIM25F128" is cut to " sim24c16 ", then characters 1 to 8 give "sim24c16".
    // Without a comma, find returns npos and substr keeps the whole text. A list that starts with
    // a comma yields an empty entry, hence the default chip.
    std::string entry(setting);
    entry = entry.substr(0, entry.find(','));
    const auto first = entry.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return entry.substr(first, entry.find_last_not_of(" \t") - first + 1);
}

std::string Capitals(std::string text)
{
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::unique_ptr<SimProgrammer> MakeSimulatedProgrammer(const char* chipSetting)
{
    auto sim = std::make_unique<SimProgrammer>();
    const std::string entry = chipSetting ? FirstEntry(chipSetting) : std::string();
    const std::string name = Capitals(entry);
    // Returns before a reseat schedule is installed, so an empty socket stays empty.
    if (name == "NONE")
        return sim;
    std::unique_ptr<BusChip> chip = name.empty() ? nullptr : MakeSimChip(name);
    if (!chip && !name.empty())
        std::fprintf(stderr, "QVR720_SIM_CHIP: unknown device \"%s\", seating %s\n", entry.c_str(),
                     DefaultSpiFlashSettings().name.c_str());
    // Must be read before the next line moves `chip` away, since a moved-from pointer would test
    // as null and give the default's name.
    const std::string seated = chip ? name : DefaultSpiFlashSettings().name;
    sim->Socket().Seat(chip ? std::move(chip) : MakeDefaultSimChip());
    InstallReseatFromEnvironment(*sim, seated);
    return sim;
}

} // namespace qv::sim
