// The kernel functions of a generic 25-series SPI NOR flash, written with the byte-code
// builder, together with everything a device data file needs around them.
#pragma once
#include "tools/bytecode/bytecode_builder.h"

#include "devlib/wave_pin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvbc {

struct BuiltFunction {
    std::string name;     // "_FUN_..."
    int16_t number = 0;
    std::vector<uint8_t> row;
};

struct BuiltFamily {
    Declarations names;
    std::vector<BuiltFunction> functions;
    // Pin code of an 8-pin part in P02..P09.
    uint8_t pinCount = 8;
    uint8_t socketPins = 8;
    std::vector<PinGroup> pinGroups;
    std::vector<PinMapEntry> pinMap;
    // Kernel header counts.
    int16_t pinListCount = 3;
    int16_t pinMapSize = 8;
    // The leading buffer variables and family variables that every memory family shares.
    int sharedBuffers = 0;
    int sharedVariables = 0;
    std::string error; // empty when every row was built
};

// Logical pins of the part (chip pin n is logical pin n - 1).
constexpr Pin kSpiCs{0}, kSpiSo{1}, kSpiWp{2}, kSpiGnd{3}, kSpiSi{4}, kSpiSck{5}, kSpiHold{6}, kSpiVcc{7};

// The family variables every part of the family starts with.
constexpr uint16_t kSpi25Millivolts = 3300;
constexpr int32_t kSpi25PageBytes = 256;
constexpr int32_t kSpi25ClockHz = 30'000'000; // SPI divisor 30 MHz / rate - 1 = 0
constexpr int32_t kSpi25PollLimit = 3000;     // status reads 1 ms apart: 3 s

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

} // namespace qvbc
