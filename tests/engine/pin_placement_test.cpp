#include "app/core/system_state.h"
#include "engine/pin_placement.h"
#include "engine_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

using enginetest::Tables;

namespace {

TPinCode Code(uint8_t socketPins, std::vector<PinGroup> groups = {}, std::vector<PinMapEntry> map = {})
{
    TPinCode c;
    c.socketPins = socketPins;
    c.groups = std::move(groups);
    c.map = std::move(map);
    return c;
}

TEST(PinPlacement, CentresTheDeviceAndMarksFreePositions)
{
    Tables k;
    PinRoleMaskPair m;
    EXPECT_EQ(SocketOffset(8), 1);
    EXPECT_EQ(SocketOffset(7), 1);
    EXPECT_EQ(SocketOffset(6), 2);
    EXPECT_EQ(SocketOffset(10), 0);
    ASSERT_EQ(PlaceDevicePins(Code(8, {}, {{0, 0, 0}, {3, 7, 0}}), k.t, m), 1);
    EXPECT_EQ(m.second[0], 0x201u);
    EXPECT_EQ(m.first[0], 0u);
    EXPECT_EQ(k.t.pinMap[0], 1);
    EXPECT_EQ(k.t.pinMap[3], 8);
    ASSERT_EQ(PlaceDevicePins(Code(6), k.t, m), 1);
    EXPECT_EQ(m.second[0], 0x303u);
    ASSERT_EQ(PlaceDevicePins(Code(10), k.t, m), 1);
    EXPECT_EQ(m.second[0], 0u);
}

TEST(PinPlacement, ListsFillTheirMasks)
{
    Tables k;
    PinRoleMaskPair m;
    m.first[2] = 0xFFFFFFFF; // cleared by placement
    ASSERT_EQ(PlaceDevicePins(Code(10, {{0, {3, 4}}, {1, {4}}, {2, {40}}, {3, {9}}}), k.t, m), 1);
    EXPECT_EQ(m.first[0], (1u << 3) | (1u << 4));
    EXPECT_EQ(m.first[2], 0u);
    EXPECT_EQ(m.second[0], 1u << 4);
    EXPECT_EQ(m.second[1], 1u << 8);
    EXPECT_EQ(k.t.pinLists[3].bytes[0], 1);
    EXPECT_EQ(k.t.pinLists[3].bytes[1], 9);
    ASSERT_EQ(PlaceDevicePins(Code(8, {{2, {}}}), k.t, m), 1);
    EXPECT_EQ(k.t.pinLists[2].bytes[0], 0);
}

TEST(PinPlacement, OutOfRangeCodesAreRefusedBeforeWriting)
{
    qvtest::MessageRecorder rec;
    Tables k;
    PinRoleMaskPair m;
    m.first[0] = 0x55;
    const TPinCode bad[] = {
        Code(11),                                           // more positions than the socket
        Code(12),
        Code(8, {{0, std::vector<uint8_t>(48, 1)}}),        // longer than a pin list
        Code(8, {{4, {1}}}),                                // list number
        Code(8, {{-1, {1}}}),
        Code(8, {}, {{4, 1, 0}}),                           // logical pin
        Code(8, {}, {{-2, 1, 0}}),
        Code(10, {{0, {96}}}),                              // beyond the masks
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        rec.Clear();
        EXPECT_EQ(PlaceDevicePins(bad[i], k.t, m), 0) << i;
        EXPECT_EQ(rec.lines.size(), 1u) << i;
    }
    EXPECT_EQ(m.first[0], 0x55u);
    EXPECT_EQ(k.t.pinMap, std::vector<uint8_t>(4, 0));
}

} // namespace
