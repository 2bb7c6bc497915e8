// The items of a configuration set split over the pages of its PageLayout: numeric
// entries first, then option groups, then choice groups, in one sequence. A slice holds
// copies of one page's definitions and values; OK writes its values back.
#pragma once
#include "devlib/config_state.h"

#include <cstdint>

struct ConfigPageSlice {
    int16_t numberFirst = 0;
    int16_t numberCount = 0;
    int16_t optionFirst = 0;
    int16_t optionCount = 0;
    int16_t choiceFirst = 0;
    int16_t choiceCount = 0;
    NumericEntry numbers[kConfigSlots] = {};
    OptionGroup options[kConfigSlots] = {};
    OptionGroup choices[kConfigSlots] = {};
    ConfigDescriptor descriptor = {}; // over the copies; null where a count is 0
    ConfigState state = {};
};

struct ConfigItemTotals {
    int16_t numbers; // bits set in numberMask
    int16_t options; // non-zero optionItems words
    int16_t choices; // bits set in choiceMask
};
ConfigItemTotals CountConfigItems(const ConfigState& state);

// Fills `slice` with the items from `start` up to but not including `end` of the full
// descriptor and state, and returns its state. Counts are kept inside the totals and the
// 32 slots, whatever the bounds.
ConfigState* SliceOptionPage(ConfigPageSlice& slice, const ConfigDescriptor& descriptor, const ConfigState& state,
                             int16_t numberTotal, int16_t optionTotal, int16_t choiceTotal, int16_t start, int16_t end);

// Writes the page's values into the full state: numbers, checked bits and choices of the
// slice's items; presence words and masks stay.
void WriteBackSlice(const ConfigPageSlice& slice, const ConfigState& pageState, ConfigState& state);
