// The buffer editor's search: the rules of the search dialog's two pattern panes over a
// BufferSearch, where a hit is shown, and the Next step over the page cache.
#pragma once
#include "buffer/buffer.h"
#include "buffer/mem_edit_rules.h"

#include <cstdint>

constexpr int kSearchPatternMax = 49;   // bytes a pattern may hold
constexpr int kSearchPatternShown = 28; // bytes a pane shows, two cells each

// One pattern pane (text or hex). The caret is search.caretCell (0..length), the first
// byte shown search.firstCell; the hex pane also has a digit.
class TSearchPatternPane {
public:
    TSearchPatternPane(BufferSearch& search, bool hex) : search(search), hex(hex) {}

    // True when the key or character was the pane's (the dialog then refreshes).
    bool Key(EditKey key);
    bool Char(uint32_t code);
    void Click(int cell);
    int CaretCell() const;

    BufferSearch& search;
    const bool hex;
    int highDigit = 1;

private:
    void Left();
    void Right();
    void Delete();
    void Follow(); // firstCell keeps the caret among the bytes shown
    // The byte at the caret; a byte added at the end starts as 0.
    uint8_t& Typed();
};

// Where the editor shows a hit of `length` bytes at `match`: the page address, the
// cursor (forward: the byte after the hit, backward: the byte before it, or the hit
// itself at address 0) and the highlighted offsets, end exclusive, inside the page.
struct SearchPlacement {
    uint64_t page = 0;
    int cursor = 0;
    int highlightStart = 0;
    int highlightEnd = 0;
};
SearchPlacement PlaceSearchHit(uint64_t match, int length, bool forward);

enum class SearchResult { Found, NotFound, Stopped };

// Next: commits, searches from the cursor byte in the search's direction and shows a hit
// inside the editor's size with its highlight. `progress` may stop the search (Stopped);
// NotFound and Stopped change nothing in the editor.
SearchResult SearchNext(CMemEditData& data, BufferSearch& search, const BufferProgress& progress = {});
