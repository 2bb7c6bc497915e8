// The few family-variable fields the compiler and the interpreter read.
#pragma once
#include <cstdint>

class TFamVar;

int32_t FamVarRaw(const TFamVar& var);
// The computed value, recomputed first so that an edited raw value takes effect.
int32_t FamVarValue(TFamVar& var);
int16_t FamVarRangeMode(const TFamVar& var);
