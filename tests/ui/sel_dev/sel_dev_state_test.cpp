// The device selection state file: its bytes, the round trip and damaged files.
#include "ui/sel_dev_dialog_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The byte offsets in the layout test depend on these strings: "sim 24" is 6 characters, "SIM24" 5
// and the second entry 25.
SelDevState Sample()
{
    SelDevState s;
    s.typeFilter = 2;
    s.vendorIndex = 1;
    s.deviceIndex = 3;
    s.searchText = "sim 24";
    s.history = {"SIM24", "Sample EEPROM Co SIM24C02"};
    return s;
}

// The fixed part is a 30-byte signature, a 2-byte version and three 4-byte numbers at 32, 36 and
// 40. The text's length byte at 44 and its 6 characters push the array's class tag to offset 51,
// and its count to 69.
TEST(SelDevState, BytesFollowTheArchiveLayout)
{
    const std::vector<uint8_t> b = EncodeSelDevState(Sample());
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 30), "Select Device Dialog ID String");
    // Low byte first: 550 is 0x0226, so byte 30 is 0x26 and byte 31 is 0x02.
    EXPECT_EQ(b[30] | b[31] << 8, 550);
    EXPECT_EQ(b[32], 2);
    EXPECT_EQ(b[36], 1);
    EXPECT_EQ(b[40], 3);
    EXPECT_EQ(b[44], 6);
    EXPECT_EQ(std::string(b.begin() + 45, b.begin() + 51), "sim 24");
    // The new-class mark 0xFFFF, schema 0, then 12, the length of the class name that follows.
    const std::vector<uint8_t> classTag = {0xFF, 0xFF, 0, 0, 12, 0};
    EXPECT_TRUE(std::equal(classTag.begin(), classTag.end(), b.begin() + 51));
    EXPECT_EQ(std::string(b.begin() + 57, b.begin() + 69), "CStringArray");
    EXPECT_EQ(b[69] | b[70] << 8, 2);
    EXPECT_EQ(b[71], 5);
    // After the count each string takes one length byte plus its characters: 71 + (1 + 5) + (1 +
    // 25) = 103 bytes.
    EXPECT_EQ(b.size(), 71u + 1 + 5 + 1 + 25);
}

TEST(SelDevState, RoundTripKeepsEveryFieldAndLongStrings)
{
    // The lengths sit where the MFC string prefix changes size: up to 254 takes one byte, 255 to
    // 0xFFFD adds a 16-bit length, and from 0xFFFE on a 32-bit length follows.
    for (size_t length : {size_t(254), size_t(255), size_t(0xFFFD), size_t(0xFFFE), size_t(70000)}) {
        SelDevState s = Sample();
        s.searchText = std::string(length, 'x');
        s.history.push_back(std::string(length, 'y'));
        SelDevState back;
        ASSERT_EQ(DecodeSelDevState(EncodeSelDevState(s), back), 1) << length;
        EXPECT_EQ(back.typeFilter, 2);
        EXPECT_EQ(back.vendorIndex, 1);
        EXPECT_EQ(back.deviceIndex, 3);
        EXPECT_EQ(back.searchText, s.searchText);
        EXPECT_EQ(back.history, s.history);
    }
}

TEST(SelDevState, DamagedBytesAreRefusedAndLeaveTheStateAlone)
{
    const std::vector<uint8_t> good = EncodeSelDevState(Sample());
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t n = 0; n < good.size(); ++n) // every file that ends early
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    // Works on a fresh copy of the good bytes, so each damaged file has a single wrong byte and
    // its refusal can be traced to that field.
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        damaged.push_back(b);
    };
    changed(0, 's');   // signature
    changed(30, 0x27); // version 551
    changed(32, 3);    // type filter outside 0..2
    // Byte 35 is the highest byte of the type filter, so 0x80 there sets the sign bit.
    changed(35, 0x80); // negative type filter
    changed(51, 0x01); // not a new-class tag
    changed(53, 1);    // schema
    changed(57, 'D');  // class name
    changed(69, 0xFE); // history count beyond the bytes
    changed(71, 0xFF); // element length beyond the bytes
    {
        // Keeps everything before the history count and replaces the count with 0x7FFFFFFF, far
        // more entries than the file has bytes for.
        std::vector<uint8_t> b(good.begin(), good.begin() + 69);
        for (uint8_t x : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) // 0xFFFF then a huge count
            b.push_back(x);
        damaged.push_back(b);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SelDevState s;
        // A marker: decoding may not hand over fields it read before it met the damage.
        s.searchText = "kept";
        EXPECT_EQ(DecodeSelDevState(damaged[i], s), 0) << i;
        EXPECT_EQ(s.searchText, "kept") << i;
        EXPECT_TRUE(s.history.empty()) << i;
    }
}

TEST(SelDevState, MissingFileIsNotRead)
{
    SelDevState s;
    EXPECT_EQ(ReadSelDevState("/nonexistent/folder/SelDev.dat", s), 0);
    EXPECT_EQ(WriteSelDevState("/nonexistent/folder/SelDev.dat", s), 0);
}

} // namespace

#include "core/system_state.h"

namespace {

TEST(SelDevState, PathFollowsTheMode)
{
    // The system state is global, so the whole structure is kept and put back at the end for tests
    // that run later.
    SystemState saved = theSystemState;
    std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "/data/");
    theSystemState.demoMode = 1;
    EXPECT_EQ(SelDevStatePath(), "/data/SelDev.dat");
    theSystemState.demoMode = 0;
    // With the field full there is no terminating zero, so the path must take exactly the field's
    // size and not read on into the next member.
    std::memset(theSystemState.machineSerial, 'A', sizeof theSystemState.machineSerial); // no terminator
    EXPECT_EQ(SelDevStatePath(), "/data/" + std::string(sizeof theSystemState.machineSerial, 'A') + ".sdev");
    std::snprintf(theSystemState.machineSerial, sizeof theSystemState.machineSerial, "QV123456");
    EXPECT_EQ(SelDevStatePath(), "/data/QV123456.sdev");
    theSystemState = saved;
}

} // namespace
