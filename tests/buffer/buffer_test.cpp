/*
 * Tests a byte buffer kept in numbered segment files, from creation and resizing to reading,
 * writing, filling, swapping, renaming and summing. The usual method is to make the same edits on
 * a plain vector, the mirror, and compare contents and sums with it; PlainSum and PlainDiff
 * compute those sums the slow way. Files outlive the buffer object and a name can be open only
 * once, so several tests close a buffer in an inner scope before opening its name again. Lengths
 * are checked on disk as well, because files grow in whole blocks and are not shortened with the
 * buffer.
 */
#include "tests/buffer/buffer_fixture.h"
#include "tests/support/file_size_limit.h"

#include <algorithm>
#include <random>

namespace {

// Both ends are included, and b must lie inside the vector. The sum is kept in 32 bits and wraps
// like any unsigned value.
uint32_t PlainSum(const std::vector<uint8_t>& v, uint64_t a, uint64_t b)
{
    uint32_t s = 0;
    for (uint64_t i = a; i <= b; ++i)
        s += v[i];
    return s;
}

// Adds up each byte XORed with the one before it, starting from 0. The bytes FF FF 00 give FF + 00
// + FF = 1FE, and an empty vector gives 0.
uint32_t PlainDiff(const std::vector<uint8_t>& v)
{
    uint32_t s = 0;
    uint8_t prev = 0;
    for (uint8_t c : v) {
        s += static_cast<uint8_t>(c ^ prev);
        prev = c;
    }
    return s;
}

} // namespace

TEST_F(BufferDirTest, NewBufferCreatesFilledSegmentFiles)
{
    {
        // One byte short of a segment still gets a full segment file, filled with FF.
        TBuffer b(kSeg - 1, "mainbuf");
        ASSERT_TRUE(b.IsOpen());
        EXPECT_EQ(b.segmentCount, 1u);
        EXPECT_EQ(std::string(b.path), dir + "mainbuf");
        std::vector<uint8_t> file = FileBytes(dir + "mainbuf.000");
        EXPECT_EQ(file.size(), kSeg);
        EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](uint8_t c) { return c == 0xFF; }));
        EXPECT_FALSE(std::filesystem::exists(dir + "mainbuf.001"));
    }
    // A size that ends exactly on a segment boundary counts one more segment: size / segment + 1
    // gives 2 here.
    TBuffer exact(kSeg, "exact");
    EXPECT_EQ(exact.segmentCount, 2u);
    EXPECT_TRUE(std::filesystem::exists(dir + "exact.001"));
}

