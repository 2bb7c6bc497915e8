/*
 * Checks how a device's pins are centred in a ten-position socket and how the kernel tables are
 * created, cleared and read. The placement tests build a pin code, hand it to PlaceDevicePins and
 * compare the masks, pin map and pin lists it wrote. Tables and masks are reused between calls, so
 * later checks also show what a new placement replaces and what a refused one leaves alone.
 */
#include "core/system_state.h"
#include "engine/pin_placement.h"
#include "engine_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // The spare positions are halved with integer division: 7 pins leave 3, and 3 / 2 = 1, so the
    // odd one ends up behind the device.
    EXPECT_EQ(SocketOffset(7), 1);
    EXPECT_EQ(SocketOffset(6), 2);
    EXPECT_EQ(SocketOffset(10), 0);
    ASSERT_EQ(PlaceDevicePins(Code(8, {}, {{0, 0, 0}, {3, 7, 0}}), k.t, m), 1);
    // Eight pins at offset 1 take positions 1 to 8, which leaves bits 0 and 9 free: 0x001 + 0x200
    // = 0x201.
    EXPECT_EQ(m.second[0], 0x201u);
    EXPECT_EQ(m.first[0], 0u);
    EXPECT_EQ(k.t.pinMap[0], 1);
    // The map holds the device pin plus the offset: 7 + 1 = 8.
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
    // Pin 40 falls into the second 32-bit word, at bit 40 - 32 = 8.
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
    // clang-format off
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
    // clang-format on
    for (size_t i = 0; i < std::size(bad); ++i) {
        rec.Clear();
        EXPECT_EQ(PlaceDevicePins(bad[i], k.t, m), 0) << i;
        EXPECT_EQ(rec.lines.size(), 1u) << i;
    }
    // The seeded mask and the zeroed pin map survive every refusal, so a caller that gets 0 still
    // has its previous placement.
    EXPECT_EQ(m.first[0], 0x55u);
    EXPECT_EQ(k.t.pinMap, std::vector<uint8_t>(4, 0));
}

TEST(KernelTables, BufferVariablesStartZeroAndClearByTheirFlags)
{
    TKernel kernel;
    kernel.header.bufferVariableCount = 3;
    kernel.header.pinListCount = 2;
    kernel.CreateTables();
    KernelTables& t = kernel.tables;
    ASSERT_EQ(BufVarCount(t), 3);
    EXPECT_EQ(t.clearFlags, std::vector<uint8_t>(3, 1));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(std::vector<uint8_t>(t.bufferVariables[n].bytes, t.bufferVariables[n].bytes + 32),
                  std::vector<uint8_t>(32, 0));
        // A nonzero fill makes the clearing visible. All three flags are 1 after CreateTables, so
        // each variable must come back as zeros.
        std::fill(t.bufferVariables[n].bytes, t.bufferVariables[n].bytes + 32, 0xA5);
    }
    ClearBufferVariables(t);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(std::vector<uint8_t>(t.bufferVariables[n].bytes, t.bufferVariables[n].bytes + 32),
                  std::vector<uint8_t>(32, 0));
    // Checked access stays inside the tables.
    EXPECT_EQ(KernelVar(t, 3), nullptr);
    EXPECT_EQ(KernelVar(t, -1), nullptr);
    EXPECT_EQ(KernelPinList(t, 2), nullptr);
    // The header asked for neither family variables nor functions, so index 0 is already out of
    // range.
    EXPECT_EQ(KernelFamVar(t, 0), nullptr);
    EXPECT_EQ(KernelFunctionAt(t, 0), nullptr);
    EXPECT_EQ(EnterFamilyVariable(t, 0, nullptr), 0);
    // A pin list never claims more pins than it can hold.
    t.pinLists[0].bytes[0] = 200;
    EXPECT_EQ(PinListPinCount(t.pinLists[0]), kMaxPinListPins);
}

} // namespace
