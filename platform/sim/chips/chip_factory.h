// The chips the simulated programmer seats by default.
#pragma once
#include <memory>

#include "platform/sim/chips/i2c_eeprom_chip.h"
#include "platform/sim/chips/microwire_eeprom_chip.h"
#include "platform/sim/chips/spi_flash_chip.h"

namespace qv::sim {

// SIM25F020: 2 Mbit (256 KiB) 25-series flash, JEDEC ID 5A 40 12, device ID 11.
SpiFlashSettings DefaultSpiFlashSettings();
// SIM93C46: 1 Kbit Microwire EEPROM, x16.
MicrowireEepromSettings DefaultMicrowireSettings();
// SIM24C16: 16 Kbit I2C EEPROM, one address byte, three block bits, 16-byte pages.
I2cEepromSettings DefaultI2cSettings();

// The chip a simulated programmer seats when nothing else is asked for: SIM25F020.
std::unique_ptr<BusChip> MakeDefaultSimChip();

std::unique_ptr<SpiFlashChip> MakeDefaultSpiFlash(SimChipFaults faults = {});
std::unique_ptr<MicrowireEepromChip> MakeDefaultMicrowireEeprom(SimChipFaults faults = {});
std::unique_ptr<I2cEepromChip> MakeDefaultI2cEeprom(SimChipFaults faults = {});

} // namespace qv::sim