TEST_F(BufferDirTest, ContentsPersistAndShortFilesAreLengthenedWithOnes)
{
    // The file is there before the buffer, so opening has to keep its three bytes and fill only
    // what follows.
    WriteFile(dir + "keep.000", {1, 2, 3});
    {
        TBuffer b(100, "keep");
        EXPECT_EQ(ReadAll(b, 0, 5), (std::vector<uint8_t>{1, 2, 3, 0xFF, 0xFF}));
        uint8_t data[2] = {9, 8};
        EXPECT_EQ(b.Write(data, 50, 2), 2u);
    }
    // The first buffer has gone out of scope, which frees the name and leaves its bytes in the
    // file for this one.
    TBuffer again(100, "keep");
    EXPECT_EQ(ReadAll(again, 50, 2), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(FileBytes(dir + "keep.000").size(), kSeg);
}

TEST_F(BufferDirTest, ReadAndWriteAreCutAtSize)
{
    TBuffer b(64, "cut");
    uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    b.modified = 0;
    b.checksumDirty = 0;
    // A start beyond the size is refused outright and leaves both flags alone.
    EXPECT_EQ(b.Write(data, 65, 10), 0u);
    EXPECT_EQ(b.modified, 0);
    EXPECT_EQ(b.checksumDirty, 0);
    // A start exactly at the size also writes nothing, yet it sets both flags. This has to follow
    // the checks above, which need them still at 0.
    EXPECT_EQ(b.Write(data, 64, 10), 0u);
    EXPECT_EQ(b.modified, 1);
    EXPECT_EQ(b.checksumDirty, 1);
    // Addresses 60 to 63 are left, so 4 of the 10 bytes are written and the count says so.
    EXPECT_EQ(b.Write(data, 60, 10), 4u);
    EXPECT_EQ(ReadAll(b, 60, 10), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ReadAll(b, 64, 1).size(), 0u);
}

TEST_F(BufferDirTest, WriteAcrossSegmentsLandsInBothFiles)
{
    TBuffer b(3 * kSeg, "cross");
    std::vector<uint8_t> data(kSeg + 8);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    // Starting 4 bytes before a boundary, the kSeg + 8 bytes split into 4 for the first file, a
    // whole segment for the second and 4 for the third.
    ASSERT_EQ(b.Write(data.data(), kSeg - 4, static_cast<uint32_t>(data.size())), data.size());
    EXPECT_EQ(ReadAll(b, kSeg - 4, static_cast<uint32_t>(data.size())), data);
    // The files are read directly next, so pending bytes have to reach them first.
    b.Flush();
    std::vector<uint8_t> f0 = FileBytes(dir + "cross.000"), f1 = FileBytes(dir + "cross.001"),
                         f2 = FileBytes(dir + "cross.002");
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 4, f0.end() - 4));
    EXPECT_TRUE(std::equal(data.begin() + 4, data.begin() + 4 + kSeg, f1.begin()));
    EXPECT_TRUE(std::equal(data.begin() + 4 + kSeg, data.end(), f2.begin()));
}

TEST_F(BufferDirTest, SetSizeKeepsSegmentsAndRefusesHugeSizes)
{
    TBuffer b(3 * kSeg, "grow");
    uint8_t x = 0x5A;
    b.Write(&x, 2 * kSeg + 1, 1);
    // Shrinking changes only the size: the segments, their files and the byte written above stay
    // and show again when the size returns.
    EXPECT_EQ(b.SetSize(10), 1);
    EXPECT_EQ(b.segmentCount, 4u);
    EXPECT_TRUE(std::filesystem::exists(dir + "grow.003"));
    EXPECT_EQ(b.SetSize(3 * kSeg), 1);
    EXPECT_EQ(ReadAll(b, 2 * kSeg + 1, 1), std::vector<uint8_t>{0x5A});
    // One byte over the limit is refused, and the buffer keeps its former size.
    EXPECT_EQ(b.SetSize(TBuffer::kMaxSize + 1), 0);
    EXPECT_EQ(b.size, 3u * kSeg);
    EXPECT_TRUE(recorder.Logged("exceeds the limit"));

    // In the constructor the same refusal leaves a buffer of size 0, on which Checksum can still
    // be called.
    TBuffer refused(TBuffer::kMaxSize + 1, "toolarge");
    EXPECT_EQ(refused.size, 0u);
    EXPECT_EQ(refused.Checksum(), 0u);
}

TEST_F(BufferDirTest, SecondUserOfTheSameNameIsRefused)
{
    TBuffer first(10, "shared");
    ASSERT_TRUE(first.IsOpen());
    // The first buffer is still open. The second object exists but is not open, and its writes
    // report 0 bytes.
    TBuffer second(10, "shared");
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(recorder.Logged("is in use by another program"));
    uint8_t x = 1;
    EXPECT_EQ(second.Write(&x, 0, 1), 0u);
}

TEST_F(BufferDirTest, ChecksumOfEmptyBufferIsZero)
{
    TBuffer b(0, "empty");
    EXPECT_EQ(b.Checksum(), 0u);
    EXPECT_EQ(b.diffSum, 0u);
    // The range 0 to 0 would name one byte, but an empty buffer has none to add.
    EXPECT_EQ(b.Sum(0, 0), 0u);
}

