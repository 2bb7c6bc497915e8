// Fill and SwapBytes in chunks: the progress callback between them, and a failure after
// some chunks were written.
#include "tests/buffer/buffer_fixture.h"

#include <filesystem>

TEST_F(BufferDirTest, LongOperationsStopWhereTheProgressSays)
{
    TBuffer b(9 * 0x100000, "longops", 0x100000);
    std::vector<uint64_t> seen;
    auto stopAtSecond = [&](uint64_t done) {
        seen.push_back(done);
        return seen.size() < 2;
    };
    BufferRange fill{0x10, b.size - 1, 0x33};
    EXPECT_EQ(b.Fill(fill, stopAtSecond), 0);
    EXPECT_EQ(seen, (std::vector<uint64_t>{0x400000, 0x800000}));
    EXPECT_EQ(ReadAll(b, 0x80000F, 2), (std::vector<uint8_t>{0x33, 0xFF})); // the third chunk not written

    seen.clear();
    BufferRange swap{0, b.size - 1, 4};
    EXPECT_EQ(b.SwapBytes(swap, stopAtSecond), 0);
    EXPECT_EQ(seen, (std::vector<uint64_t>{0x400000, 0x800000}));
}

TEST_F(BufferDirTest, ASwapThatFailsAfterWritingLeavesTheChecksumToRecompute)
{
    TBuffer b(9 * 0x100000, "swapfail", 0x100000);
    b.Checksum();
    ASSERT_EQ(b.checksumDirty, 0);
    // Segment 5 loses its contents behind the buffer's back: the second chunk cannot be read.
    std::filesystem::resize_file(dir + "swapfail.005", 0);
    BufferRange swap{0, b.size - 1, 2};
    EXPECT_EQ(b.SwapBytes(swap), 0);
    EXPECT_EQ(b.checksumDirty, 1); // the first chunk was written
    EXPECT_EQ(b.modified, 1);
}
