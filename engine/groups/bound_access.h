// Reading and writing the bound "_BUF_Address" and "_BUF_DataIn" variables, and the
// lower-case hexadecimal of addresses in reports.
#pragma once
#include "core/system_state.h"
#include "devlib/config_sets.h"
#include "devlib/le_bytes.h"
#include "engine/groups/mem_group.h"

#include <cstdio>
#include <string>

inline uint64_t BoundAddress() { return BoundKernel.address != nullptr ? GetLe64(BoundKernel.address->bytes) : 0; }

inline void SetBoundAddress(uint64_t address)
{
    if (BoundKernel.address != nullptr)
        PutLe64(BoundKernel.address->bytes, address);
}

// The first byte of "_BUF_DataIn": bit i set when module i succeeded.
inline uint8_t BoundResultByte() { return BoundKernel.dataIn != nullptr ? BoundKernel.dataIn->bytes[0] : 0; }

// Every module taking part succeeded: (result OR failMask) has all four low bits.
inline bool AllPassed(uint8_t result) { return ((result | theSystemState.failMask) & 0x0F) == 0x0F; }

// The presence words of the mapped configuration set, or null.
inline const CountedWordList* PresenceWords()
{
    const SystemState& ss = theSystemState;
    if (ss.configIsOptionSet)
        return ss.mappedOptionSet != nullptr ? ss.mappedOptionSet->optionItems : nullptr;
    return ss.mappedRegisterSet != nullptr ? ss.mappedRegisterSet->optionItems : nullptr;
}

// Lower-case hexadecimal without leading zeros.
inline std::string HexText(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Two upper-case digits per byte, the last byte first.
inline std::string BytesHexLastFirst(const uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = count - 1; i >= 0; --i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
