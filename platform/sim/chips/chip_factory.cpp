#include "platform/sim/chips/chip_factory.h"

namespace qv::sim {

SpiFlashSettings DefaultSpiFlashSettings() { return SpiFlashSettings{}; }
MicrowireEepromSettings DefaultMicrowireSettings() { return MicrowireEepromSettings{}; }
I2cEepromSettings DefaultI2cSettings() { return I2cEepromSettings{}; }

std::unique_ptr<BusChip> MakeDefaultSimChip() { return MakeDefaultSpiFlash(); }

std::unique_ptr<SpiFlashChip> MakeDefaultSpiFlash(SimChipFaults faults) {
    return std::make_unique<SpiFlashChip>(DefaultSpiFlashSettings(), faults);
}

std::unique_ptr<MicrowireEepromChip> MakeDefaultMicrowireEeprom(SimChipFaults faults) {
    return std::make_unique<MicrowireEepromChip>(DefaultMicrowireSettings(), faults);
}

std::unique_ptr<I2cEepromChip> MakeDefaultI2cEeprom(SimChipFaults faults) {
    return std::make_unique<I2cEepromChip>(DefaultI2cSettings(), faults);
}

} // namespace qv::sim
