/*
 * Maps a kernel kind to the base name of its data file by searching a fixed table, whose extra
 * last row answers for kinds that are not listed.
 */
#include "devlib/family_files.h"

const FamilyFileRow FamilyFileTable[kFamilyFileRows + 1] = {
    {0, "GAA____"},     {10, "GAAA___"},    {100, "GAB____"},   {110, "GABA___"},   {200, "GAC____"},
    {210, "GACA___"},   {300, "GAD____"},   {310, "GADA___"},   {400, "GAE____"},   {410, "GAEA___"},
    {1300, "GAN____"},  {1310, "GANA___"},  {1400, "GAO____"},  {1410, "GAOA___"},  {1600, "GAQ____"},
    {1610, "GAQA___"},  {2600, "GBA____"},  {2610, "GBAA___"},  {2700, "GBB____"},  {2810, "GBCA___"},
    {19000, "GTA____"}, {19010, "GTAA___"}, {19100, "GTB____"}, {19110, "GTBA___"}, {32000, "Dummy__"},
};

const FamilyFileRow& FindFamilyFile(uint16_t kernelKind)
{
    // Kinds from 0x8000 up turn negative, match no row and get the default.
    const int32_t kind = static_cast<int16_t>(kernelKind);
    for (int i = 0; i < kFamilyFileRows; ++i)
        if (FamilyFileTable[i].kernelKind == kind)
            return FamilyFileTable[i];
    return FamilyFileTable[kFamilyFileRows];
}
