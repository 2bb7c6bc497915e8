// Seam for the real device algorithms. The byte-code builder (tools/bytecode) implements
// FillFamilyAlgorithms in tools/bytecode/family_algorithms.cpp; once that file exists the sample library then takes its rows, kernel
// functions and defined names instead of the placeholder rows.
#pragma once
#include <cstdint>

class FamilyFileWriter;
class TFamCode;

// Adds the family's "W" rows and defined names to the writer and the wave references to
// every family code given. Returns 1 when it supplied the family, 0 to keep the
// placeholders.
int FillFamilyAlgorithms(FamilyFileWriter& writer, int16_t kernelKind, TFamCode* const* codes, int codeCount);
