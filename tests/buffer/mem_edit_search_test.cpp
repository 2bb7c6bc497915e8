// The editor's search: where a hit is shown, the Next step and the pattern panes' rules.
#include "buffer/mem_edit_search.h"
#include "tests/buffer/buffer_fixture.h"

#include <cstring>

// A placement is a page address plus offsets into a 256-byte view, with highlightEnd exclusive.
// Forward, the cursor goes to the byte after the hit: 0x123 with length 2 gives page 0x100 and
// cursor 0x25. Backward, it goes to the byte before the hit, or stays at 0 for a hit at address 0.
TEST(EditorSearch, PlaceSearchHit)
{
    struct Case {
        const char* name;
        uint64_t match;
        int length;
        bool forward;
        SearchPlacement want;
    };
    // The page moves when the hit would not fit in its block. Forward, 49 bytes at 0x3F0 end at
    // 0x421, so the page is 0x421 - 64 = 0x3E1, 64 being 49 rounded up to a multiple of 16.
    // Backward, 4 bytes at 253 run one past the page, which goes up by 16.
    const Case cases[] = {
        {"forward, last byte at offset 1 of a block", 0x1FE, 4, true, {0x1F2, 16, 12, 16}},
        {"forward inside the page", 0x123, 2, true, {0x100, 0x25, 0x23, 0x25}},
        {"forward at address 0, length 49", 0, 49, true, {0, 49, 0, 49}},
        {"forward, length 49 across a block end", 0x3F0, 49, true, {0x3E1, 64, 15, 64}},
        {"forward, ending at a block end", 0x1FC, 4, true, {0x1F0, 16, 12, 16}},
        {"backward at address 0", 0, 3, false, {0, 0, 0, 3}},
        {"backward at address 1", 1, 3, false, {0, 0, 1, 4}},
        {"backward, ending at the page end", 252, 4, false, {0, 251, 252, 256}},
        {"backward, one byte past the page end", 253, 4, false, {16, 236, 237, 241}},
        {"backward at a block start, length 49", 0x1000, 49, false, {0xF40, 191, 192, 241}},
    };
    for (const Case& c : cases) {
        const SearchPlacement p = PlaceSearchHit(c.match, c.length, c.forward);
        EXPECT_EQ(p.page, c.want.page) << c.name;
        EXPECT_EQ(p.cursor, c.want.cursor) << c.name;
        EXPECT_EQ(p.highlightStart, c.want.highlightStart) << c.name;
        EXPECT_EQ(p.highlightEnd, c.want.highlightEnd) << c.name;
    }
}

TEST(EditorSearch, EveryPlacementShowsTheWholeHit)
{
    for (int length : {1, 2, 15, 16, 17, 48, 49})
        for (bool forward : {true, false})
            for (uint64_t match = 0; match < 0x240; ++match) {
                const SearchPlacement p = PlaceSearchHit(match, length, forward);
                EXPECT_EQ(p.page + static_cast<uint64_t>(p.highlightStart), match) << length << " " << match;
                EXPECT_EQ(p.highlightEnd - p.highlightStart, length) << length << " " << match;
                EXPECT_LE(p.highlightEnd, 256) << length << " " << match;
                EXPECT_GE(p.cursor, 0);
                EXPECT_LT(p.cursor, 256);
            }
}

namespace {

BufferSearch Pattern(std::initializer_list<uint8_t> bytes, int forward)
{
    BufferSearch s;
    s.forward = forward;
    s.length = static_cast<int32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), s.pattern);
    return s;
}

} // namespace

