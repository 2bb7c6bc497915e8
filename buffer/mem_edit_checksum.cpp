/*
 * Formats a range checksum as caption text and maps page addresses to int scroll positions and
 * back. Update chooses between the buffer's own checksum and a sum over the cut range, then passes
 * the result to ChecksumCaption. The scale's constructor fixes the shift, last row and maximum
 * that Position and Address both rely on.
 */
#include "buffer/mem_edit_checksum.h"

#include "buffer/buffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

std::string ChecksumCaption(uint32_t sum, int radix)
{
    char text[32];
    // Unsigned: sums of 2^31 and more are not negative numbers.
    if (radix == 10)
        std::snprintf(text, sizeof text, "ChkSum-D (%010u)", sum);
    else
        std::snprintf(text, sizeof text, "ChkSum-H (%08X)", sum);
    return text;
}

void TEditorChecksum::Update(TBuffer& buffer, const ChecksumRange& range, uint64_t size, int radix)
{
    if (range.from == lastFrom && range.to == lastTo)
        return;
    if (range.from == 0 && range.to + 1 == buffer.size) {
        rangeChecksum = buffer.Checksum();
    } else {
        // Both ends are inclusive: size 256 cuts 128..511 to 128..255. Without the test, size 0
        // would wrap to the largest address.
        const uint64_t last = size > 0 ? size - 1 : 0;
        rangeChecksum = buffer.Sum(std::min(range.from, last), std::min(range.to, last));
    }
    checksumText = ChecksumCaption(rangeChecksum, radix);
}

TEditorScrollScale::TEditorScrollScale(uint64_t size)
{
    // The thumb's far end shows the last full page, as a scroll bar whose page is 256.
    const uint64_t last = size > kEditorPage ? size - kEditorPage : 0;
    lastRow_ = last & ~uint64_t{15};
    while ((last >> shift_) > static_cast<uint64_t>(INT_MAX))
        ++shift_;
    maximum_ = static_cast<int>(last >> shift_);
}

int TEditorScrollScale::Position(uint64_t page) const
{
    return static_cast<int>(std::min<uint64_t>(page >> shift_, static_cast<uint64_t>(maximum_)));
}

uint64_t TEditorScrollScale::Address(int position, uint64_t page) const
{
    const int at = std::clamp(position, 0, maximum_);
    // Shifting back loses the bits below shift_, so the maximum uses the stored row.
    const uint64_t row = at == maximum_ ? lastRow_ : static_cast<uint64_t>(at) << shift_;
    return row | (page & 15);
}
