// TBuffer sums, checksum, fill and swap, with the per-block sum cache.
#include "buffer/buffer.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace {
// Upper bound on the blocks one mapping in CacheBlocks takes in. It keeps the mapped length at 64
// blocks or less however long the run of unknown blocks is.
constexpr uint64_t kMapBlocks = 64;
}

// Blocks that [address, address + count) covers whole get their sums from `known`
// (block, offset of the block in the range); blocks it covers in part become unknown.
template <class Known>
void TBuffer::NoteBlocks(uint64_t address, uint64_t count, Known known)
{
    const uint64_t bs = blockSize_;
    const uint64_t end = address + count;
    // Starts at the block holding `address`, which may begin before it. The second test leaves out
    // bytes past the last cache entry, which have no Block to update.
    for (uint64_t b = address / bs; b * bs < end && b < blocks_.size(); ++b) {
        const uint64_t start = b * bs;
        Block& blk = blocks_[b];
        // With 4096-byte blocks, a write of 8192 bytes at 1000 touches blocks 0, 1 and 2. Only
        // block 1 (4096 to 8191) lies wholly inside, at offset 3096 of the data; 0 and 2 become
        // unknown and are read again when next needed.
        if (start >= address && start + bs <= end) {
            known(blk, start - address);
            blk.valid = 1;
        } else {
            blk.valid = 0;
        }
    }
}

// `data` holds the bytes for `address` onward, so a wholly covered block is summed straight from
// memory and needs no later read.
void TBuffer::NoteWrite(const uint8_t* data, uint64_t address, size_t count)
{
    const uint64_t bs = blockSize_;
    NoteBlocks(address, count, [&](Block& blk, uint64_t at) {
        const uint8_t* p = data + at;
        // Seeding the difference with the block's own first byte makes that byte count 0. The
        // stored diff then doesn't depend on the block before, so a write leaves the neighbours'
        // entries correct; TotalSums adds the joins from first and last.
        SumAndDiff(p, bs, p[0], blk.sum, blk.diff);
        blk.first = p[0];
        blk.last = p[bs - 1];
    });
}

void TBuffer::NoteFill(uint8_t value, uint64_t address, uint64_t count)
{
    const uint64_t bs = blockSize_;
    NoteBlocks(address, count, [&](Block& blk, uint64_t) {
        // The product is formed in 64 bits and cut to 32, the same wrap-around a byte-by-byte
        // 32-bit sum has. Equal neighbours differ by 0, hence the zero diff.
        blk.sum = static_cast<uint32_t>(value * bs);
        blk.diff = 0;
        blk.first = blk.last = value;
    });
}

// Makes the entries of blocks [firstBlock, endBlock) valid, reading only those that are not. On a
// failed read it returns 0, but the blocks summed before it stay valid, so a later call resumes
// from there.
int TBuffer::CacheBlocks(uint64_t firstBlock, uint64_t endBlock)
{
    endBlock = std::min<uint64_t>(endBlock, blocks_.size());
    const uint64_t bs = blockSize_;
    uint8_t* work = WorkArea();
    // Windows that stay in the core cache between the copy and the sums.
    const uint64_t perWindow = std::max<uint64_t>(1, std::min<uint64_t>(work_.size(), 0x40000) / bs);
    uint64_t b = firstBlock;
    while (b < endBlock) {
        if (blocks_[b].valid) {
            ++b;
            continue;
        }
        uint64_t run = 1;
        // First block of the next segment. Each segment has its own file descriptor, so one
        // mapping cannot run on into the following one.
        const uint64_t segmentEnd = (b * bs / segmentSize + 1) * segmentSize / bs;
        while (b + run < endBlock && b + run < segmentEnd && run < kMapBlocks && !blocks_[b + run].valid)
            ++run;
        // Mapped rather than copied: the page cache is summed in place.
        const TBufferSegment& seg = *segments[b * bs / segmentSize];
        const size_t length = static_cast<size_t>(run * bs);
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, seg.fd,
                           static_cast<off_t>(b * bs % segmentSize));
        const uint8_t* data = static_cast<const uint8_t*>(map);
        if (map == MAP_FAILED) {
            // When mapping fails the blocks are read into the work area instead. The run shrinks
            // to what fits there, and the outer loop picks up the remaining blocks on its next
            // passes.
            if (!ReadRaw(work, b * bs, std::min<uint64_t>(run, perWindow) * bs))
                return 0;
            run = std::min<uint64_t>(run, perWindow);
            data = work;
        }
        for (uint64_t i = 0; i < run; ++i) {
            const uint8_t* p = data + i * bs;
            Block& blk = blocks_[b + i];
            SumAndDiff(p, bs, p[0], blk.sum, blk.diff);
            blk.first = p[0];
            blk.last = p[bs - 1];
            blk.valid = 1;
        }
        if (map != MAP_FAILED)
            ::munmap(map, length);
        b += run;
    }
    return 1;
}