TEST_F(BufferDirTest, SearchNextPlacesTheHit)
{
    const uint64_t size = 0x3000;
    TBuffer b(size, "next");
    const uint8_t hit[3] = {0xA1, 0xB2, 0xC3};
    for (uint64_t at : {uint64_t{0}, uint64_t{0x1234}, size - 3})
        b.Write(hit, at, 3);

    // The view starts behind the hit at address 0, so the first step has to find 0x1234.
    // SearchNext moves the view through this pointer, so page has to outlive data.
    uint64_t page = 0x10;
    CMemEditData data(&page, &b, 1, size);
    BufferSearch s = Pattern({0xA1, 0xB2, 0xC3}, 1);
    ASSERT_EQ(SearchNext(data, s), SearchResult::Found);
    EXPECT_EQ(page + static_cast<uint64_t>(data.highlightStart), 0x1234u);
    EXPECT_EQ(data.highlight, 1);
    EXPECT_EQ(data.page[data.highlightStart], 0xA1);
    // Next goes on past the hit: the one ending at the last byte counts.
    ASSERT_EQ(SearchNext(data, s), SearchResult::Found);
    EXPECT_EQ(page + static_cast<uint64_t>(data.highlightStart), size - 3);
    const uint64_t before = page;
    const int cursor = data.cursor;
    // A miss leaves view and cursor alone and does not wrap round to the hit at address 0.
    EXPECT_EQ(SearchNext(data, s), SearchResult::NotFound);
    EXPECT_EQ(page, before);
    EXPECT_EQ(data.cursor, cursor);

    // Backward from there: 0x1234, then the hit at address 0, which is found.
    s.forward = 0;
    // 0x2FE0 is below the last hit at 0x2FFD, so that one is out of reach going backward.
    data.GoTo(size - 0x20);
    data.cursor = 0;
    ASSERT_EQ(SearchNext(data, s), SearchResult::Found);
    EXPECT_EQ(page + static_cast<uint64_t>(data.highlightStart), 0x1234u);
    ASSERT_EQ(SearchNext(data, s), SearchResult::Found);
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(data.highlightStart, 0);
    EXPECT_EQ(data.highlightEnd, 3);
}

// The buffer holds the whole hit, so a search bounded by the buffer's size instead of the editor's
// would report it.
TEST_F(BufferDirTest, SearchNextKeepsToTheEditorSize)
{
    TBuffer b(0x3000, "nextsize");
    const uint8_t hit[2] = {0x42, 0x24};
    b.Write(hit, 0x2000, 2);
    uint64_t page = 0;
    CMemEditData data(&page, &b, 1, 0x2001); // the hit ends one byte past the editor
    BufferSearch s = Pattern({0x42, 0x24}, 1);
    EXPECT_EQ(SearchNext(data, s), SearchResult::NotFound);
    EXPECT_EQ(s.position, 0u);
    EXPECT_EQ(data.highlight, 0);
}

// The callback refuses at its first call, which in 9 MiB comes before the end. The pattern is
// never written, so no hit can end the search first.
TEST_F(BufferDirTest, SearchNextCanBeStopped)
{
    TBuffer b(9 * 0x100000, "nextstop", 0x100000);
    uint64_t page = 0;
    CMemEditData data(&page, &b, 1, b.size);
    BufferSearch s = Pattern({0x12, 0x34}, 1);
    EXPECT_EQ(SearchNext(data, s, [](uint64_t) { return false; }), SearchResult::Stopped);
    EXPECT_EQ(page, 0u);
}

namespace {

// key counts when isKey is true, code otherwise. code is wider than a byte so that 0x100 can be
// sent.
struct PatternStep {
    bool isKey;
    EditKey key;
    uint32_t code;
};
PatternStep PK(EditKey key) { return {true, key, 0}; }
PatternStep PC(uint32_t code) { return {false, EditKey::Left, code}; }

std::vector<PatternStep> Typed(const std::string& text)
{
    std::vector<PatternStep> steps;
    for (char c : text)
        steps.push_back(PC(static_cast<uint8_t>(c)));
    return steps;
}

} // namespace

