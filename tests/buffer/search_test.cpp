#include "tests/buffer/buffer_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// start bounds the hit itself: forward it may not begin below start, backward it may not end above
// it. position and match are ignored when found is 0.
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

    // In 41 41 41 42 the pattern 41 41 42 fails at 0 on its third byte, so the scan has to retry
    // at 1 instead of skipping what it compared. Seven FF from 2 * kSeg must miss, as just six
    // bytes are left before the size. Backward, a start of ~0 is cut to the last byte.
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
        // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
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
    // The forward hit left position at edge + 2; the backward search starts further above the edge
    // and has to cross it.
    s.forward = 0;
    s.position = edge + 0x80;
    ASSERT_EQ(b.Search(s), 1);
    EXPECT_EQ(s.match, edge - 2);
}

namespace {

// Every match start by brute force, and from them the first (forward) or last
// (backward) one within the bounds of Search: forward from `start` up to the size,
// backward ending at or below `start`.
std::vector<int64_t> AllMatches(const std::vector<uint8_t>& data, const std::vector<uint8_t>& p)
{
    std::vector<int64_t> starts;
    // p must not be empty. Adding on the left avoids an unsigned underflow when p is longer than
    // data, and the starts come out ascending, as the binary searches below need.
    for (size_t i = 0; i + p.size() <= data.size(); ++i)
        if (data[i] == p[0] && std::equal(p.begin() + 1, p.end(), data.begin() + static_cast<std::ptrdiff_t>(i) + 1))
            starts.push_back(static_cast<int64_t>(i));
    return starts;
}

int64_t Reference(const std::vector<int64_t>& matches, int64_t n, int64_t size, bool forward, uint64_t start)
{
    if (forward) {
        auto it = std::lower_bound(matches.begin(), matches.end(), static_cast<int64_t>(start));
        return it == matches.end() ? -1 : *it;
    }
    // Turns the highest allowed last byte into a highest start: start 21 with n 2 gives 20. It can
    // be negative, start 0 with n 3 giving -2, and then upper_bound returns begin and the answer
    // is -1.
    const int64_t lastStart = std::min<int64_t>(static_cast<int64_t>(start), size - 1) - n + 1;
    auto it = std::upper_bound(matches.begin(), matches.end(), lastStart);
    return it == matches.begin() ? -1 : *(it - 1);
}

} // namespace

TEST_F(BufferDirTest, SearchAgreesWithBruteForceOnDenseData)
{
    // Contents that make the candidate bytes common, so the scan changes its method,
    // with hits planted near window edges (the work area is 4 MiB).
    const uint64_t size = 9 * 0x100000 + 77;
    struct Content {
        const char* name;
        uint8_t (*byte)(uint64_t);
    };
    const Content contents[] = {
        {"uniform", [](uint64_t) -> uint8_t { return 0x5A; }},
        {"alternating", [](uint64_t a) -> uint8_t { return a & 1 ? 0xFF : 0x00; }},
        {"dense first half", [](uint64_t a) -> uint8_t { return a < 0x300000 ? 0x5A : static_cast<uint8_t>(a * 13); }},
        {"mixed", [](uint64_t a) -> uint8_t { return static_cast<uint8_t>((a * 2654435761u) >> 13); }},
        // Common everywhere but where a sample of every 509th byte looks.
        {"hidden from a sample", [](uint64_t a) -> uint8_t { return a % 509 ? 0x5A : 0x11; }},
    };
    const std::vector<std::vector<uint8_t>> patterns = {
        {0x5A, 0x5A, 0x01},
        {0x00, 0x00, 0xFF},
        {0x5A},
        {0x00, 0xFF, 0x00, 0xFF, 0x00},
    };
    const uint64_t plants[] = {0x3FFFFE, 0x400001, 0x7FFFF0, size - 3};
    const uint64_t starts[] = {0, 0x3FFFFF, 0x400000, 0x500000, size - 1};
    for (const Content& c : contents) {
        std::vector<uint8_t> data(size);
        for (uint64_t a = 0; a < size; ++a)
            data[a] = c.byte(a);
        for (uint64_t at : plants)
            std::copy_n(patterns[0].begin(), 3, data.begin() + static_cast<std::ptrdiff_t>(at));
        TBuffer b(size, c.name, 0x100000);
        ASSERT_EQ(b.Write(data.data(), 0, static_cast<uint32_t>(size)), size);
        for (const auto& p : patterns) {
            const std::vector<int64_t> matches = AllMatches(data, p);
            for (int forward : {1, 0})
                for (uint64_t start : starts) {
                    BufferSearch s;
                    s.forward = forward;
                    s.position = start;
                    s.length = static_cast<int32_t>(p.size());
                    std::copy(p.begin(), p.end(), s.pattern);
                    const int64_t want = Reference(matches, static_cast<int64_t>(p.size()), static_cast<int64_t>(size),
                                                   forward != 0, start);
                    const std::string what = std::string(c.name) + (forward ? " forward " : " backward ")
                                             + std::to_string(p.size()) + " from " + std::to_string(start);
                    ASSERT_EQ(b.Search(s), want >= 0 ? 1 : 0) << what;
                    if (want >= 0) {
                        EXPECT_EQ(s.match, static_cast<uint64_t>(want)) << what;
                    }
                }
        }
    }
}

TEST_F(BufferDirTest, SearchStopsWhenProgressSaysSo)
{
    const uint64_t size = 9 * 0x100000;
    TBuffer b(size, "searchstop", 0x100000);
    for (int forward : {1, 0}) {
        BufferSearch s;
        s.forward = forward;
        s.position = forward ? 0 : size - 1;
        s.length = 2;
        s.pattern[0] = 0x12;
        s.pattern[1] = 0x34;
        std::vector<uint64_t> seen;
        EXPECT_EQ(b.Search(s,
                           [&](uint64_t done) {
                               seen.push_back(done);
                               return seen.size() < 2;
                           }),
                  0);
        ASSERT_EQ(seen.size(), 2u) << forward;
        EXPECT_LT(seen[0], seen[1]);
    }
}
