// Built when the byte-code builder is not: the sample families keep placeholder rows.
#include "tools/family_algorithms.h"

int FillFamilyAlgorithms(FamilyFileWriter&, int16_t, TFamCode* const*, int) { return 0; }
