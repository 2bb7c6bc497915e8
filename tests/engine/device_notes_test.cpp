/*
 * Checks the note table through DeviceNoteText: chosen texts word for word, an empty string for an
 * index outside the table, and groups of indexes that share one text.
 */
#include "engine/device_notes.h"

#include <gtest/gtest.h>

#include <string>

TEST(DeviceNotes, TableHoldsTheFixedTexts)
{
    EXPECT_STREQ(DeviceNoteText(0), "");
    EXPECT_STREQ(DeviceNoteText(12), "");
    EXPECT_STREQ(DeviceNoteText(1), "Please wait 58sec more after the programming progress reach to 100% !");
    EXPECT_STREQ(DeviceNoteText(53), "Attention: Chip size over 4Gbit! This seletion support 4Gbit only.\n"
                                     "For whole Chip support, please contact Veltronix Dedozuvod Corp. Thanks!\n");
    EXPECT_STREQ(DeviceNoteText(193),
                 "The flash memory is located on buffer 000000h~fffffh.\nThe Security Register #1 is located on "
                 "buffer 100000h~1001ffh.\nThe Security Register #2 is located on buffer 100200h~1003ffh.\nThe "
                 "Security Register #3 is located on buffer 100400h~1005ffh.\n");
    EXPECT_STREQ(DeviceNoteText(194), "");
    EXPECT_STREQ(DeviceNoteText(-1), "");
}

TEST(DeviceNotes, RepeatedTextsAreEqual)
{
    // A third value of -1 marks a plain pair.
    const int same[][3] = {{37, 45, -1},  {57, 63, 131}, {59, 65, -1},  {73, 103, -1},
                           {85, 151, -1}, {87, 169, -1}, {88, 154, -1}, {123, 140, -1}};
    for (const auto& s : same) {
        // Wrapping one side in std::string compares the characters; two bare pointers would
        // compare addresses.
        EXPECT_EQ(std::string(DeviceNoteText(s[0])), DeviceNoteText(s[1])) << s[0];
        if (s[2] >= 0) {
            EXPECT_EQ(std::string(DeviceNoteText(s[0])), DeviceNoteText(s[2]));
        }
    }
    int empty = 0;
    for (int i = 0; i < kDeviceNoteCount; ++i)
        empty += DeviceNoteText(i)[0] == 0;
    // Indexes 0 and 12 are the two empty entries, so another text lost from the table raises the
    // count.
    EXPECT_EQ(empty, 2);
}
