// CMemEditData: the buffer editor's page cache. The 256 bytes shown and edited, a copy
// of them as loaded, the cursor, the search highlight and the write-back to the buffer.
// The panes' rules (mem_edit_rules.h) and the editor dialog work on it; it has no
// widgets, so the rules are tested as tables.
#pragma once
#include <cstdint>

class TBuffer;

class CMemEditData {
public:
    static constexpr int kPageSize = 256;

    // `editAddress` is the group's page address, kept between openings; one at or past
    // `size` opens the page at 0. `size` is the editor's size (at most the buffer's).
    CMemEditData(uint64_t* editAddress, TBuffer* buffer, int blankIsOnes, uint64_t size);
    virtual ~CMemEditData(); // commits
    CMemEditData(const CMemEditData&) = delete;
    CMemEditData& operator=(const CMemEditData&) = delete;

    // Reads the page at the page address: `valid` bytes inside the size, the rest 0.
    void ReloadPage();
    // Commits and shows the page at `address`; 0 (nothing done) at or past the size, so
    // also for a step below 0, which wraps. Pages need not start at multiples of 16.
    int GoTo(uint64_t address);
    // Writes a changed page back (the `valid` bytes); the page then counts as loaded.
    void Commit();
    // Takes back the changes of the page that are not committed yet.
    void Undo();

    uint64_t PageAddress() const { return *editAddress; }
    uint64_t CursorAddress() const { return *editAddress + static_cast<uint64_t>(cursor); }
    bool Changed(int i) const { return page[i] != loadedPage[i]; }
    // Marks [start, end) of the page as a search hit (cut to the page); cleared by the
    // next key, click, page move or command.
    void SetHighlight(int start, int end);
    void ClearHighlight() { highlight = 0; }
    bool Highlighted(int i) const { return highlight && i >= highlightStart && i < highlightEnd; }

    uint64_t* editAddress;
    TBuffer* buffer;
    int blankIsOnes;
    uint64_t size;
    uint8_t page[kPageSize] = {};
    uint8_t loadedPage[kPageSize] = {};
    int pageSize = kPageSize;
    int valid = 0;
    int dirty = 0;
    int radix = 16;
    // The page Ctrl+Page Down shows: its last row starts at the size with the low four
    // bits cleared; 0 for a buffer of less than 256 bytes.
    uint64_t lastPageStart = 0;
    int cursor = 0; // 0..255: row cursor / 16, column cursor % 16
    int highlight = 0;
    int highlightStart = 0;
    int highlightEnd = 0;
};

// The last page start of a size (see lastPageStart).
uint64_t LastPageStart(uint64_t size);
