#include "devlib/config_sets.h"

#include <bit>

const ProtOptionSet* FindProtOptionSet(uint16_t id) { return FindStaticRecord(theProtOptionSets, id); }

const ConfigRegisterSet* FindConfigRegisterSet(uint16_t id) { return FindStaticRecord(theConfigRegisterSets, id); }

bool LinkProtOptionSet(ProtOptionSet* set)
{
    LinkStaticRecord(theProtOptionSets, set);
    return true;
}

bool LinkConfigRegisterSet(ConfigRegisterSet* set)
{
    LinkStaticRecord(theConfigRegisterSets, set);
    return true;
}

namespace {

int Fail(const char** why, const char* text)
{
    if (why)
        *why = text;
    return 0;
}

// Presence words against their groups: one non-zero word per group, a name for every
// present item.
int CheckPresence(const OptionGroup* groups, int groupCount, const CountedWordList* items, const char** why)
{
    if (!items)
        return groupCount == 0 ? 1 : Fail(why, "option groups without presence words");
    if (items->count < 0 || items->count > kConfigSlots)
        return Fail(why, "presence count outside 0..32");
    if (items->count != groupCount)
        return Fail(why, "presence words and option groups differ in number");
    if (groupCount > 0 && !groups)
        return Fail(why, "presence words without option groups");
    for (int g = 0; g < groupCount; ++g) {
        uint32_t word = items->words[g];
        if (word == 0)
            return Fail(why, "presence word 0");
        if (!groups[g].caption || !groups[g].itemNames)
            return Fail(why, "option group without caption or names");
        for (int b = 0; b < kConfigSlots; ++b)
            if ((word >> b & 1u) && !groups[g].itemNames[b])
                return Fail(why, "present item without a name");
    }
    return 1;
}

} // namespace

int ValidatePageLayout(const PageLayout& layout, int items, const char** why)
{
    if (layout.pageCount < 1 || layout.pageCount > 10)
        return Fail(why, "page count outside 1..10");
    if (layout.bounds[0] != 0)
        return Fail(why, "first page bound not 0");
    for (int k = 0; k < layout.pageCount; ++k)
        if (layout.bounds[k + 1] <= layout.bounds[k])
            return Fail(why, "page bounds not rising");
    if (layout.bounds[layout.pageCount] != items)
        return Fail(why, "last page bound is not the number of items");
    return 1;
}

int ValidateProtOptionSet(const ProtOptionSet& set, const char** why)
{
    if (set.id < 1 || set.id > 9999)
        return Fail(why, "protection-option id outside 1..9999");
    if (!set.optionItems)
        return Fail(why, "protection-option set without presence list");
    if (!CheckPresence(set.optionGroups, set.optionGroupCount, set.optionItems, why))
        return 0;
    if (set.optionGroupCount < 1)
        return Fail(why, "protection-option set without groups");
    if (set.pageLayout && !ValidatePageLayout(*set.pageLayout, set.optionGroupCount, why))
        return 0;
    return 1;
}

int ValidateConfigRegisterSet(const ConfigRegisterSet& set, const char** why)
{
    if (set.id < 10000)
        return Fail(why, "configuration-register id below 10000");
    if (!MaskUsesLowestBits(set.numberMask) || !MaskUsesLowestBits(set.choiceMask))
        return Fail(why, "mask does not use its lowest bits");
    int numbers = std::popcount(set.numberMask);
    int choices = std::popcount(set.choiceMask);
    if (numbers > kConfigSlots || choices > kConfigSlots || set.optionGroupCount > kConfigSlots)
        return Fail(why, "more than 32 entries of one kind");
    if (set.numericEntryCount != numbers || set.numberDefaultCount != numbers)
        return Fail(why, "numeric entries or defaults differ from numberMask");
    if (numbers > 0 && (!set.numericEntries || !set.numberDefaults))
        return Fail(why, "numberMask without entries");
    for (int i = 0; i < numbers; ++i) {
        const NumericEntry& e = set.numericEntries[i];
        if (!e.name || e.minimum > e.maximum)
            return Fail(why, "numeric entry without name or with minimum above maximum");
        uint64_t def = static_cast<uint64_t>(static_cast<int64_t>(set.numberDefaults[i]));
        if (def < e.minimum || def > e.maximum)
            return Fail(why, "numeric default outside its limits");
    }
    if (!CheckPresence(set.optionGroups, set.optionGroupCount, set.optionItems, why))
        return 0;
    if (set.optionDefaults) {
        if (!set.optionItems || set.optionDefaults->count < 0 || set.optionDefaults->count > set.optionItems->count)
            return Fail(why, "check defaults beyond the presence words");
        for (int g = 0; g < set.optionDefaults->count; ++g)
            if (set.optionDefaults->words[g] & ~set.optionItems->words[g])
                return Fail(why, "default check of an absent item");
    }
    if (set.choiceGroupCount != choices)
        return Fail(why, "choice groups differ from choiceMask");
    if (choices > 0 && !set.choiceGroups)
        return Fail(why, "choiceMask without groups");
    for (int r = 0; r < choices; ++r) {
        const OptionGroup& g = set.choiceGroups[r];
        if (!g.caption || !g.itemNames || g.itemCount < 1 || g.itemCount > kConfigSlots)
            return Fail(why, "choice group without caption, names or buttons");
        for (int i = 0; i < g.itemCount; ++i)
            if (!g.itemNames[i])
                return Fail(why, "radio button without a text");
    }
    if (set.choiceDefaults) {
        if (set.choiceDefaults->count < 0 || set.choiceDefaults->count > choices)
            return Fail(why, "choice defaults beyond the choice groups");
        for (int r = 0; r < set.choiceDefaults->count; ++r)
            if (set.choiceDefaults->values[r] >= set.choiceGroups[r].itemCount)
                return Fail(why, "choice default beyond its buttons");
    }
    int items = numbers + set.optionGroupCount + choices;
    if (set.pageLayout && !ValidatePageLayout(*set.pageLayout, items, why))
        return 0;
    return 1;
}
