// RCODE opcode names and instruction sizes, from the kernel's instruction table.
#pragma once
#include "devlib/kernel_opcodes.h"

#include <cstdint>

// Name of an RCODE opcode ("RCODE_If" ...); "RCODE_Unknown" outside 1..73.
const char* RcodeName(int op);

// Whole instruction size in words (opcode included) of the instruction at program[pc],
// or 0 when the opcode is unknown or its count operand lies at or past `end`.
int RcodeInstructionWords(const uint16_t* program, uint32_t pc, uint32_t end);
