// RCODE opcode numbers, names and instruction sizes.
#pragma once
#include <cstdint>

constexpr int kRcodeFirstOp = 1;
constexpr int kRcodeLastOp = 73;

// Name of an RCODE opcode ("RCODE_If" ...); "RCODE_Unknown" outside 1..73.
const char* RcodeName(int op);

// Whole instruction size in words (opcode included) of the instruction at program[pc],
// or 0 when the opcode is unknown or its count operand lies at or past `end`.
int RcodeInstructionWords(const uint16_t* program, uint32_t pc, uint32_t end);
