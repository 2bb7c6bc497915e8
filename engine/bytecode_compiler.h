// Translates a device family's byte-code rows into RCODE kernel functions. Structured
// blocks (IF, ELSE, WHILE, REPEAT, UNTIL, BREAK, CONTINUE) become conditional and
// unconditional jumps; logical pins and pin lists are resolved through the pin map and
// pin lists that pin placement has filled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KernelTables;

constexpr int kCompilerScratchWords = 16384;
constexpr int kDacCount = 4;

// DAC code of a socket position per DAC number; 0 = the pin has no such DAC.
extern const uint8_t DacPinTable[kDacCount][10];

// Translates one byte-code row into an RCODE program (word 0 = N). On a malformed row
// returns 0 with a short reason in `error` and `errorOffset` set to the byte at fault;
// a row with an unknown opcode also sets `unknownOpcode` (else -1).
struct CompileResult {
    int ok = 0;
    std::vector<uint16_t> program;
    std::string error;
    uint32_t errorOffset = 0;
    int unknownOpcode = -1;
};
CompileResult TranslateByteCode(const uint8_t* row, uint32_t length, const KernelTables& tables);

// Stores a row under its number in the kernel-function table: a data row (raw flag
// non-zero) as it is, a byte-code row compiled and validated. A row refused for any
// reason leaves the function absent after one message; returns 1 when stored.
int CompileKernelFunction(KernelTables& tables, int16_t number, const uint8_t* row, uint32_t length, int32_t rawFlag);
// The same on the current kernel tables.
int CompileKernelFunction(int16_t number, const uint8_t* row, uint32_t length, int32_t rawFlag);
