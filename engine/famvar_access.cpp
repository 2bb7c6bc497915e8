#include "engine/famvar_access.h"

#include "devlib/fam_code.h"

int32_t FamVarRaw(const TFamVar& var) { return var.raw; }

int32_t FamVarValue(TFamVar& var)
{
    TFamVar::ComputeValue(var);
    return var.value;
}

int16_t FamVarRangeMode(const TFamVar& var) { return var.rangeMode; }
