#include "devlib/config_state.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/le_bytes.h"

#include <bit>
#include <cstring>

ConfigState* theConfigState = nullptr;
ConfigDescriptor* theConfigDescriptor = nullptr;

void DecodeConfigState(const uint8_t* b, ConfigState& s)
{
    s.choiceMask = GetLe32(b + 0);
    s.numberMask = GetLe32(b + 4);
    for (int i = 0; i < kConfigSlots; ++i) {
        s.optionItems[i] = GetLe32(b + 8 + 4 * i);
        s.optionChecked[i] = GetLe32(b + 136 + 4 * i);
        s.numbers[i] = GetLe64(b + 264 + 8 * i);
        s.choices[i] = GetLe16(b + 520 + 2 * i);
    }
}

void EncodeConfigState(const ConfigState& s, uint8_t* b)
{
    PutLe32(b + 0, s.choiceMask);
    PutLe32(b + 4, s.numberMask);
    for (int i = 0; i < kConfigSlots; ++i) {
        PutLe32(b + 8 + 4 * i, s.optionItems[i]);
        PutLe32(b + 136 + 4 * i, s.optionChecked[i]);
        PutLe64(b + 264 + 8 * i, s.numbers[i]);
        PutLe16(b + 520 + 2 * i, s.choices[i]);
    }
}

int ConfigStateMasksValid(const ConfigState& s)
{
    return MaskUsesLowestBits(s.choiceMask) && MaskUsesLowestBits(s.numberMask) ? 1 : 0;
}

void ReleaseConfigDescriptor()
{
    delete theConfigDescriptor;
    theConfigDescriptor = nullptr;
}

void ReleaseConfigState()
{
    delete theConfigState;
    theConfigState = nullptr;
}

void ClearMappedConfiguration()
{
    ReleaseConfigDescriptor();
    ReleaseConfigState();
    theSystemState.configSetMapped = 0;
}

namespace {

// Copies a counted list into slots 0 onward; a count of 0 or less copies nothing and a
// count above the slots is held to them.
template <typename Dst, typename Src>
void CopyCounted(Dst* dst, const Src* src, int16_t count)
{
    int n = count > kConfigSlots ? kConfigSlots : count;
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

} // namespace

void SelectMappedConfiguration()
{
    ReleaseConfigDescriptor();
    ReleaseConfigState();
    SystemState& ss = theSystemState;
    const ProtOptionSet* prot = nullptr;
    const ConfigRegisterSet* reg = nullptr;
    if (ss.configIsOptionSet == 1)
        prot = FindProtOptionSet(ss.configSetId);
    else
        reg = FindConfigRegisterSet(ss.configSetId);
    if (!prot && !reg) {
        ss.configSetMapped = 0;
        ShowError("The mapped set of configulation not found !");
        return;
    }
    ss.configSetMapped = 1;
    auto* state = new ConfigState();
    std::memset(state, 0, sizeof *state);
    auto* desc = new ConfigDescriptor{nullptr, nullptr, nullptr};
    if (prot) {
        ss.mappedOptionSet = prot;
        desc->optionGroups = prot->optionGroups;
        if (prot->optionItems)
            CopyCounted(state->optionItems, prot->optionItems->words, prot->optionItems->count);
    } else {
        ss.mappedRegisterSet = reg;
        desc->optionGroups = reg->optionGroups;
        desc->choiceGroups = reg->choiceGroups;
        desc->numericEntries = reg->numericEntries;
        if (reg->optionItems)
            CopyCounted(state->optionItems, reg->optionItems->words, reg->optionItems->count);
        if (reg->optionDefaults)
            CopyCounted(state->optionChecked, reg->optionDefaults->words, reg->optionDefaults->count);
        if (reg->choiceDefaults)
            CopyCounted(state->choices, reg->choiceDefaults->values, reg->choiceDefaults->count);
        state->choiceMask = reg->choiceMask;
        state->numberMask = reg->numberMask;
        int numbers = std::popcount(reg->numberMask);
        if (numbers > reg->numberDefaultCount)
            numbers = reg->numberDefaultCount;
        for (int i = 0; i < numbers && i < kConfigSlots; ++i)
            state->numbers[i] = static_cast<uint64_t>(static_cast<int64_t>(reg->numberDefaults[i]));
    }
    theConfigDescriptor = desc;
    theConfigState = state;
}
