// The buffer editor's page cache and the key, character and click rules of its panes.
#include "buffer/mem_edit_rules.h"
#include "tests/buffer/buffer_fixture.h"

#include <memory>
#include <utility>

namespace {

// The factor 7 is odd, so 256 neighbouring addresses hold different values and a read from a wrong
// address is noticed.
uint8_t Content(uint64_t a) { return static_cast<uint8_t>(a * 7 + 1); }

// One input event. kind decides which fields count: key, ctrl and repeat for Press, code for Type,
// column and row for Click; the others keep placeholder values.
struct Step {
    enum Kind { Press, Type, Click } kind;
    EditKey key = EditKey::Left;
    bool ctrl = false;
    int repeat = 1;
    uint32_t code = 0;
    int column = 0, row = 0;
};
Step K(EditKey key, int repeat = 1) { return {Step::Press, key, false, repeat}; }
Step CtrlK(EditKey key) { return {Step::Press, key, true, 1}; }
Step Ch(uint32_t code) { return {Step::Type, EditKey::Left, false, 1, code}; }
Step At(int column, int row) { return {Step::Click, EditKey::Left, false, 1, 0, column, row}; }

// kSize is a whole number of 16-byte rows; kSize8 adds half a row, for a last row that is partly
// past the end.
constexpr uint64_t kSize = 0x40000;
constexpr uint64_t kSize8 = 0x40008;

struct PaneCase {
    const char* name;
    char pane; // 'A'ddress, 'H'ex, 'T'ext
    uint64_t size, page;
    int cursor;
    std::vector<Step> steps;
    uint64_t wantPage;
    int wantCursor;
    CaretCell wantCaret;
    int wantValid = -1;                                       // -1: not checked
    std::vector<std::pair<uint64_t, uint8_t>> wantBytes = {}; // in the buffer after a commit
    int startColumn = 0;                                      // address pane caret
    int startHigh = 1;                                        // hex pane digit
    int radix = 16;
    bool wantHandled = true; // of the last step
};

// Sets the start state that belongs to one kind of pane: the caret column for addresses, the digit
// for hex. The text pane has neither. The pane works on data, which must outlive it.
std::unique_ptr<TMemEditPane> MakePane(char pane, CMemEditData& data, const PaneCase& c)
{
    if (pane == 'A') {
        auto p = std::make_unique<TMemEditAddressPane>(data);
        p->caretColumn = c.startColumn;
        return p;
    }
    if (pane == 'H') {
        auto p = std::make_unique<TMemEditHexPane>(data);
        p->highDigit = c.startHigh;
        return p;
    }
    return std::make_unique<TMemEditTextPane>(data);
}

} // namespace