// Adds to `sum` rather than setting it, so Sum can collect the head, the cached blocks and the
// tail in one variable. A count of 0 reads nothing and returns 1.
int TBuffer::SumDirect(uint64_t address, uint64_t count, uint32_t& sum)
{
    uint8_t* work = WorkArea();
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, work_.size()));
        if (!ReadRaw(work, address, n))
            return 0;
        sum += ByteSum(work, n);
        address += n;
        count -= n;
    }
    return 1;
}

// Both ends are inclusive and may come in either order. Whole blocks come from the cache, and only
// the ragged ends are read directly.
uint32_t TBuffer::Sum(uint64_t a, uint64_t b)
{
    if (a > b)
        std::swap(a, b);
    // Cut at the logical end: nothing of the padding beyond it is summed.
    if (!open_ || a >= size)
        return 0;
    b = std::min(b, size - 1);
    const uint64_t bs = blockSize_;
    const uint64_t end = b + 1;
    // Rounds the start up and the end down to whole blocks. With 4096-byte blocks, 1000 to 9999
    // gives firstFull 1 and endFull 2: block 1 comes from the cache, 1000 to 4095 and 8192 to 9999
    // are read.
    const uint64_t firstFull = (a + bs - 1) / bs;
    const uint64_t endFull = end / bs;
    uint32_t sum = 0;
    // No whole block lies inside. For 100 to 200 firstFull is 1 and endFull 0, and the three-part
    // sum below would take in bytes outside the range.
    if (firstFull >= endFull) {
        SumDirect(a, end - a, sum);
        return sum;
    }
    SumDirect(a, firstFull * bs - a, sum);
    CacheBlocks(firstFull, endFull);
    for (uint64_t k = firstFull; k < endFull; ++k)
        sum += blocks_[k].sum;
    SumDirect(endFull * bs, end - endFull * bs, sum);
    return sum;
}

int TBuffer::TotalSums(uint32_t& sum, uint32_t& diff)
{
    sum = 0;
    diff = 0;
    // A closed buffer returns 0, an open empty one returns 1 with both sums 0.
    if (!open_ || size == 0)
        return open_;
    const uint64_t bs = blockSize_;
    const uint64_t full = size / bs;
    if (!CacheBlocks(0, full))
        return 0;
    uint8_t prev = 0;
    for (uint64_t k = 0; k < full; ++k) {
        const Block& blk = blocks_[k];
        sum += blk.sum;
        // Adds the join the block's own diff leaves out: a block starting with 0x10 after one
        // ending in 0x12 adds 0x02. The first block is joined to 0, so its first byte counts in
        // full.
        diff += blk.diff + static_cast<uint8_t>(blk.first ^ prev);
        prev = blk.last;
    }
    // The short last block has no use for a cache entry here; it is read each time and joined to
    // the last full block through `prev`.
    uint64_t tail = size - full * bs;
    if (tail > 0) {
        uint8_t* work = WorkArea();
        if (!ReadRaw(work, full * bs, tail))
            return 0;
        sum += ByteSum(work, tail);
        diff += XorDiffSum(work, tail, prev);
    }
    return 1;
}

uint32_t TBuffer::Checksum()
{
    uint32_t total = 0, diff = 0;
    bool haveTotals = false;
    // Runs TotalSums at most once per call, although both the checksum and diffSum below may ask
    // for it.
    auto totals = [&]() {
        if (!haveTotals)
            TotalSums(total, diff);
        haveTotals = true;
    };
    if (!range) {
        if (checksumDirty) {
            totals();
            checksum = total;
        }
    } else {
        if (!rangeChanged) {
            // Bit 0 of options switches the range on. While it is off on both sides, moved limits
            // don't matter and cause no new sum.
            uint32_t on = range->options & 1, was = lastRange->options & 1;
            if (on != was || (on && (range->from != lastRange->from || range->to != lastRange->to)))
                rangeChanged = 1;
        }
        if (checksumDirty || rangeChanged) {
            if (range->options & 1) {
                // The size test comes first because size - 1 would wrap for an empty buffer.
                checksum = size == 0 ? 0 : Sum(std::min(range->from, size - 1), std::min(range->to, size - 1));
            } else {
                totals();
                checksum = total;
            }
            rangeChanged = 0;
            *lastRange = *range;
        }
    }
    // diffSum covers the whole buffer even when the checksum covers a range. The dirty flag is
    // cleared only here, after the branches above have read it.
    if (checksumDirty) {
        totals();
        diffSum = diff;
        checksumDirty = 0;
    }
    return checksum;
}

