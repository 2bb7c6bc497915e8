// The device family data files by kernel kind: the loader opens them, the sample library
// writer names them.
#pragma once
#include <cstdint>

struct FamilyFileRow {
    int32_t kernelKind;
    const char* baseName; // seven characters; the file is baseName + ".rez"
};
constexpr int kFamilyFileRows = 24;
// The 24 rows in search order, then the default row {32000, "Dummy__"}.
extern const FamilyFileRow FamilyFileTable[kFamilyFileRows + 1];

// The row of a kernel kind (the kind taken as signed 16 bits), else the default row.
const FamilyFileRow& FindFamilyFile(uint16_t kernelKind);