TEST_F(BufferDirTest, EditorPaneRules)
{
    using E = EditKey;
    // clang-format off
    const std::vector<PaneCase> cases = {
        // Page keys.
        {"Ctrl+PgDn: the last page, its last row blank", 'H', kSize, 0, 0, {CtrlK(E::PageDown)}, 0x3FF10, 0, {0, 0}, 240},
        {"PgDn from the last page is ignored", 'H', kSize, 0x3FF10, 0, {K(E::PageDown)}, 0x3FF10, 0, {0, 0}, 240},
        {"Ctrl+PgDn: 8 bytes in the last row", 'T', kSize8, 0, 0, {CtrlK(E::PageDown)}, 0x3FF10, 0, {0, 0}, 248},
        {"Ctrl+PgDn below one page stays at 0", 'H', 100, 0x20, 0, {CtrlK(E::PageDown)}, 0, 0, {0, 0}, 100},
        {"Ctrl+PgUp", 'A', kSize, 0x1234, 0, {CtrlK(E::PageUp)}, 0, 0, {0, 0}},
        {"PgUp at 0x80 goes nowhere", 'H', kSize, 0x80, 0, {K(E::PageUp)}, 0x80, 0, {0, 0}},
        {"address pane PgDn times the repeat", 'A', kSize, 0, 0, {K(E::PageDown, 3)}, 0x300, 0, {0, 0}},
        {"hex pane PgDn without the repeat", 'H', kSize, 0, 0, {K(E::PageDown, 3)}, 0x100, 0, {0, 0}},
        // Address pane.
        {"address Up past the top by the repeat", 'A', kSize, 0x80, 0x12, {K(E::Up, 3)}, 0x50, 2, {0, 0}},
        {"address Down past the bottom", 'A', kSize, 0, 0xE3, {K(E::Down, 2)}, 0x20, 0xF3, {0, 15}},
        {"address Down inside the page", 'A', kSize, 0, 0x13, {K(E::Down, 2)}, 0, 0x33, {0, 3}},
        {"address caret steps stay in 0..15", 'A', kSize, 0, 0x10, {K(E::Left, 5), K(E::Right, 4)}, 0, 0x10, {4, 1},
         -1, {}, 3},
        {"address End and Right stop at 15", 'A', kSize, 0, 0, {K(E::End), K(E::Right, 9)}, 0, 0, {15, 0}},
        {"typed digit 1 at address 0 goes to 1", 'A', kSize, 0, 0, {Ch('1')}, 1, 0, {15, 0}, -1, {}, 15},
        {"typed digit on row 2 shows it on that row", 'A', kSize, 0, 0x20, {Ch('a')}, 0x80, 0x20, {15, 2}, -1, {}, 14},
        {"typed address past the size", 'A', kSize, 0, 0, {Ch('F')}, 0, 0, {11, 0}, -1, {}, 10},
        {"radix 10 letters only refresh", 'A', kSize, 0, 0, {Ch('A')}, 0, 0, {13, 0}, -1, {}, 13, 1, 10},
        {"radix 10 digits are decimal", 'A', kSize, 0, 0, {Ch('3')}, 300, 0, {14, 0}, -1, {}, 13, 1, 10},
        {"other characters are not the address pane's", 'A', kSize, 0, 0, {Ch('g')}, 0, 0, {0, 0}, -1, {}, 0, 1,
         16, false},
        {"address click moves the cursor by rows", 'A', kSize, 0, 0x12, {At(3, 5)}, 0, 0x52, {3, 5}},
        // Hex pane.
        {"'A','5' on byte 0x3C", 'H', kSize, 0, 0x3C, {Ch('A'), Ch('5')}, 0, 0x3D, {0x0D * 3, 3}, -1, {{0x3C, 0xA5}}},
        {"Up from the top row at 0x80", 'H', kSize, 0x80, 5, {K(E::Up)}, 0x70, 5, {15, 0}},
        {"Down from the bottom row", 'H', kSize, 0, 0xF1, {K(E::Down)}, 0x10, 0xF1, {3, 15}},
        {"Right on the low digit of the last byte scrolls", 'H', kSize, 0, 255, {K(E::Right)}, 0x10, 240, {0, 15},
         -1, {}, 0, 0},
        {"Right refused past the size keeps the caret", 'H', kSize, 0x3FFF0, 255, {K(E::Right)}, 0x3FFF0, 255,
         {46, 15}, 16, {}, 0, 0},
        {"Left at address 0 keeps the caret", 'H', kSize, 0, 0, {K(E::Left)}, 0, 0, {0, 0}},
        {"Left from the top row scrolls back", 'H', kSize, 0x20, 0, {K(E::Left)}, 0x10, 15, {46, 0}},
        {"Left on the low digit", 'H', kSize, 0, 5, {K(E::Left)}, 0, 5, {15, 0}, -1, {}, 0, 0},
        {"Backspace steps like Left", 'H', kSize, 0, 5, {K(E::Backspace)}, 0, 4, {13, 0}},
        {"End and Home", 'H', kSize, 0, 0x25, {K(E::End)}, 0, 0x2F, {45, 2}},
        {"Home", 'H', kSize, 0, 0x25, {K(E::Home)}, 0, 0x20, {0, 2}},
        {"Delete is no key of the hex pane", 'H', kSize, 0, 0, {K(E::Delete)}, 0, 0, {0, 0}, -1, {}, 0, 1, 16, false},
        {"click on a first digit", 'H', kSize, 0, 0, {At(3, 0)}, 0, 1, {3, 0}},
        {"click on the blank after a byte", 'H', kSize, 0, 0, {At(5, 2)}, 0, 0x21, {4, 2}},
        {"click past the grid is clamped", 'H', kSize, 0, 0, {At(100, 40)}, 0, 255, {46, 15}},
        {"click before the grid is clamped", 'H', kSize, 0, 9, {At(-3, -1)}, 0, 0, {0, 0}},
        // Text pane.
        {"Latin-1 characters are stored, others not", 'T', kSize, 0, 0, {Ch('A'), Ch(0xE9), Ch(0x263A), Ch(0x1F)},
         0, 2, {2, 0}, -1, {{0, 0x41}, {1, 0xE9}, {2, Content(2)}}, 0, 1, 16, false},
        {"text Left from the top row scrolls back", 'T', kSize, 0x20, 0, {K(E::Left)}, 0x10, 15, {15, 0}},
        {"text Right at the page end scrolls", 'T', kSize, 0, 255, {K(E::Right)}, 0x10, 240, {0, 15}},
        {"typing on the last byte of the buffer", 'T', kSize, 0x3FFF0, 15, {Ch('x')}, 0x3FFF0, 16, {0, 1}, 16,
         {{0x3FFFF, 'x'}}},
        {"text click", 'T', kSize, 0, 0, {At(7, 3)}, 0, 0x37, {7, 3}},
    };
    // clang-format on
    int index = 0;
    for (const PaneCase& c : cases) {
        TBuffer b(c.size, ("rules" + std::to_string(index++)).c_str());
        std::vector<uint8_t> bytes(c.size);
        for (uint64_t a = 0; a < c.size; ++a)
            bytes[a] = Content(a);
        ASSERT_EQ(b.Write(bytes.data(), 0, static_cast<uint32_t>(c.size)), c.size);
        uint64_t page = c.page;
        // The editor data gets the address of page and writes its moves there, which is why the
        // local variable is compared below.
        CMemEditData data(&page, &b, 1, c.size);
        data.cursor = c.cursor;
        data.radix = c.radix;
        std::unique_ptr<TMemEditPane> pane = MakePane(c.pane, data, c);
        // Overwritten by each step, so the last one decides. Click has no result and counts as
        // handled.
        bool handled = false;
        for (const Step& s : c.steps) {
            if (s.kind == Step::Press)
                handled = pane->Key(s.key, s.ctrl, s.repeat);
            else if (s.kind == Step::Type)
                handled = pane->Char(s.code);
            else {
                pane->Click(s.column, s.row);
                handled = true;
            }
        }
        EXPECT_EQ(handled, c.wantHandled) << c.name;
        EXPECT_EQ(page, c.wantPage) << c.name;
        EXPECT_EQ(data.cursor, c.wantCursor) << c.name;
        EXPECT_EQ(pane->Caret().column, c.wantCaret.column) << c.name;
        EXPECT_EQ(pane->Caret().row, c.wantCaret.row) << c.name;
        if (c.wantValid >= 0) {
            EXPECT_EQ(data.valid, c.wantValid) << c.name;
        }
        // Typed bytes stay in the page cache until a commit, so the buffer would still show the
        // old contents here.
        data.Commit();
        // A wanted byte may also be an unchanged one: Content(2) at address 2 shows that the
        // refused characters stored nothing.
        for (auto [address, value] : c.wantBytes) {
            uint8_t got = 0;
            ASSERT_EQ(b.Read(&got, address, 1), 1u) << c.name;
            EXPECT_EQ(got, value) << c.name << " at " << address;
        }
    }
}

