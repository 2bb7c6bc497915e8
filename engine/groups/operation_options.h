// The check items of the operation options page, each as its word of the options'
// optionChecked and its bit there, and the sector-operation flags of words 3 to 6.
#pragma once
#include "devlib/config_state.h"

#include <cstdint>

enum OptionWordIndex {
    OPT_GeneralWord = 0,         // "General Option"
    OPT_ProgramWord = 1,         // "Program Option"
    OPT_EraseWord = 2,           // "Erase Option"
    OPT_FirstSectorFlagWord = 3, // words 3..6: the four flags of each sector operation
};

struct OptionItem {
    int word;
    int bit;
};

constexpr OptionItem OPT_InsertionTest{OPT_GeneralWord, 0};        // "Insertion Test"
constexpr OptionItem OPT_IdCheck{OPT_GeneralWord, 1};              // "Device ID Check"
constexpr OptionItem OPT_ProgAutoErase{OPT_ProgramWord, 0};        // "Auto Erase/OvrWr."
constexpr OptionItem OPT_ProgBlankCheck{OPT_ProgramWord, 1};       // "Blank Check"
constexpr OptionItem OPT_ProgProgram{OPT_ProgramWord, 2};          // "Program"
constexpr OptionItem OPT_ProgVerify{OPT_ProgramWord, 3};           // "Verify Pass"
constexpr OptionItem OPT_ProgProtect{OPT_ProgramWord, 4};          // "MemProt/ProgConf."
constexpr OptionItem OPT_ProgEraseAfter{OPT_ProgramWord, 5};       // "Erase after Program"
constexpr OptionItem OPT_ProgExtraLoop{OPT_ProgramWord, 6};        // "Extra Loop", not read
constexpr OptionItem OPT_ProgBlankCheckConfig{OPT_ProgramWord, 7}; // "BlkChk Config."
constexpr OptionItem OPT_ProgVerifyConfig{OPT_ProgramWord, 8};     // "Verify Config."
constexpr OptionItem OPT_EraseIdCheck{OPT_EraseWord, 0};           // "Device ID Check"
constexpr OptionItem OPT_EraseUnprotect{OPT_EraseWord, 1};         // "UnProtect"
constexpr OptionItem OPT_EraseBlankCheck{OPT_EraseWord, 2};        // "Blank Check"
constexpr OptionItem OPT_EraseNoDisp{OPT_EraseWord, 3};            // "No Disp", not read

// The flag bit of each sector operation in words 3..6.
enum SectorOperationFlag {
    SECT_Erase = 1,
    SECT_Protect = 2,
    SECT_PreUnprotect = 3,
    SECT_Unprotect = 4,
    SECT_Unlock = 5,
};

// 1 when the item is checked in the options.
inline int OptionChecked(const ConfigState& options, OptionItem item)
{
    return (options.optionChecked[item.word] >> item.bit) & 1;
}
