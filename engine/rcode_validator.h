// One check of a compiled RCODE program before it is stored, so that the interpreter can
// step through it without re-checking its shape: every instruction lies inside the
// program, every jump lands on an instruction or on the end, and immediate operands are
// within the tables they index. An unknown opcode is left for the run to report: it ends
// the instructions, and nothing after it may be jumped to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct KernelTables;

// 1 when the program (word 0 = N, then N words; `words` = N + 1) is sound; otherwise 0
// and a short reason in `why`.
int ValidateRcode(const uint16_t* program, size_t words, const KernelTables& tables, std::string& why);