TEST_F(BufferDirTest, EditorPageCache)
{
    TBuffer b(0x1000, "cache");
    const uint8_t seven = 7;
    // Address 0x105 is offset 5 of the page at 0x100, the value Undo has to bring back.
    b.Write(&seven, 0x105, 1);

    // A page address kept from a larger buffer opens at 0.
    uint64_t page = 0x5000;
    {
        CMemEditData data(&page, &b, 1, 0x1000);
        EXPECT_EQ(page, 0u);
        EXPECT_EQ(data.valid, 256);
    }

    page = 0x100;
    // Held by pointer so that the test can destroy the cache while b is still open and see the
    // commit. The text pane refers to it and must not be used after the reset.
    auto data = std::make_unique<CMemEditData>(&page, &b, 1, 0x1000);
    TMemEditTextPane text(*data);
    data->cursor = 5;
    text.Char('z');
    EXPECT_TRUE(data->Changed(5));
    data->Undo();
    EXPECT_EQ(data->page[5], 7);
    EXPECT_EQ(data->dirty, 0);

    // Moving away commits: Undo on coming back has nothing to take back.
    data->cursor = 5;
    text.Char('z');
    // Both moves are needed: the first commits the 'z', the second reloads the page from the
    // buffer.
    EXPECT_EQ(data->GoTo(0x200), 1);
    EXPECT_EQ(data->GoTo(0x100), 1);
    data->Undo();
    EXPECT_EQ(data->page[5], 'z');

    // The search highlight ends with the next key; the cache commits when it goes.
    data->SetHighlight(250, 300);
    // The highlight would run past the page, so its end is cut to the page size, 256.
    EXPECT_EQ(data->highlightEnd, 256);
    text.Key(EditKey::Right, false, 1);
    EXPECT_EQ(data->highlight, 0);
    // The Right key moved the cursor, so it is placed again.
    data->cursor = 6;
    text.Char('q');
    // Cleared so that the commit made by the destructor is what sets it again.
    b.modified = 0;
    data.reset();
    EXPECT_EQ(b.modified, 1);
    uint8_t got = 0;
    b.Read(&got, 0x106, 1);
    EXPECT_EQ(got, 'q');
}

TEST_F(BufferDirTest, EditorTypingPastTheEndLeavesTheFileAlone)
{
    TBuffer b(kSize8, "pastend");
    uint64_t page = 0x3FF10;
    {
        CMemEditData data(&page, &b, 1, kSize8);
        TMemEditHexPane hex(data);
        // 0x3FF10 + 250 is two bytes past the last address, 0x40007. The page has 248 valid bytes,
        // so this offset is shown but lies outside them.
        data.cursor = 250; // address 0x4000A, past the size
        hex.Char('1');
        hex.Char('2');
        // The typed byte does mark the cache as changed, and the commit at the end of this block
        // must still leave it out.
        EXPECT_EQ(data.dirty, 1);
    }
    // The segment file still holds its padding there.
    ASSERT_EQ(b.SetSize(kSize8 + 0x100), 1);
    uint8_t got = 0;
    ASSERT_EQ(b.Read(&got, 0x4000A, 1), 1u);
    EXPECT_EQ(got, 0xFF);
}