TEST_F(BufferDirTest, ChecksumCacheMatchesPlainSumsAfterRandomEdits)
{
    const uint64_t size = 5 * kSeg + 123;
    TBuffer b(size, "cache");
    std::vector<uint8_t> mirror(size, 0xFF);
    // A fixed seed repeats the same edits on every run, so a failing round can be reproduced from
    // its number.
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        uint64_t at = rng() % size;
        // Up to three segments long, so edits often cross segment ends and may run past the end of
        // the buffer.
        uint32_t n = 1 + rng() % (3 * kSeg);
        int kind = rng() % 3;
        if (kind == 0) {
            std::vector<uint8_t> data(n);
            for (auto& c : data)
                c = static_cast<uint8_t>(rng());
            // The write may be cut at the end, so the mirror takes over only the w bytes reported
            // as written.
            uint32_t w = b.Write(data.data(), at, n);
            std::copy(data.begin(), data.begin() + w, mirror.begin() + static_cast<long>(at));
        } else if (kind == 1) {
            // The ends are given in reverse on purpose. Fill has to put them in order in the
            // caller's range and includes both.
            BufferRange r{at + n, at, static_cast<uint8_t>(rng())};
            b.Fill(r);
            EXPECT_LE(r.from, r.to);
            for (uint64_t i = at; i <= std::min<uint64_t>(at + n, size - 1); ++i)
                mirror[i] = static_cast<uint8_t>(r.value);
        } else {
            BufferRange r{at, at + n, static_cast<uint32_t>(2 + rng() % 5)};
            b.SwapBytes(r);
            uint64_t span = std::min<uint64_t>(at + n, size - 1) - at + 1;
            // Only whole groups are reversed, counted from the start of the range. A span of 10
            // with width 4 turns over bytes 0-3 and 4-7 and leaves the last two.
            for (uint64_t g = 0; g + r.value <= span; g += r.value)
                std::reverse(mirror.begin() + static_cast<long>(at + g),
                             mirror.begin() + static_cast<long>(at + g + r.value));
        }
        // Checking in every round leaves cached sums behind, so the next edit has to invalidate
        // exactly the blocks it touches.
        ASSERT_EQ(b.Checksum(), PlainSum(mirror, 0, size - 1)) << round;
        ASSERT_EQ(b.diffSum, PlainDiff(mirror)) << round;
        // The two ends come in random order, and Sum has to accept either.
        uint64_t x = rng() % size, y = rng() % size;
        ASSERT_EQ(b.Sum(x, y), PlainSum(mirror, std::min(x, y), std::max(x, y))) << round;
    }
    // A second buffer over the same files reads the contents from scratch.
    b.Flush();
}

TEST_F(BufferDirTest, ChecksumFollowsTheAttachedRange)
{
    TBuffer b(100, "range");
    std::vector<uint8_t> data(100);
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<uint8_t>(i);
    b.Write(data.data(), 0, 100);
    ChecksumRange r{90, 10, 3};
    // The buffer holds a pointer to r, so later changes to r take effect without attaching it
    // again, and r has to stay alive while it is in use.
    b.range = &r;
    // The ends are reversed, and the sum still runs from 10 to 90. The caller's range is not
    // reordered: from is still 90 in the next step.
    EXPECT_EQ(b.Checksum(), PlainSum(data, 10, 90));
    r.to = 5000; // beyond the size: stops at size - 1
    EXPECT_EQ(b.Checksum(), PlainSum(data, 90, 99));
    // With bit 0 clear the range is ignored and the whole buffer is summed.
    r.options = 2;
    EXPECT_EQ(b.Checksum(), PlainSum(data, 0, 99));
    r.from = 50; // bit 0 clear: no recomputation
    EXPECT_EQ(b.rangeChanged, 0);
    b.Checksum();
    EXPECT_EQ(b.rangeChanged, 0);
    // The range remembered from the last sum still starts at 90, so the change to 50 was not taken
    // over while bit 0 was clear.
    EXPECT_EQ(b.lastRange->from, 90u);
}