TEST(EditorSearch, PatternPaneRules)
{
    struct Case {
        const char* name;
        bool hex;
        int startLength; // the pattern starts as 0, 1, 2, ...
        std::vector<PatternStep> steps;
        // caret is a byte index into the pattern, firstCell the first byte shown; highDigit is 1
        // with the caret on the first digit of a byte.
        int length, caret, firstCell, highDigit;
        std::vector<uint8_t> head; // the first bytes of the pattern
        // Column in the view, two per byte, plus 1 on a second digit: caret 49 with firstCell 22
        // gives 54, hex caret 2 on its second digit gives 5.
        int caretCell;
    };
    using E = EditKey;
    const std::string fifty(50, 'x');
    std::vector<PatternStep> endAndOne = {PK(E::End), PC('y')};
    // clang-format off
    const Case cases[] = {
        {"text: typed characters are added", false, 0, Typed("AB"), 2, 2, 0, 1, {'A', 'B'}, 4},
        {"text: at most 49 bytes", false, 0, Typed(fifty), 49, 49, 22, 1, {'x'}, 54},
        {"text: nothing added to a full pattern", false, 49, endAndOne, 49, 49, 22, 1, {0, 1}, 54},
        {"text: End scrolls the view", false, 40, {PK(E::End)}, 40, 40, 13, 1, {0}, 54},
        {"text: Home", false, 40, {PK(E::End), PK(E::Home)}, 40, 0, 0, 1, {0}, 0},
        {"text: Right stops at the end", false, 2, {PK(E::Right), PK(E::Right), PK(E::Right)}, 2, 2, 0, 1, {0, 1}, 4},
        {"text: Backspace removes the byte before", false, 3, {PK(E::Right), PK(E::Backspace)}, 2, 0, 0, 1, {1, 2}, 0},
        {"text: Backspace at the start", false, 3, {PK(E::Backspace)}, 3, 0, 0, 1, {0, 1, 2}, 0},
        {"text: Delete", false, 3, {PK(E::Delete)}, 2, 0, 0, 1, {1, 2}, 0},
        {"text: characters below 32 and above 255", false, 0, {PC(0x1F), PC(0x100), PC(0xE9)}, 1, 1, 0, 1, {0xE9}, 2},
        {"hex: two digits a byte", true, 0, Typed("a5C"), 2, 1, 0, 0, {0xA5, 0xC0}, 3},
        {"hex: a new byte starts from 0", true, 0,
         {PC('A'), PC('B'), PK(E::Backspace), PK(E::Backspace), PC('5')}, 1, 0, 0, 0, {0x50}, 1},
        {"hex: Delete to empty puts the caret on the first digit", true, 1, {PK(E::Right), PK(E::Delete)}, 0, 0, 0,
         1, {}, 0},
        {"hex: Left from the first digit goes to the byte before", true, 3, {PK(E::End), PK(E::Left)}, 3, 2, 0, 0,
         {0, 1, 2}, 5},
        {"hex: Left at the first byte", true, 3, {PK(E::Left)}, 3, 0, 0, 0, {0, 1, 2}, 1},
        {"hex: Right over both digits", true, 3, {PK(E::Right), PK(E::Right)}, 3, 1, 0, 1, {0, 1, 2}, 2},
        {"hex: not a digit", true, 0, {PC('g')}, 0, 0, 0, 1, {}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        BufferSearch s;
        s.length = c.startLength;
        for (int i = 0; i < c.startLength; ++i)
            s.pattern[i] = static_cast<uint8_t>(i);
        // The pane edits s itself, so the length is set first and the results are read from s.
        TSearchPatternPane pane(s, c.hex);
        for (const PatternStep& step : c.steps)
            step.isKey ? pane.Key(step.key) : pane.Char(step.code);
        EXPECT_EQ(s.length, c.length) << c.name;
        EXPECT_EQ(s.caretCell, c.caret) << c.name;
        EXPECT_EQ(s.firstCell, c.firstCell) << c.name;
        EXPECT_EQ(pane.highDigit, c.highDigit) << c.name;
        EXPECT_EQ(pane.CaretCell(), c.caretCell) << c.name;
        for (size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(s.pattern[i], c.head[i]) << c.name << " byte " << i;
    }
}

// Cell 7 is 7 / 2 = 3 bytes into the view; with firstCell 2 that is byte 5, and the odd cell
// selects its second digit. Cell 40 would be byte 22, so the caret is cut to the length, 10.
TEST(EditorSearch, PatternPaneClicks)
{
    BufferSearch s;
    s.length = 10;
    s.firstCell = 2;
    TSearchPatternPane hex(s, true);
    hex.Click(7); // third byte shown, second digit
    EXPECT_EQ(s.caretCell, 5);
    EXPECT_EQ(hex.highDigit, 0);
    hex.Click(40); // past the pattern: its end
    EXPECT_EQ(s.caretCell, 10);
    EXPECT_EQ(hex.highDigit, 1);
}
