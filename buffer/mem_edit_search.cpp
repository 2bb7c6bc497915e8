/*
 * Edits the search pattern and carries out one search step. The pane methods change the pattern,
 * length, caret and first shown byte inside the BufferSearch they refer to, so these outlive a
 * pane; only the hex digit belongs to the pane itself. SearchNext then runs that BufferSearch over
 * the buffer, has PlaceSearchHit choose a page that holds the whole hit, and loads it into the
 * page cache.
 */
#include "buffer/mem_edit_search.h"

#include <algorithm>
#include <cstring>

void TSearchPatternPane::Follow()
{
    if (search.caretCell < search.firstCell)
        search.firstCell = search.caretCell;
    // Scrolls just far enough to make the caret the last of the 28 bytes shown: caret 30 with
    // first byte 0 gives first byte 3.
    if (search.caretCell - search.firstCell > kSearchPatternShown - 1)
        search.firstCell = search.caretCell - (kSearchPatternShown - 1);
}

void TSearchPatternPane::Left()
{
    if (hex) {
        const bool wasHigh = highDigit;
        highDigit = !highDigit;
        // In hex the caret changes bytes only when it leaves the high digit; from the low digit it
        // stays on the same byte.
        if (!wasHigh || search.caretCell == 0)
            return;
    } else if (search.caretCell == 0) {
        return;
    }
    --search.caretCell;
    Follow();
}

void TSearchPatternPane::Right()
{
    if (hex) {
        const bool wasHigh = highDigit;
        highDigit = !highDigit;
        if (wasHigh || search.caretCell >= search.length)
            return;
    } else if (search.caretCell >= search.length) {
        return;
    }
    ++search.caretCell;
    Follow();
}

void TSearchPatternPane::Delete()
{
    if (search.caretCell >= search.length)
        return;
    uint8_t* at = search.pattern + search.caretCell;
    // The bytes after the caret close the gap, so the caret then stands on the byte that followed
    // the deleted one.
    std::memmove(at, at + 1, static_cast<size_t>(search.length - search.caretCell - 1));
    --search.length;
    if (hex && search.length == 0)
        highDigit = 1;
}

uint8_t& TSearchPatternPane::Typed()
{
    // At the end of the pattern, typing lengthens it by one byte. In hex a first digit 5 therefore
    // counts as 0x50 until the second is typed.
    if (search.caretCell == search.length && search.length < kSearchPatternMax) {
        search.pattern[search.length] = 0;
        ++search.length;
    }
    return search.pattern[search.caretCell];
}

bool TSearchPatternPane::Key(EditKey key)
{
    switch (key) {
    case EditKey::Home:
        search.caretCell = 0;
        search.firstCell = 0;
        return true;
    case EditKey::End:
        search.caretCell = search.length;
        if (search.caretCell - search.firstCell > kSearchPatternShown - 1)
            search.firstCell = search.length - (kSearchPatternShown - 1);
        return true;
    case EditKey::Backspace:
        if (search.caretCell > 0) {
            // Delete removes the byte at the caret, so the caret has to step back first.
            --search.caretCell;
            Follow();
            Delete();
        }
        return true;
    case EditKey::Delete: Delete(); return true;
    case EditKey::Left: Left(); return true;
    case EditKey::Right: Right(); return true;
    default: return false;
    }
}

bool TSearchPatternPane::Char(uint32_t code)
{
    if (hex) {
        const int digit = HexDigitValue(code);
        if (digit < 0)
            return false;
        // Typed may lengthen the pattern, so it is called only once the character is known to be
        // accepted.
        uint8_t& byte = Typed();
        byte = highDigit ? static_cast<uint8_t>((byte & 0x0F) | (digit << 4))
                         : static_cast<uint8_t>((byte & 0xF0) | digit);
    } else {
        // One byte per character, as in the text pane of the editor.
        if (code < 0x20 || code > 0xFF)
            return false;
        Typed() = static_cast<uint8_t>(code);
    }
    Right();
    return true;
}

void TSearchPatternPane::Click(int cell)
{
    cell = std::clamp(cell, 0, 2 * kSearchPatternShown - 1);
    // Two cells make a byte; a click beyond the pattern puts the caret at its end.
    search.caretCell = std::min(cell / 2 + search.firstCell, search.length);
    if (hex)
        highDigit = cell % 2 == 0;
}

int TSearchPatternPane::CaretCell() const
{
    return (search.caretCell - search.firstCell) * 2 + (hex && !highDigit ? 1 : 0);
}

SearchPlacement PlaceSearchHit(uint64_t match, int length, bool forward)
{
    SearchPlacement p;
    const int below = 16 * (length / 16) + 16; // whole rows that hold the hit, and one
    if (forward) {
        const uint64_t position = match + static_cast<uint64_t>(length);
        p.cursor = static_cast<int>(position % 256);
        // A cursor below length means the hit began on the page before. For a hit of 5 bytes at
        // 254 the position is 259 and the cursor 3; it becomes 16, the page 243 and the highlight
        // 11 to 16. The subtraction can't wrap, since this case needs a position of at least 256.
        if (p.cursor < length)
            p.cursor = below;
        p.page = position - static_cast<uint64_t>(p.cursor);
        p.highlightStart = p.cursor - length;
        p.highlightEnd = p.cursor;
        return p;
    }
    // No byte lies before address 0, so page and cursor keep their 0 and match - 1 is avoided.
    if (match == 0) {
        p.highlightEnd = length;
        return p;
    }
    const uint64_t position = match - 1;
    p.cursor = static_cast<int>(position % 256);
    // The hit would run past the page, so the cursor moves up. For 5 bytes at 254 it goes from 253
    // to 237, with the page at 16 and the highlight from 238 to 243.
    if (p.cursor + 1 + length > 256)
        p.cursor -= below;
    p.page = position - static_cast<uint64_t>(p.cursor);
    p.highlightStart = p.cursor + 1;
    p.highlightEnd = p.cursor + 1 + length;
    return p;
}

SearchResult SearchNext(CMemEditData& data, BufferSearch& search, const BufferProgress& progress)
{
    // The search reads the buffer, not the page, so pending edits must be written first to be
    // found.
    data.Commit();
    data.ClearHighlight();
    const uint64_t start = data.CursorAddress();
    search.position = start;
    bool stopped = false;
    BufferProgress watch;
    // The wrapper notes that the callback ended the search, as Search returns 0 for that and for
    // no match alike. Without a callback watch stays empty, and Search tests for that before
    // calling it.
    if (progress)
        watch = [&](uint64_t done) {
            stopped = !progress(done);
            return !stopped;
        };
    const int found = data.buffer ? data.buffer->Search(search, watch) : 0;
    if (!found || search.match + static_cast<uint64_t>(search.length) > data.size) {
        // Search moves the position on when it finds a hit, so one that ends past the editor's
        // size has to be undone here.
        search.position = start;
        return stopped ? SearchResult::Stopped : SearchResult::NotFound;
    }
    const SearchPlacement p = PlaceSearchHit(search.match, search.length, search.forward != 0);
    *data.editAddress = p.page;
    data.ReloadPage();
    // The cursor is where the next search starts. Being just outside the hit, it keeps a repeated
    // search in the same direction from finding the same hit again, except backward at address 0,
    // where it is on the hit's first byte.
    data.cursor = p.cursor;
    data.SetHighlight(p.highlightStart, p.highlightEnd);
    return SearchResult::Found;
}
