// The chips the simulated programmer seats: the defaults, and every part by device name.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Parts by device name; nothing for a name of another family or none.
//   25-series (JEDEC 5A 40 cc, device ID cc - 1, 4 KiB sectors, 64 KiB blocks, 256-byte
//   pages): SIM25F010 128 KiB (cc 11), SIM25F020 256 KiB (12), SIM25F040 512 KiB (13),
//   SIM25F080 1 MiB (14), SIM25F160 2 MiB (15), SIM25F128 16 MiB (18), SIM25F256 32 MiB
//   (19, four-byte addressing); SIM25F160S is SIM25F160 with a 64-byte security area that
//   can be programmed, erased and locked. Chip erase grows with the size: 1 s up to
//   512 KiB, 40 s for SIM25F128, 80 s for SIM25F256.
//   93-series x16: SIM93C46 128 bytes, SIM93C66 512 bytes.
//   24-series: SIM24C02 256 bytes (8-byte pages), SIM24C16 2 KiB (16-byte pages, block
//   bits), SIM24C256 32 KiB (64-byte pages, two address bytes), SIM24C64D 8 KiB (32-byte
//   pages, two address bytes) with a lockable 32-byte identification page.
std::optional<SpiFlashSettings> SpiFlashSettingsNamed(std::string_view name);
std::optional<MicrowireEepromSettings> MicrowireSettingsNamed(std::string_view name);
std::optional<I2cEepromSettings> I2cSettingsNamed(std::string_view name);
// Every name MakeSimChip knows, 25-series first.
std::vector<std::string> SimChipNames();

// The named chip (as the sample library names its devices); null for an unknown name.
std::unique_ptr<BusChip> MakeSimChip(std::string_view name, SimChipFaults faults = {});

// The chip a simulated programmer seats when nothing else is asked for: SIM25F020.
std::unique_ptr<BusChip> MakeDefaultSimChip();

std::unique_ptr<SpiFlashChip> MakeDefaultSpiFlash(SimChipFaults faults = {});
std::unique_ptr<MicrowireEepromChip> MakeDefaultMicrowireEeprom(SimChipFaults faults = {});
std::unique_ptr<I2cEepromChip> MakeDefaultI2cEeprom(SimChipFaults faults = {});

} // namespace qv::sim

namespace qv::sim {

// A seated chip's cells in buffer order: the main array, then (withExtraArea) the SPI
// flash's security area or the I2C EEPROM's identification page.
std::vector<uint8_t> ChipImage(BusChip& chip, bool withExtraArea);
// Writes `image` into the cells in the same order; cells past its end keep their value, or
// take `padding` when one is given.
void SetChipImage(BusChip& chip, const std::vector<uint8_t>& image, bool withExtraArea,
                  std::optional<uint8_t> padding = std::nullopt);

} // namespace qv::sim
