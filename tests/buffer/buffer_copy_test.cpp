// TBuffer::Copy against a copy through a separate area, with the cached sums checked.
#include "tests/buffer/buffer_fixture.h"

#include <algorithm>

namespace {

// The a >> 8 term shifts the pattern by one in each 256-byte page. Without it the bytes would
// repeat every 256 and a copy that is off by a whole page would go unnoticed: address 0 gives 1,
// address 256 gives 2.
uint8_t Pattern(uint64_t a) { return static_cast<uint8_t>(a * 7 + (a >> 8) + 1); }

// The range from..to includes both ends and may be given in either order.
struct CopyCase {
    const char* name;
    uint64_t from, to, destination;
};

// The buffer after the copy, as if the source had been read whole first.
std::vector<uint8_t> Expected(std::vector<uint8_t> bytes, const CopyCase& c)
{
    const uint64_t from = std::min(c.from, c.to), to = std::max(c.from, c.to);
    const uint64_t size = bytes.size();
    // These copies move nothing: the source or the destination starts past the end, or the two are
    // the same place.
    if (from >= size || c.destination >= size || c.destination == from)
        return bytes;
    // Cut where the source or the destination meets the end of the buffer. For the source reaching
    // past the end, from is size - 6, so 6 bytes are moved, not the 106 asked for.
    const uint64_t count = std::min({to - from + 1, size - from, size - c.destination});
    std::vector<uint8_t> source(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
    std::copy(source.begin(), source.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.destination));
    return bytes;
}

void RunCases(TBuffer& b, const std::vector<CopyCase>& cases)
{
    const uint32_t size = static_cast<uint32_t>(b.size);
    std::vector<uint8_t> start(size);
    for (uint64_t a = 0; a < size; ++a)
        start[a] = Pattern(a);
    for (const CopyCase& c : cases) {
        // Every case starts from the full pattern again, so the result of one copy does not reach
        // the next.
        ASSERT_EQ(b.Write(start.data(), 0, size), size);
        // Fills the cached sums before the copy. Without this call there would be no old sums to
        // go stale, and a copy that forgot to drop them would still pass.
        b.Checksum();
        BufferCopy copy{c.from, c.to, c.destination};
        EXPECT_EQ(b.Copy(copy), 1) << c.name;
        // Copy takes the request by reference and leaves its ends in ascending order.
        EXPECT_LE(copy.from, copy.to) << c.name;
        const std::vector<uint8_t> want = Expected(start, c);
        std::vector<uint8_t> got(size);
        ASSERT_EQ(b.Read(got.data(), 0, size), size);
        EXPECT_TRUE(got == want) << c.name;
        // The sums kept per block follow the copy.
        EXPECT_EQ(b.Checksum(), ByteSum(want.data(), want.size())) << c.name;
        // diffSum is brought up to date by Checksum, so it is read only after the call above.
        EXPECT_EQ(b.diffSum, XorDiffSum(want.data(), want.size(), 0)) << c.name;
    }
}

} // namespace

TEST_F(BufferDirTest, CopyMovesAsThroughASeparateArea)
{
    // Segments of 4 KiB: the ranges cross segment ends.
    TBuffer b(3 * kSeg + 100, "copy");
    // The last valid address, from which the cases near and past the end are built.
    const uint64_t end = b.size - 1;
    RunCases(b, {
                    {"down, overlapping", 0x100, 0x1FF, 0x80},
                    {"up, overlapping", 0x100, 0x1FF, 0x180},
                    {"up by one", 0, 0x2000, 1},
                    {"down by one", 1, 0x2001, 0},
                    {"disjoint", 0x10, 0x2F, 0x2000},
                    {"across a segment end", kSeg - 10, kSeg + 10, 2 * kSeg - 5},
                    {"from above to (ordered)", 0x1FF, 0x100, 0x180},
                    {"destination near the end", 0, 0x1FF, end - 0x0F},
                    {"source reaching past the end", end - 5, end + 100, 0},
                    {"destination equal to from", 0x100, 0x1FF, 0x100},
                    {"destination past the size", 0, 10, end + 1},
                });
}

TEST_F(BufferDirTest, CopyKeepsItsOrderAcrossChunks)
{
    // Ranges of several work chunks (4 MiB), overlapping by less than a chunk.
    TBuffer b(9 * 0x100000 + 333, "copybig", 0x100000);
    // Going up, the highest chunk has to move first: moving the lowest 4 MiB first would overwrite
    // source bytes from 4 MiB on before they were read. Going down, the order is the reverse.
    RunCases(b, {
                    {"up", 0, 6 * 0x100000, 0x100003},
                    {"down", 0x100003, 7 * 0x100000, 1},
                });
}

TEST_F(BufferDirTest, CopySetsTheFlagsAndReportsProgress)
{
    TBuffer b(9 * 0x100000, "copyflags", 0x100000);
    b.modified = 0;
    b.Checksum();
    // A copy onto itself succeeds but leaves both flags at 0, since no byte changes.
    BufferCopy same{5, 9, 5};
    EXPECT_EQ(b.Copy(same), 1);
    EXPECT_EQ(b.modified, 0);
    EXPECT_EQ(b.checksumDirty, 0);

    std::vector<uint64_t> seen;
    // 8 MiB and one byte, so several chunks are needed and the callback has a chance to stop the
    // copy midway.
    BufferCopy up{0, 8 * 0x100000, 0x10};
    EXPECT_EQ(b.Copy(up,
                     [&](uint64_t done) {
                         seen.push_back(done);
                         return seen.size() < 1;
                     }),
              0); // stopped after the first chunk
    EXPECT_EQ(seen, std::vector<uint64_t>{0x400000});
    // A stopped copy returns 0 but has already written its first chunk, so the buffer still counts
    // as modified and its sums as out of date.
    EXPECT_EQ(b.modified, 1);
    EXPECT_EQ(b.checksumDirty, 1);
}
