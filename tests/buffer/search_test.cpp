#include "tests/buffer/buffer_fixture.h"

#include <cstring>

namespace {

struct SearchCase {
    const char* name;
    std::vector<uint8_t> pattern;
    int forward;
    uint64_t start;
    int found;
    uint64_t position; // after a hit
    uint64_t match;
};

} // namespace

TEST_F(BufferDirTest, SearchTable)
{
    // Contents: 41 41 41 42 at 0, 11 22 at 20, 11 22 straddling the first segment end,
    // the rest 0xFF; the size ends before the segment padding.
    const uint64_t size = 2 * kSeg + 6;
    TBuffer b(size, "search");
    const uint8_t head[4] = {0x41, 0x41, 0x41, 0x42};
    b.Write(head, 0, 4);
    const uint8_t pair[2] = {0x11, 0x22};
    b.Write(pair, 20, 2);
    b.Write(pair, kSeg - 1, 2);

    const std::vector<SearchCase> cases = {
        {"overlap forward", {0x41, 0x41, 0x42}, 1, 0, 1, 4, 1},
        {"overlap backward", {0x41, 0x41, 0x42}, 0, 10, 1, 0, 1},
        {"pair forward", {0x11, 0x22}, 1, 0, 1, 22, 20},
        {"pair again", {0x11, 0x22}, 1, 22, 1, kSeg + 1, kSeg - 1},
        {"pair backward from hit", {0x11, 0x22}, 0, 21, 1, 19, 20},
        {"backward at 0", {0x41, 0x41}, 0, 1, 1, 0, 0},
        {"start past size", {0xFF}, 1, size, 0, 0, 0},
        {"padding not matched", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 2 * kSeg, 0, 0, 0},
        {"backward start past size", {0x11, 0x22}, 0, ~0ull, 1, kSeg - 2, kSeg - 1},
        {"empty pattern", {}, 1, 0, 0, 0, 0},
        {"absent", {0x41, 0x43}, 1, 0, 0, 0, 0},
    };
    for (const SearchCase& c : cases) {
        BufferSearch s;
        s.forward = c.forward;
        s.position = c.start;
        s.length = static_cast<int32_t>(c.pattern.size());
        if (!c.pattern.empty())
            std::memcpy(s.pattern, c.pattern.data(), c.pattern.size());
        EXPECT_EQ(b.Search(s), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(s.position, c.position) << c.name;
            EXPECT_EQ(s.match, c.match) << c.name;
        }
    }
}

TEST_F(BufferDirTest, SearchCarriesMatchAcrossWindows)
{
    // Windows are 4 MiB: a match across a window edge in a buffer of 128 MiB segments.
    const uint64_t edge = 0x400000;
    TBuffer b(edge + 0x100, "window", TBuffer::kSegmentSize);
    const uint8_t p[4] = {1, 2, 3, 4};
    b.Write(p, edge - 2, 4);
    BufferSearch s;
    s.length = 4;
    std::memcpy(s.pattern, p, 4);
    ASSERT_EQ(b.Search(s), 1);
    EXPECT_EQ(s.match, edge - 2);
    s.forward = 0;
    s.position = edge + 0x80;
    ASSERT_EQ(b.Search(s), 1);
    EXPECT_EQ(s.match, edge - 2);
}