int TBuffer::Fill(BufferRange& fill, const BufferProgress& progress)
{
    if (fill.from > fill.to)
        std::swap(fill.from, fill.to);
    int ok = open_;
    if (open_ && fill.from < size) {
        // `to` is inclusive. Adding 1 after the clamp keeps a `to` of the largest 64-bit value
        // from wrapping to 0.
        const uint64_t end = std::min(fill.to, size - 1) + 1;
        const uint8_t value = static_cast<uint8_t>(fill.value);
        uint8_t* work = WorkArea();
        // Set up once, since every chunk writes the same byte.
        std::memset(work, value, work_.size());
        for (uint64_t at = fill.from; at < end && ok;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(end - at, work_.size()));
            NoteFill(value, at, n);
            ok = WriteRaw(work, at, n);
            at += n;
            // Asked between chunks, not after the last, so a finished fill can't be turned into a
            // stopped one. Stopping returns 0 and keeps the chunks already written.
            if (ok && at < end && progress && !progress(at - fill.from))
                ok = 0;
        }
    }
    modified = 1;
    checksumDirty = 1;
    return ok;
}

namespace {

// Reverses the byte order of each group of w bytes in data[0, count), count a multiple
// of w; the common widths as byte swaps of whole words.
template <class Word, class Swap>
void SwapWords(uint8_t* data, size_t count, Swap swap)
{
    for (size_t i = 0; i < count; i += sizeof(Word)) {
        Word v;
        // Copied through a Word because data + i need not be aligned for it.
        std::memcpy(&v, data + i, sizeof v);
        v = swap(v);
        std::memcpy(data + i, &v, sizeof v);
    }
}

void ReverseGroups(uint8_t* data, size_t count, uint32_t w)
{
    switch (w) {
    case 2: return SwapWords<uint16_t>(data, count, [](uint16_t v) { return __builtin_bswap16(v); });
    case 4: return SwapWords<uint32_t>(data, count, [](uint32_t v) { return __builtin_bswap32(v); });
    case 8: return SwapWords<uint64_t>(data, count, [](uint64_t v) { return __builtin_bswap64(v); });
    default:
        // With w = 3 the bytes 1 2 3 4 5 6 become 3 2 1 6 5 4.
        for (size_t g = 0; g < count; g += w)
            std::reverse(data + g, data + g + w);
    }
}

} // namespace

int TBuffer::SwapBytes(BufferRange& swap, const BufferProgress& progress)
{
    if (swap.from > swap.to)
        std::swap(swap.from, swap.to);
    const uint32_t w = swap.value;
    if (w == 1)
        return 1;
    // A width of 0 has no groups; a group must fit the work area.
    if (w == 0 || !open_ || w > 0x400000)
        return 0;
    modified = 1;
    if (swap.from >= size)
        return 1;
    // Groups count from swap.from, not from address 0. For 10 to 20 with w = 4 the span is 11, so
    // 8 bytes are swapped and the last 3 stay.
    const uint64_t span = std::min(swap.to, size - 1) - swap.from + 1;
    // Only whole groups turn round; a shorter last group keeps its bytes.
    const uint64_t whole = span - span % w;
    uint8_t* work = WorkArea();
    // A multiple of w, so no group is split between two chunks: a 1000-byte work area with w = 3
    // gives 999.
    const uint64_t chunk = work_.size() - work_.size() % w;
    // Set before the first chunk: a read failure later leaves chunks already written.
    checksumDirty = 1;
    int ok = 1;
    for (uint64_t done = 0; done < whole && ok;) {
        size_t n = static_cast<size_t>(std::min(chunk, whole - done));
        uint64_t at = swap.from + done;
        if (!ReadRaw(work, at, n))
            return 0;
        ReverseGroups(work, n, w);
        // Must follow the reversal: a block's diff, first and last depend on byte order, even
        // where its sum doesn't.
        NoteWrite(work, at, n);
        ok = WriteRaw(work, at, n);
        done += n;
        if (ok && done < whole && progress && !progress(done))
            ok = 0;
    }
    return ok;
}
