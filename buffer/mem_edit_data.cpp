/*
 * Holds one page of the buffer in memory while it is edited. ReloadPage fills page and loadedPage
 * alike, edits then change page and set dirty, and Commit or Undo makes the two agree again over
 * the bytes read. The page address lives with the caller and is changed here through the pointer.
 */
#include "buffer/mem_edit_data.h"

#include "buffer/buffer.h"

#include <algorithm>
#include <cstring>

uint64_t LastPageStart(uint64_t size)
{
    // For size 0x1234 the last row is 0x1230 and the page starts 240 bytes earlier, at 0x1140.
    const uint64_t lastRow = size & ~uint64_t{15};
    const uint64_t below = CMemEditData::kPageSize - 16;
    return lastRow > below ? lastRow - below : 0;
}

CMemEditData::CMemEditData(uint64_t* editAddress_, TBuffer* buffer_, int blankIsOnes_, uint64_t size_)
    : editAddress(editAddress_), buffer(buffer_), blankIsOnes(blankIsOnes_), size(size_),
      lastPageStart(LastPageStart(size_))
{
    if (*editAddress >= size)
        *editAddress = 0;
    ReloadPage();
}

CMemEditData::~CMemEditData() { Commit(); }

void CMemEditData::ReloadPage()
{
    std::memset(page, 0, sizeof page);
    valid = 0;
    // The test against size also keeps size - *editAddress from wrapping.
    if (*editAddress < size && buffer) {
        const uint64_t inside = std::min<uint64_t>(kPageSize, size - *editAddress);
        valid = static_cast<int>(buffer->Read(page, *editAddress, static_cast<uint32_t>(inside)));
    }
    std::memcpy(loadedPage, page, sizeof page);
    dirty = 0;
}

int CMemEditData::GoTo(uint64_t address)
{
    if (address >= size)
        return 0;
    // Commit writes to *editAddress, so it has to run before the address changes; ReloadPage would
    // then overwrite the edits.
    Commit();
    ClearHighlight();
    *editAddress = address;
    ReloadPage();
    return 1;
}

void CMemEditData::Commit()
{
    if (!dirty)
        return;
    if (valid > 0 && buffer)
        buffer->Write(page, *editAddress, static_cast<uint32_t>(valid), 1);
    std::memcpy(loadedPage, page, static_cast<size_t>(valid));
    dirty = 0;
}

void CMemEditData::Undo()
{
    if (!dirty)
        return;
    std::memcpy(page, loadedPage, sizeof page);
    dirty = 0;
}

void CMemEditData::SetHighlight(int start, int end)
{
    highlightStart = std::clamp(start, 0, kPageSize);
    // The lower bound is the start just cut, so an end before the start gives an empty mark.
    highlightEnd = std::clamp(end, highlightStart, kPageSize);
    highlight = 1;
}