TEST_F(BufferDirTest, SwapBytesTable)
{
    struct Case {
        uint64_t from, to;
        uint32_t width;
        std::vector<uint8_t> expect;
        int result;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 3, 2, {0x22, 0x11, 0x44, 0x33, 0x55}, 1},
        {3, 0, 2, {0x22, 0x11, 0x44, 0x33, 0x55}, 1},       // range put in order
        {0, 4, 2, {0x22, 0x11, 0x44, 0x33, 0x55}, 1},       // short last group kept
        {0, ~0ull, 4, {0x44, 0x33, 0x22, 0x11, 0x55}, 1},   // huge `to` clamped
        {0, 3, 0, {0x11, 0x22, 0x33, 0x44, 0x55}, 0},       // width 0 refused
        {0, 3, 1, {0x11, 0x22, 0x33, 0x44, 0x55}, 1},
        {1, 4, 8, {0x11, 0x22, 0x33, 0x44, 0x55}, 1},       // group wider than the span
    };
    // clang-format on
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case gets a name of its own, because a buffer opened under a used name would start
        // with the bytes of the case before.
        TBuffer b(5, ("swap" + std::to_string(i)).c_str());
        const uint8_t init[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
        b.Write(init, 0, 5);
        // The write above sets the flag, so it is cleared to show what SwapBytes itself does.
        b.modified = 0;
        // The group width travels in the value field of the range.
        BufferRange r{cases[i].from, cases[i].to, cases[i].width};
        EXPECT_EQ(b.SwapBytes(r), cases[i].result) << i;
        EXPECT_EQ(ReadAll(b, 0, 5), cases[i].expect) << i;
        // Groups of one byte have nothing to swap: the call succeeds without marking the buffer as
        // modified.
        if (cases[i].width == 1) {
            EXPECT_EQ(b.modified, 0);
        }
    }
}

