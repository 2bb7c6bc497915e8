// TBuffer::Search over windows of the buffer. Each window starts (forward) or ends
// (backward) with the length - 1 bytes of the window before it, so a match across a
// window edge or a segment end is found and no overlapping candidate is skipped.
//
// Candidates come from memchr (memrchr backward) on the pattern byte that is rarest in a
// sample of the window, each checked with memcmp. When that byte is common, or the
// candidates turn out to be many, memmem takes the rest of the window (backward: on the
// reversed bytes), which keeps a linear bound on repetitive data.
#include "buffer/buffer.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace {

constexpr size_t kSampleStride = 509; // prime, so no short period of the data hides a byte
constexpr uint32_t kDenseShare = 16;  // anchor byte in more than 1/16 of the samples

struct Anchor {
    size_t index = 0; // in the pattern
    bool dense = false;
};

Anchor ChooseAnchor(const uint8_t* data, size_t count, const uint8_t* pattern, size_t n)
{
    uint32_t seen[256] = {};
    uint32_t samples = 0;
    for (size_t i = 0; i < count; i += kSampleStride, ++samples)
        ++seen[data[i]];
    Anchor a;
    for (size_t i = 1; i < n; ++i)
        if (seen[pattern[i]] < seen[pattern[a.index]])
            a.index = i;
    a.dense = seen[pattern[a.index]] * kDenseShare > samples;
    return a;
}

// Candidates allowed before memmem takes over.
size_t Budget(size_t count) { return count / 64 + 64; }

// Offset of the first match in data[0, count), or -1.
ptrdiff_t FindFirst(const uint8_t* data, size_t count, const uint8_t* pattern, size_t n)
{
    if (count < n)
        return -1;
    const Anchor a = ChooseAnchor(data, count, pattern, n);
    const uint8_t* p = data + a.index; // anchor of the first possible start
    const uint8_t* end = data + count - n + a.index + 1;
    for (size_t budget = a.dense ? 0 : Budget(count); budget > 0 && p < end; --budget) {
        p = static_cast<const uint8_t*>(std::memchr(p, pattern[a.index], static_cast<size_t>(end - p)));
        if (!p)
            return -1;
        if (std::memcmp(p - a.index, pattern, n) == 0)
            return p - a.index - data;
        ++p;
    }
    if (p >= end)
        return -1;
    const uint8_t* from = p - a.index;
    const void* hit = ::memmem(from, static_cast<size_t>(data + count - from), pattern, n);
    return hit ? static_cast<const uint8_t*>(hit) - data : -1;
}

// Offset of the last match in data[0, count), or -1; `flipped` holds count bytes.
ptrdiff_t FindLast(const uint8_t* data, size_t count, const uint8_t* pattern, size_t n, uint8_t* flipped)
{
    if (count < n)
        return -1;
    const Anchor a = ChooseAnchor(data, count, pattern, n);
    // Anchors of the starts still possible lie in [index, high).
    size_t high = count - n + a.index + 1;
    for (size_t budget = a.dense ? 0 : Budget(count); budget > 0 && high > a.index; --budget) {
        const void* q = ::memrchr(data + a.index, pattern[a.index], high - a.index);
        if (!q)
            return -1;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(q) - data);
        if (std::memcmp(data + at - a.index, pattern, n) == 0)
            return static_cast<ptrdiff_t>(at - a.index);
        high = at;
    }
    if (high <= a.index)
        return -1;
    // Starts below high - index remain: their bytes end at high - index + n - 1.
    const size_t rest = high - a.index + n - 1;
    uint8_t reversed[sizeof BufferSearch::pattern];
    std::reverse_copy(pattern, pattern + n, reversed);
    std::reverse_copy(data, data + rest, flipped);
    const void* hit = ::memmem(flipped, rest, reversed, n);
    if (!hit)
        return -1;
    // Flipped index t holds offset rest - 1 - t.
    const size_t t = static_cast<size_t>(static_cast<const uint8_t*>(hit) - flipped);
    return static_cast<ptrdiff_t>(rest - 1 - t - (n - 1));
}

} // namespace

int TBuffer::Search(BufferSearch& search, const BufferProgress& progress)
{
    const int length = search.length;
    if (!open_ || length <= 0 || length > static_cast<int>(sizeof search.pattern) || size == 0)
        return 0;
    const size_t n = static_cast<size_t>(length);
    uint8_t* work = WorkArea();
    const uint64_t keepMax = n - 1;
    const uint64_t room = work_.size() - keepMax; // new bytes per window
    uint64_t scanned = 0;
    if (search.forward) {
        if (search.position >= size)
            return 0;
        uint64_t carry = 0; // work[0, carry) hold the last bytes of the window before
        for (uint64_t at = search.position; at < size;) {
            const uint64_t count = std::min(room, size - at);
            if (!ReadRaw(work + carry, at, static_cast<size_t>(count)))
                return 0;
            const uint64_t total = carry + count;
            const ptrdiff_t hit = FindFirst(work, static_cast<size_t>(total), search.pattern, n);
            if (hit >= 0) {
                const uint64_t first = at - carry + static_cast<uint64_t>(hit);
                search.match = first;
                search.position = first + n;
                return 1;
            }
            const uint64_t keep = std::min(keepMax, total);
            std::memmove(work, work + total - keep, static_cast<size_t>(keep));
            carry = keep;
            at += count;
            scanned += count;
            if (at < size && progress && !progress(scanned))
                return 0;
        }
        return 0;
    }
    if (flipped_.size() < work_.size())
        flipped_.resize(work_.size());
    uint8_t above[sizeof search.pattern]; // the lowest bytes of the window above
    uint64_t carry = 0;
    uint64_t high = std::min(search.position, size - 1) + 1;
    while (high > 0) {
        const uint64_t count = std::min(room, high);
        const uint64_t low = high - count;
        if (!ReadRaw(work, low, static_cast<size_t>(count)))
            return 0;
        std::memcpy(work + count, above, static_cast<size_t>(carry));
        const uint64_t total = count + carry;
        const ptrdiff_t hit = FindLast(work, static_cast<size_t>(total), search.pattern, n, flipped_.data());
        if (hit >= 0) {
            const uint64_t first = low + static_cast<uint64_t>(hit);
            search.match = first;
            search.position = first > 0 ? first - 1 : 0;
            return 1;
        }
        carry = std::min(keepMax, total);
        std::memcpy(above, work, static_cast<size_t>(carry));
        high = low;
        scanned += count;
        if (high > 0 && progress && !progress(scanned))
            return 0;
    }
    return 0;
}
