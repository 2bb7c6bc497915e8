// The kernel functions of the sample 93-series (Microwire) and 24-series (I2C) EEPROM
// families. The kernel cannot move data on these buses: the group's workers do. The
// functions power the part, set the opcodes and codes of each operation, and report.
#pragma once
#include "tools/bytecode/family_common.h"

namespace qv::bc {

// Logical pins (chip pin n is logical pin n - 1); ground on pin 4 and the supply on pin 8
// as every sample part has them.
constexpr Pin kMwCs{0}, kMwSk{1}, kMwDi{2}, kMwDo{4}, kMwOrg{5};
constexpr Pin kI2cA0{0}, kI2cA1{1}, kI2cA2{2}, kI2cSda{4}, kI2cScl{5}, kI2cWp{6};

// 93-series: "_FUN_DEVINIT" sets the read (0xC0) or write (0xA0) opcode by "_BUF_Mode",
// the write enable (0x98) and disable (0x80) codes and one command byte beyond the first.
// No erase: the family offers none.
BuiltFamily BuildMicrowireFamily();

// 24-series: "_FUN_DEVINIT" sets the control byte, 0xA1 for reads and 0xA0 for writes,
// and one address byte, or two for parts above 2 KiB.
BuiltFamily BuildI2cFamily();

// 24-series parts with a 32-byte identification page after the array, on an address
// table: the functions run at the start of every segment choose control 1010 or 1011 by
// "_BUF_BufAddress".
BuiltFamily BuildI2cIdPageFamily();

} // namespace qv::bc
