// Splitting a configuration set over its pages, and writing a page back.
#include "ui/option_slices.h"

#include "tests/ui/sheets/sheet_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a set of configuration items is cut into pages and how an edited page returns to the
// full set. Items are counted through the numbers, then the option groups, then the choice groups,
// and a page takes those from start up to but not including end. SliceOptionPage renumbers them
// from 0 inside the slice and returns the slice's own state. WriteBackSlice uses that slice to put
// edited values back in their places.
TEST(OptionSlices, PagesTakeTheirItemsInSequence)
{
    // With 17 option groups and 1 choice group, a page from 16 to 18 holds option group 16 and
    // choice group 0. A kind with no item on the page has first and count 0.
    struct Case {
        const char* what;
        int16_t numbers, options, choices, start, end;
        int16_t numberFirst, numberCount, optionFirst, optionCount, choiceFirst, choiceCount;
    } cases[] = {
        {"8 numbers page", 8, 4, 3, 0, 8, 0, 8, 0, 0, 0, 0},
        {"4 option groups page", 8, 4, 3, 8, 12, 0, 0, 0, 4, 0, 0},
        {"3 choice groups page", 8, 4, 3, 12, 15, 0, 0, 0, 0, 0, 3},
        {"last option group and the choice", 0, 17, 1, 16, 18, 0, 0, 16, 1, 0, 1},
        {"first 16 option groups", 0, 17, 1, 0, 16, 0, 0, 0, 16, 0, 0},
        {"set 3 page 1", 0, 3, 0, 0, 2, 0, 0, 0, 2, 0, 0},
        {"set 3 page 2", 0, 3, 0, 2, 3, 0, 0, 2, 1, 0, 0},
        {"set 10238 page 1", 0, 1, 6, 0, 5, 0, 0, 0, 1, 0, 4},
        {"set 10238 page 2", 0, 1, 6, 5, 7, 0, 0, 0, 0, 4, 2},
        {"numbers into options into choices", 4, 1, 2, 0, 6, 0, 4, 0, 1, 0, 1},
        {"a page inside the numbers", 8, 0, 0, 2, 5, 2, 3, 0, 0, 0, 0},
        {"bounds beyond the items stay inside them", 0, 1, 6, 5, 9, 0, 0, 0, 0, 4, 2},
    };
    const ConfigDescriptor none{};
    const ConfigState state{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigPageSlice slice;
        SliceOptionPage(slice, none, state, c.numbers, c.options, c.choices, c.start, c.end);
        EXPECT_EQ(slice.numberFirst, c.numberFirst);
        EXPECT_EQ(slice.numberCount, c.numberCount);
        EXPECT_EQ(slice.optionFirst, c.optionFirst);
        EXPECT_EQ(slice.optionCount, c.optionCount);
        EXPECT_EQ(slice.choiceFirst, c.choiceFirst);
        EXPECT_EQ(slice.choiceCount, c.choiceCount);
    }
}

TEST(OptionSlices, SliceCopiesItsItemsAndWritesBackOnlyValues)
{
    ConfigDescriptor d{};
    ConfigState full = sheettest::MappedState(10091, d);
    const ConfigItemTotals totals = CountConfigItems(full);
    EXPECT_EQ(totals.numbers, 8);
    EXPECT_EQ(totals.options, 4);
    EXPECT_EQ(totals.choices, 3);
    full.numbers[6] = 0x12;
    full.optionChecked[2] = 0x41;
    full.choices[1] = 3;

    // Page 2 of three: the four option groups.
    ConfigPageSlice slice;
    ConfigState* page = SliceOptionPage(slice, d, full, totals.numbers, totals.options, totals.choices, 8, 12);
    // The pointer leads into the slice, so it is valid only as long as the slice is.
    ASSERT_EQ(page, &slice.state);
    EXPECT_EQ(slice.descriptor.numericEntries, nullptr);
    EXPECT_EQ(slice.descriptor.choiceGroups, nullptr);
    ASSERT_NE(slice.descriptor.optionGroups, nullptr);
    // The names are shared with the full descriptor, not copied, so that descriptor's names must
    // outlive the slice.
    EXPECT_EQ(slice.descriptor.optionGroups[3].itemNames, d.optionGroups[3].itemNames);
    EXPECT_EQ(page->numberMask, 0u);
    EXPECT_EQ(page->choiceMask, 0u);
    EXPECT_EQ(page->optionItems[0], 0xffu);
    EXPECT_EQ(page->optionItems[3], 0x1fu);
    EXPECT_EQ(page->optionChecked[2], 0x41u);

    // Page 1 and 3: numbers and choices with their low masks.
    ConfigPageSlice numbers, choices;
    EXPECT_EQ(SliceOptionPage(numbers, d, full, 8, 4, 3, 0, 8)->numberMask, 0xffu);
    EXPECT_EQ(numbers.state.numbers[6], 0x12u);
    EXPECT_EQ(std::strcmp(numbers.descriptor.numericEntries[7].name, "ID7"), 0);
    // Items 12 to 14 of the set become choices 0 to 2 of the page, hence the mask 0x7.
    EXPECT_EQ(SliceOptionPage(choices, d, full, 8, 4, 3, 12, 15)->choiceMask, 0x7u);
    EXPECT_EQ(choices.state.choices[1], 3);

    // Only the checked bits of page 2 go back, whatever else its state holds.
    ConfigState edited = slice.state;
    edited.optionChecked[0] = 0x81;
    edited.optionItems[0] = 0;
    edited.numbers[0] = 0x77;
    edited.choices[0] = 5;
    edited.numberMask = edited.choiceMask = 0xff;
    // Only the field that may change is changed here, so the byte comparison also catches a mask,
    // number or choice written back by mistake.
    ConfigState expected = full;
    expected.optionChecked[0] = 0x81;
    WriteBackSlice(slice, edited, full);
    EXPECT_EQ(std::memcmp(&full, &expected, sizeof full), 0);
}

} // namespace