TEST_F(BufferDirTest, RenameCopiesContentsAndKeepsOldFiles)
{
    auto* b = new TBuffer(kSeg + 10, "mainbuf");
    theMainBuffer = b;
    uint8_t data[3] = {7, 8, 9};
    // Crosses the boundary: 7 is the last byte of .000, and 8 and 9 are the first two of .001,
    // which is why index 1 holds the 9 below.
    b->Write(data, kSeg - 1, 3);
    // Renaming to the name already in use succeeds and must not get in the way of the real rename
    // that follows.
    EXPECT_EQ(RenameMainBuffer("mainbuf"), 1);
    EXPECT_EQ(RenameMainBuffer("AB0102030405"), 1);
    EXPECT_EQ(std::string(b->path), dir + "AB0102030405");
    EXPECT_EQ(ReadAll(*b, kSeg - 1, 3), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(FileBytes(dir + "AB0102030405.001")[1], 9);
    EXPECT_EQ(FileBytes(dir + "mainbuf.001")[1], 9);
    // The old name is free again.
    TBuffer old(10, "mainbuf");
    EXPECT_TRUE(old.IsOpen());
    // The global pointer is cleared before the delete, so it never points to a destroyed buffer.
    theMainBuffer = nullptr;
    delete b;
}

TEST_F(BufferDirTest, DefaultSegmentSizeFilesHoldOnlyTheBuffersBytes)
{
    // Zero selects the built-in segment size, as the check of segmentSize below confirms.
    TBuffer::SetDefaultSegmentSize(0);
    TBuffer b(0x200000, "real");
    ASSERT_TRUE(b.IsOpen());
    EXPECT_EQ(b.segmentSize, TBuffer::kSegmentSize);
    EXPECT_EQ(SegmentLengths("real"), (std::vector<uint64_t>{0x200000}));
    EXPECT_EQ(b.Checksum(), 0xFFu * 0x200000u);
    uint8_t x = 0;
    b.Write(&x, 0x1FFFFF, 1);
    EXPECT_EQ(b.Checksum(), 0xFFu * 0x1FFFFFu);
    // The first byte differs from the starting 0 by FF and the final 00 differs from the FF before
    // it by FF; equal neighbours in between add nothing.
    EXPECT_EQ(b.diffSum, 0xFFu + 0xFFu);
}

TEST_F(BufferDirTest, SegmentFilesHoldTheWholeBlocksTheSizeReaches)
{
    struct Case {
        uint32_t segmentSize;
        uint64_t size;
        std::vector<uint64_t> lengths; // of .000, .001, ...; no file after them
    };
    // Blocks are 0x10000 bytes or one segment, whichever is smaller. Size 0x50001 fills the first
    // file and leaves 0x10001 bytes, which need two blocks, so .001 is 0x20000 long. Size 0x40000
    // ends on the boundary and leaves .001 empty.
    const std::vector<Case> cases = {
        {0x40000, 0, {0}},
        {0x40000, 1, {0x10000}},
        {0x40000, 0x10001, {0x20000}},
        {0x40000, 0x40000, {0x40000, 0}},
        {0x40000, 0x50001, {0x40000, 0x20000}},
        {0x1000, 0x2001, {0x1000, 0x1000, 0x1000}}, // a block as large as the segment
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "reach" + std::to_string(i);
        TBuffer b(cases[i].size, name.c_str(), cases[i].segmentSize);
        ASSERT_TRUE(b.IsOpen()) << i;
        EXPECT_EQ(SegmentLengths(name), cases[i].lengths) << i;
        // Opening has to fill the new files with FF as well as lengthen them.
        EXPECT_EQ(ReadAll(b, 0, static_cast<uint32_t>(b.size)), std::vector<uint8_t>(b.size, 0xFF)) << i;
    }
}

TEST_F(BufferDirTest, GrowingLengthensTheFilesAndKeepsTheSumsRight)
{
    const uint32_t seg = 0x40000, bs = 0x10000;
    const std::vector<uint8_t> old = {1, 2, 3}; // its first block mixes old and new bytes
    WriteFile(dir + "grown.000", old);
    // Half a block is asked for, but the file is lengthened to a whole one. The sums must stop at
    // the size, not at the end of the file.
    TBuffer b(0x8000, "grown", seg);
    std::vector<uint8_t> mirror(0x8000, 0xFF);
    std::copy(old.begin(), old.end(), mirror.begin());
    EXPECT_EQ(SegmentLengths("grown"), (std::vector<uint64_t>{bs}));
    EXPECT_EQ(b.Checksum(), PlainSum(mirror, 0, mirror.size() - 1));

    // Fills up .000 and starts .001 with one block. The sum cached for the first block covered
    // only half of it and must not be reused as it is.
    ASSERT_EQ(b.SetSize(seg + bs), 1);
    mirror.resize(b.size, 0xFF);
    EXPECT_EQ(SegmentLengths("grown"), (std::vector<uint64_t>{seg, bs}));
    // A whole block in the new segment, so its cached sum is set by the write.
    std::vector<uint8_t> data(bs);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13 + 5);
    ASSERT_EQ(b.Write(data.data(), seg, bs), bs);
    std::copy(data.begin(), data.end(), mirror.begin() + seg);
    EXPECT_EQ(b.Checksum(), PlainSum(mirror, 0, mirror.size() - 1));

    // The second lengthening of .001 leaves the written block alone.
    ASSERT_EQ(b.SetSize(seg + 3 * bs + 5), 1);
    // The size now ends 5 bytes into the fourth block of .001, so the file has 4 whole blocks
    // while the mirror stops at the size.
    mirror.resize(b.size, 0xFF);
    EXPECT_EQ(SegmentLengths("grown"), (std::vector<uint64_t>{seg, 4 * bs}));
    EXPECT_EQ(ReadAll(b, 0, static_cast<uint32_t>(b.size)), mirror);
    EXPECT_EQ(b.Checksum(), PlainSum(mirror, 0, mirror.size() - 1));
    EXPECT_EQ(b.diffSum, PlainDiff(mirror));
}

