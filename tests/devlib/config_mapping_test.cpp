// Mapping a family's configuration id to its compiled-in set.
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Puts a configuration id into the system state, lets the selector build the current state and
// descriptor from it, and checks both. The selector takes its input from theSystemState and leaves
// its results in globals, so each test clears the mapping when it ends. The last test needs none
// of this and checks the byte form of the state by itself.
class Mapping : public ::testing::Test {
protected:
    void TearDown() override { ClearMappedConfiguration(); }
    void Map(uint16_t id)
    {
        // Both fields must be set before the selector runs. 111 is flagged as an option set, while
        // 10238 is flagged as a register set.
        theSystemState.configSetId = id;
        theSystemState.configIsOptionSet = (id >= 1 && id <= 9999) ? 1 : 0;
        SelectMappedConfiguration();
    }
    qvtest::MessageRecorder rec;
};

TEST_F(Mapping, ProtectionSetGivesPresenceOnly)
{
    Map(111);
    ASSERT_NE(theConfigState, nullptr);
    ASSERT_NE(theConfigDescriptor, nullptr);
    EXPECT_EQ(theSystemState.configSetMapped, 1);
    EXPECT_EQ(theSystemState.mappedOptionSet->id, 111);
    ConfigState expect{};
    // The comparison below is by raw memory, so padding bytes have to be zero too.
    std::memset(&expect, 0, sizeof expect);
    expect.optionItems[0] = 0x3;
    EXPECT_EQ(std::memcmp(theConfigState, &expect, sizeof expect), 0);
    EXPECT_EQ(theConfigDescriptor->choiceGroups, nullptr);
    EXPECT_STREQ(theConfigDescriptor->optionGroups[0].itemNames[1], "SecSi Factory Pt");
}

TEST_F(Mapping, RegisterSetsCopyTheirDefaults)
{
    Map(10238);
    ASSERT_NE(theConfigState, nullptr);
    EXPECT_EQ(theConfigState->choiceMask, 0x3fu);
    const uint16_t choices[] = {1, 1, 1, 7, 7, 15};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(theConfigState->choices[r], choices[r]) << r;
    EXPECT_EQ(theConfigState->optionItems[0], 0x3fu);
    EXPECT_EQ(theConfigState->optionChecked[0], 0u);

    Map(10276); // replaces the earlier pair
    EXPECT_EQ(theConfigState->optionItems[0], 0x7fu);
    EXPECT_EQ(theConfigState->optionChecked[0], 0x20u);

    Map(10015);
    EXPECT_EQ(theConfigState->numberMask, 0xfu);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(theConfigState->numbers[i], 4095u);
    EXPECT_EQ(theConfigState->numbers[4], 0u);
    EXPECT_STREQ(theConfigDescriptor->numericEntries[3].name, "ID3");
    EXPECT_STREQ(theConfigDescriptor->choiceGroups[1].caption, "Code Protection");
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(Mapping, MissingSetsShowTheMessage)
{
    // The two ids lie on either side of the flag's boundary, so a miss is tested once as an option
    // set and once as a register set.
    for (uint16_t id : {uint16_t(9999), uint16_t(10000)}) {
        rec.Clear();
        Map(id);
        EXPECT_EQ(theConfigState, nullptr) << id;
        EXPECT_EQ(theConfigDescriptor, nullptr);
        EXPECT_EQ(theSystemState.configSetMapped, 0);
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, "The mapped set of configulation not found !");
    }
}

TEST(ConfigStateCodec, FieldOffsetsAndMasks)
{
    ConfigState s{};
    std::memset(&s, 0, sizeof s);
    s.choiceMask = 0x3;
    s.numberMask = 0x1;
    // The last slot proves the array's full length: 8 bytes of masks plus 31 * 4 puts its low byte
    // at 132. The checked words then start at 136, the numbers at 264 and the choices at 520, so
    // choices[31] is at 582.
    s.optionItems[31] = 0xA1B2C3D4;
    s.optionChecked[0] = 0x01020304;
    s.numbers[0] = 0x1122334455667788ull;
    s.choices[31] = 0xFFFF;
    uint8_t bytes[kConfigStateBytes];
    EncodeConfigState(s, bytes);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[8 + 124], 0xD4);
    EXPECT_EQ(bytes[136], 0x04);
    EXPECT_EQ(bytes[264], 0x88);
    EXPECT_EQ(bytes[271], 0x11);
    EXPECT_EQ(bytes[582], 0xFF);
    ConfigState back{};
    DecodeConfigState(bytes, back);
    EXPECT_EQ(std::memcmp(&s, &back, sizeof s), 0);
    EXPECT_EQ(ConfigStateMasksValid(s), 1);
    // 0x5 skips bit 1. A valid mask has its set bits packed from bit 0, as 0x1 and 0x3 do.
    s.numberMask = 0x5;
    EXPECT_EQ(ConfigStateMasksValid(s), 0);
}

} // namespace
