// TBuffer::Search: a prefix-function (KMP) matcher over windows of the buffer; the matcher
// state carries across windows and segment ends, so no overlap is ever missed.
#include "buffer/buffer.h"

#include <algorithm>

namespace {

struct Matcher {
    uint8_t p[50];
    int fail[50];
    int length;
    int state = 0;

    Matcher(const uint8_t* pattern, int n, bool reversed) : length(n)
    {
        for (int i = 0; i < n; ++i)
            p[i] = reversed ? pattern[n - 1 - i] : pattern[i];
        fail[0] = 0;
        for (int i = 1, k = 0; i < n; ++i) {
            while (k > 0 && p[i] != p[k])
                k = fail[k - 1];
            if (p[i] == p[k])
                ++k;
            fail[i] = k;
        }
    }
    // True when the byte completes a match.
    bool Step(uint8_t c)
    {
        while (state > 0 && p[state] != c)
            state = fail[state - 1];
        if (p[state] == c)
            ++state;
        if (state == length) {
            state = fail[length - 1];
            return true;
        }
        return false;
    }
};

} // namespace

int TBuffer::Search(BufferSearch& search)
{
    const int n = search.length;
    if (!open_ || n <= 0 || n > static_cast<int>(sizeof search.pattern) || size == 0)
        return 0;
    uint8_t* work = WorkArea();
    const uint64_t window = work_.size();
    if (search.forward) {
        if (search.position >= size)
            return 0;
        Matcher m(search.pattern, n, false);
        for (uint64_t at = search.position; at < size;) {
            size_t count = static_cast<size_t>(std::min(window, size - at));
            if (!ReadRaw(work, at, count))
                return 0;
            for (size_t i = 0; i < count; ++i) {
                if (m.Step(work[i])) {
                    uint64_t last = at + i;
                    search.match = last + 1 - static_cast<uint64_t>(n);
                    search.position = last + 1;
                    return 1;
                }
            }
            at += count;
        }
        return 0;
    }
    Matcher m(search.pattern, n, true);
    uint64_t high = std::min(search.position, size - 1) + 1; // scan [.., high) downward
    while (high > 0) {
        size_t count = static_cast<size_t>(std::min(window, high));
        uint64_t low = high - count;
        if (!ReadRaw(work, low, count))
            return 0;
        for (size_t i = count; i-- > 0;) {
            if (m.Step(work[i])) {
                uint64_t first = low + i;
                search.match = first;
                search.position = first > 0 ? first - 1 : 0;
                return 1;
            }
        }
        high = low;
    }
    return 0;
}