TEST_F(BufferDirTest, SmallerSizesKeepTheFilesAndGrowingBackShowsTheirBytes)
{
    const uint32_t seg = 0x40000;
    const uint64_t bigSize = 2 * seg + 0x100;
    std::vector<uint8_t> data(0x100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> mirror(bigSize, 0xFF);
    // The write at seg - 0x80 puts 0x80 bytes on each side of the boundary.
    const uint64_t places[] = {0x10, seg - 0x80, 2 * seg}; // the middle one across a segment end
    const std::vector<uint64_t> lengths = {seg, seg, 0x10000};
    {
        TBuffer big(bigSize, "again", seg);
        for (uint64_t at : places) {
            ASSERT_EQ(big.Write(data.data(), at, 0x100), 0x100u);
            std::copy(data.begin(), data.end(), mirror.begin() + static_cast<long>(at));
        }
        // The shrunken buffer is then closed, so the files must keep their length both on SetSize
        // and on closing.
        ASSERT_EQ(big.SetSize(0x200), 1);
        EXPECT_EQ(SegmentLengths("again"), lengths);
    }
    // Opening with a size far below the file lengths must not cut the files either.
    TBuffer small(0x200, "again", seg);
    EXPECT_EQ(SegmentLengths("again"), lengths);
    EXPECT_EQ(ReadAll(small, 0x10, 0x100), data);
    ASSERT_EQ(small.SetSize(bigSize), 1);
    EXPECT_EQ(SegmentLengths("again"), lengths);
    // The bytes regained are those written by the earlier buffer, not fresh FF filling.
    EXPECT_EQ(ReadAll(small, 0, static_cast<uint32_t>(bigSize)), mirror);
    EXPECT_EQ(small.Checksum(), PlainSum(mirror, 0, bigSize - 1));
}

TEST_F(BufferDirTest, RenameCopiesEachFileWhole)
{
    const uint32_t seg = 0x40000;
    const std::vector<uint8_t> data = {0x12, 0x34, 0x56};
    {
        TBuffer big(seg + 0x20000, "before", seg);
        // Lies in the second block of .001, beyond what the smaller buffer opened next can reach.
        big.Write(data.data(), seg + 0x1F000, 3);
    }
    // .001 is longer than this size reaches: the copy keeps all of it.
    TBuffer b(seg + 0x10, "before", seg);
    ASSERT_EQ(b.Rename("after"), 1);
    EXPECT_EQ(SegmentLengths("after"), (std::vector<uint64_t>{seg, 0x20000}));
    // Growing under the new name brings back the three bytes, which proves that the copy took the
    // contents and not just the length.
    ASSERT_EQ(b.SetSize(seg + 0x20000), 1);
    EXPECT_EQ(ReadAll(b, seg + 0x1F000, 3), data);
    // All bytes but three are still FF, so the expected sum needs no mirror.
    EXPECT_EQ(b.Checksum(), 0xFFu * (seg + 0x20000 - 3) + 0x12 + 0x34 + 0x56);
}

TEST_F(BufferDirTest, GrowthTheDiskRefusesLeavesTheFileAsItWas)
{
    TBuffer b(0x8000, "full", 0x40000);
    {
        // The growth needs a file of 0x30000 bytes, but the limit stops it at 0x18000. Part of the
        // extension may therefore be written before it fails, and the file has to return to
        // 0x10000. The limit ends with this scope, before the buffer is used again.
        qvtest::FileSizeLimit full(0x18000);
        EXPECT_EQ(b.SetSize(0x30000), 0);
    }
    EXPECT_EQ(SegmentLengths("full"), (std::vector<uint64_t>{0x10000}));
    EXPECT_EQ(b.size, 0x8000u);
    EXPECT_TRUE(recorder.Logged("Buffer file write error"));
    // The buffer goes on at its old size.
    ASSERT_TRUE(b.IsOpen());
    const uint8_t data[2] = {0x12, 0x34};
    // The last two bytes of the old size, 0x7FFE and 0x7FFF, are still writable in full.
    EXPECT_EQ(b.Write(data, 0x7FFE, 2), 2u);
    EXPECT_EQ(ReadAll(b, 0x7FFE, 2), std::vector<uint8_t>(data, data + 2));
}
