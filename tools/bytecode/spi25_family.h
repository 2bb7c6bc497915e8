// The kernel functions of a generic 25-series SPI NOR flash, written with the byte-code
// builder, together with everything a device data file needs around them.
#pragma once
#include "tools/bytecode/family_common.h"

#include <cstdint>

namespace qv::bc {

// Logical pins of the part (chip pin n is logical pin n - 1).
constexpr Pin kSpiCs{0}, kSpiSo{1}, kSpiWp{2}, kSpiGnd{3}, kSpiSi{4}, kSpiSck{5}, kSpiHold{6}, kSpiVcc{7};

// The family variables every part of the family starts with.
constexpr uint16_t kSpi25Millivolts = kFamilyMillivolts;
constexpr int32_t kSpi25PageBytes = 256;
constexpr int32_t kSpi25ClockHz = 30'000'000; // SPI divisor 30 MHz / rate - 1 = 0
constexpr int32_t kSpi25PollLimit = kFamilyPollLimit;

// Builds the family. "_FUN_DEVINIT" sets the supply to "_VAR_VCC", the command bytes and
// the address width (sending B7, enter 4-byte mode, to parts above 16 MiB); "_FUN_ERASE"
// erases the 4 KiB sector at "_BUF_Address" (the sector loop runs it once per sector);
// the protection and configuration functions work on the BP bits of the status register.
// Status polling gives up after "_VAR_PollLimit" reads one "_VAR_tPoll" apart and then
// reports every module failed in "_BUF_DataIn". The names the memory group binds but the
// family has no work for (READ, BLKCHK, PROG, VERIFY, GETID, PREUNPROTECT, UNLOCK) are
// defined without a function. The names shared by every memory family come first, in
// the order of the sample library's placeholder family, so that their numbers agree.
BuiltFamily BuildSpi25Family();

// The 25-series parts with a 64-byte security area after their main array, on an address
// table: the functions run at the start of every segment (READ, BLKCHK, PROG, VERIFY, and
// ERASE per sector) pick the array's opcodes (03, 02, 20) or the area's (48, 42, 44) by
// "_BUF_BufAddress"; the configuration adds the area's one-time lock (LB1 of status
// register 2) as item bit 5.
BuiltFamily BuildSpi25SecureFamily();

} // namespace qv::bc
