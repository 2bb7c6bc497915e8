// TBuffer::Search over windows of the buffer. Each window starts with the last
// length - 1 bytes of the window before it, so a match across a window edge or a segment
// end is found and no overlapping candidate is skipped. Backward searches look for the
// reversed pattern in the reversed window: the first hit there is the last one here.
#include "buffer/buffer.h"

#include <algorithm>
#include <cstring>
#include <string.h>
#include <vector>

int TBuffer::Search(BufferSearch& search)
{
    const int n = search.length;
    if (!open_ || n <= 0 || n > static_cast<int>(sizeof search.pattern) || size == 0)
        return 0;
    uint8_t* work = WorkArea();
    const uint64_t keepMax = static_cast<uint64_t>(n - 1);
    const uint64_t room = work_.size() - keepMax; // new bytes per window
    if (search.forward) {
        if (search.position >= size)
            return 0;
        uint64_t carry = 0;
        for (uint64_t at = search.position; at < size;) {
            const uint64_t count = std::min(room, size - at);
            if (!ReadRaw(work + carry, at, static_cast<size_t>(count)))
                return 0;
            const uint64_t total = carry + count;
            const void* hit = ::memmem(work, total, search.pattern, static_cast<size_t>(n));
            if (hit) {
                const uint64_t first = at - carry + static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - work);
                search.match = first;
                search.position = first + static_cast<uint64_t>(n);
                return 1;
            }
            const uint64_t keep = std::min(keepMax, total);
            std::memmove(work, work + total - keep, static_cast<size_t>(keep));
            carry = keep;
            at += count;
        }
        return 0;
    }
    uint8_t reversed[sizeof search.pattern];
    std::reverse_copy(search.pattern, search.pattern + n, reversed);
    std::vector<uint8_t> flipped(work_.size());
    uint64_t carry = 0; // flipped[0..carry) hold the lowest bytes of the window above
    uint64_t high = std::min(search.position, size - 1) + 1;
    while (high > 0) {
        const uint64_t count = std::min(room, high);
        const uint64_t low = high - count;
        if (!ReadRaw(work, low, static_cast<size_t>(count)))
            return 0;
        std::reverse_copy(work, work + count, flipped.data() + carry);
        const uint64_t total = carry + count;
        const void* hit = ::memmem(flipped.data(), total, reversed, static_cast<size_t>(n));
        if (hit) {
            // Flipped index t holds address high + carry - 1 - t.
            const uint64_t t = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - flipped.data());
            const uint64_t first = high + carry - 1 - t - keepMax;
            search.match = first;
            search.position = first > 0 ? first - 1 : 0;
            return 1;
        }
        const uint64_t keep = std::min(keepMax, total);
        std::memmove(flipped.data(), flipped.data() + total - keep, static_cast<size_t>(keep));
        carry = keep;
        high = low;
    }
    return 0;
}
