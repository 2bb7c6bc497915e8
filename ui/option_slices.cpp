#include "ui/option_slices.h"

#include <algorithm>
#include <bit>

namespace {

// LowBits(3) is 7. A count of 32 is handled apart because shifting a 32-bit value by 32 is
// undefined.
uint32_t LowBits(int count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u; }

// A first index and a count, both inside 0..total and the slots.
void Clamp(int16_t& first, int16_t& count, int total)
{
    // The count is limited after the first index, so their sum stays within the limit. With a
    // limit of 32, first 30 and count 5 become 30 and 2; a negative count becomes 0.
    const int limit = std::min(total, kConfigSlots);
    first = static_cast<int16_t>(std::clamp<int>(first, 0, limit));
    count = static_cast<int16_t>(std::clamp<int>(count, 0, limit - first));
}

template <class T>
const T* CopyItems(T* to, const T* from, int first, int count)
{
    // A null result makes the page skip that kind of item.
    if (from == nullptr || count == 0)
        return nullptr;
    std::copy(from + first, from + first + count, to);
    return to;
}

} // namespace

ConfigItemTotals CountConfigItems(const ConfigState& state)
{
    int16_t options = 0;
    for (uint32_t word : state.optionItems)
        options = static_cast<int16_t>(options + (word != 0));
    return {static_cast<int16_t>(std::popcount(state.numberMask)), options,
            static_cast<int16_t>(std::popcount(state.choiceMask))};
}

ConfigState* SliceOptionPage(ConfigPageSlice& slice, const ConfigDescriptor& descriptor, const ConfigState& state,
                             int16_t numberTotal, int16_t optionTotal, int16_t choiceTotal, int16_t start, int16_t end)
{
    slice = ConfigPageSlice{};
    const int s = start, e = end;
    if (s < numberTotal) {
        slice.numberFirst = start;
        slice.numberCount = static_cast<int16_t>(std::min<int>(e, numberTotal) - s);
    }
    const int optionsEnd = numberTotal + optionTotal;
    const int optionCount = std::min(e, optionsEnd) - std::max<int>(s, numberTotal);
    if (optionCount > 0) {
        slice.optionFirst = static_cast<int16_t>(std::max<int>(s, numberTotal) - numberTotal);
        slice.optionCount = static_cast<int16_t>(optionCount);
    }
    if (choiceTotal != 0) {
        if (s >= optionsEnd)
            slice.choiceFirst = static_cast<int16_t>(s - optionsEnd);
        slice.choiceCount = static_cast<int16_t>((e - s) - slice.numberCount - slice.optionCount);
    }
    Clamp(slice.numberFirst, slice.numberCount, numberTotal);
    Clamp(slice.optionFirst, slice.optionCount, optionTotal);
    Clamp(slice.choiceFirst, slice.choiceCount, choiceTotal);

    slice.descriptor.numericEntries =
        CopyItems(slice.numbers, descriptor.numericEntries, slice.numberFirst, slice.numberCount);
    slice.descriptor.optionGroups =
        CopyItems(slice.options, descriptor.optionGroups, slice.optionFirst, slice.optionCount);
    slice.descriptor.choiceGroups =
        CopyItems(slice.choices, descriptor.choiceGroups, slice.choiceFirst, slice.choiceCount);

    ConfigState& page = slice.state;
    for (int i = 0; i < slice.numberCount; ++i)
        page.numbers[i] = state.numbers[slice.numberFirst + i];
    page.numberMask = LowBits(slice.numberCount);
    for (int i = 0; i < slice.optionCount; ++i) {
        page.optionItems[i] = state.optionItems[slice.optionFirst + i];
        page.optionChecked[i] = state.optionChecked[slice.optionFirst + i];
    }
    for (int i = 0; i < slice.choiceCount; ++i)
        page.choices[i] = state.choices[slice.choiceFirst + i];
    page.choiceMask = LowBits(slice.choiceCount);
    return &page;
}

void WriteBackSlice(const ConfigPageSlice& slice, const ConfigState& pageState, ConfigState& state)
{
    // Page slot i belongs to full slot numberFirst + i, the reverse of the copy made when slicing.
    for (int i = 0; i < slice.numberCount; ++i)
        state.numbers[slice.numberFirst + i] = pageState.numbers[i];
    for (int i = 0; i < slice.optionCount; ++i)
        state.optionChecked[slice.optionFirst + i] = pageState.optionChecked[i];
    for (int i = 0; i < slice.choiceCount; ++i)
        state.choices[slice.choiceFirst + i] = pageState.choices[i];
}
