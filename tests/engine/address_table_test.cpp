// The address-table walk over the compiled-in layouts: which segment a buffer range starts
// in, the device address and page each segment gives, and where the walk ends.
#include "engine/groups/address_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One stretch of a walk as the tests compare it. The defaulted comparison checks all five fields,
// so vectors of pieces can be compared directly.
struct Piece {
    int16_t segment;
    uint64_t device, buffer, bytes;
    uint32_t pageWords;
    bool operator==(const Piece&) const = default;
};

// Both ends of the range are inclusive. First() and Next() return the number of bytes in the
// current piece and 0 when the walk is over. The segment number is read from the table itself, so
// it must be taken before the next call moves on.
std::vector<Piece> Walk(AddressTable& t, uint64_t start, uint64_t end)
{
    std::vector<Piece> out;
    SegmentPlace p;
    for (uint64_t n = t.First(start, end, p); n != 0; n = t.Next(p))
        out.push_back({t.segment, p.deviceAddress, p.bufferAddress, n, p.pageWords});
    return out;
}

TEST(AddressTable, WalksTheGivenLayouts)
{
    const struct Case {
        const char* what;
        uint16_t layout;
        uint64_t start, end;
        std::vector<Piece> pieces;
    } cases[] = {
        {"layout 1: 512 bytes across 0x200000",
         1,
         0x1FFF00,
         0x2000FF,
         {{1, 0x1FFF00, 0x1FFF00, 0x100, 1}, {2, 0x1F0000, 0x200000, 0x100, 1}}},
        {"layout 1: the whole device", 1, 0, 0x20FFFF, {{1, 0, 0, 0x200000, 1}, {2, 0x1F0000, 0x200000, 0x10000, 1}}},
        {"layout 1: a start exactly at segment 2", 1, 0x200000, 0x20000F, {{2, 0x1F0000, 0x200000, 0x10, 1}}},
        {"layout 7: inside the second segment", 7, 0x180000, 0x180FFF, {{2, 0x180000, 0x180000, 0x1000, 1}}},
        {"layout 7: three segments",
         7,
         0xFFFFF,
         0x200000,
         {{1, 0xFFFFF, 0xFFFFF, 1, 1}, {2, 0x100000, 0x100000, 0x100000, 1}, {3, 0x200000, 0x200000, 1, 1}}},
        {"layout 14: the two small areas share device addresses",
         14,
         0x7FFFFF,
         0x800100,
         {{1, 0x7FFFFF, 0x7FFFFF, 1, 1}, {2, 0, 0x800000, 0x80, 1}, {3, 0x400, 0x800080, 0x80, 1}}},
        {"layout 53: pages by segment",
         53,
         0x1FFF00,
         0x20003F,
         {{1, 0x1FFF00, 0x1FFF00, 0x100, 256}, {2, 0, 0x200000, 0x40, 64}}},
        {"layout 53: inside the security area", 53, 0x200010, 0x20001F, {{2, 0x10, 0x200010, 0x10, 64}}},
        {"an end beyond the layout stops at its end", 53, 0x200020, 0x2FFFFF, {{2, 0x20, 0x200020, 0x20, 64}}},
        {"a start beyond the layout walks nothing", 53, 0x200040, 0x200050, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto t = AddressTable::Build(c.layout, 1, why);
        ASSERT_NE(t, nullptr) << why;
        EXPECT_EQ(Walk(*t, c.start, c.end), c.pieces);
    }
}

TEST(AddressTable, NextAfterTheLastByteLeavesTheSegment)
{
    std::string why;
    auto t = AddressTable::Build(1, 1, why);
    ASSERT_NE(t, nullptr);
    SegmentPlace p;
    // The range ends on the last byte of the layout: 0x20FFFF - 0x200000 + 1 = 0x10000 bytes in
    // one piece, so nothing is left for Next().
    EXPECT_EQ(t->First(0x200000, 0x20FFFF, p), 0x10000u);
    EXPECT_EQ(t->Next(p), 0u);
    EXPECT_EQ(t->segment, 2);
    EXPECT_EQ(t->Next(p), 0u); // past the last segment: still nothing
    EXPECT_EQ(t->segment, 2);
}

TEST(AddressTable, TwoByteWordsCountInBytes)
{
    // Range and device addresses count words, buffer addresses and lengths count bytes. The page
    // size is in words too: the 256 and 64 seen with one-byte words become 128 and 32.
    std::string why;
    auto t = AddressTable::Build(53, 2, why);
    ASSERT_NE(t, nullptr);
    // Words 0xFFF80.. are bytes 0x1FFF00..: the last 256 bytes of segment 1, then 64.
    EXPECT_EQ(Walk(*t, 0xFFF80, 0x10001F),
              (std::vector<Piece>{{1, 0xFFF80, 0x1FFF00, 0x100, 128}, {2, 0, 0x200000, 0x40, 32}}));
}

TEST(AddressTable, NumbersWithoutALayoutAreRefused)
{
    // A refusal is a null table together with a text in why, from 0 up to 0xFFFF, the largest
    // number the parameter can hold.
    for (uint16_t n : {0, 2, 231, 232, 0xFFFF}) {
        std::string why;
        EXPECT_EQ(AddressTable::Build(n, 1, why), nullptr) << n;
        EXPECT_NE(why.find("has no layout"), std::string::npos) << why;
    }
    // Every compiled-in layout agrees with itself.
    for (int n = 0; n < kAddressLayoutCount; ++n) {
        // A null entry marks a number without a layout, which Build refuses as tested above, so it
        // is skipped here.
        if (AddressStartTable[n] == nullptr)
            continue;
        std::string why;
        EXPECT_NE(AddressTable::Build(static_cast<uint16_t>(n), 1, why), nullptr) << n << " " << why;
    }
}

} // namespace
