// TBuffer: addressing, reads and writes, sizing and renaming.
#include "buffer/buffer.h"

#include "core/messages.h"
#include "core/system_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Maps a flat 64-bit address range onto equal-sized segment files: the address divided by
// segmentSize picks the file, the remainder the offset in it. Reach opens and lengthens files
// before size is raised. Read and Write clip to size, then ReadRaw and WriteRaw split the range at
// segment ends. Cached block sums follow the data, so a failed write must drop those it may have
// made wrong. File names, the segment table and the block table all derive from path, segmentSize
// and blockSize_, which must be set before Reach first runs.
TBuffer* theMainBuffer = nullptr;

namespace {

uint32_t defaultSegmentSize = TBuffer::kSegmentSize;

// A power of two has a single bit set, so s & (s - 1) is 0: 8192 passes, 6000 fails. This also
// lets blocks divide a segment evenly.
bool ValidSegmentSize(uint32_t s) { return s >= 4096 && (s & (s - 1)) == 0; }

void SegmentFileName(char* out, size_t cap, const char* path, uint32_t index)
{
    // The index is hexadecimal with at least three digits: segment 10 is ".00a", segment 256 is
    // ".100".
    std::snprintf(out, cap, "%s.%03x", path, index);
}

} // namespace

void TBuffer::SetDefaultSegmentSize(uint32_t s) { defaultSegmentSize = ValidSegmentSize(s) ? s : kSegmentSize; }

uint32_t TBuffer::DefaultSegmentSize() { return defaultSegmentSize; }

TBuffer::TBuffer(uint64_t newSize, const char* name, uint32_t segSize)
{
    segmentSize = ValidSegmentSize(segSize) ? segSize : defaultSegmentSize;
    // Capped so that a block never spans two segment files; a 4096-byte segment is then a single
    // block.
    blockSize_ = std::min(kBlockSize, segmentSize);
    std::snprintf(path, sizeof path, "%s%s", theSystemState.dataDir, name ? name : "");
    lastRange = new ChecksumRange;
    if (newSize > kMaxSize) {
        LogMessage(LOG_Error, "Buffer size %llXh exceeds the limit %llXh !", static_cast<unsigned long long>(newSize),
                   static_cast<unsigned long long>(kMaxSize));
        newSize = 0;
    }
    size = newSize;
    // If Reach fails, size still holds the requested value, but open_ is 0 and makes Read, Write
    // and SetSize refuse.
    open_ = Reach(size);
}

TBuffer::~TBuffer()
{
    for (uint32_t k = 0; k < segmentCount; ++k)
        delete segments[k];
    delete[] segments;
    delete lastRange;
}

int TBuffer::AddSegments(uint32_t wanted)
{
    if (wanted <= segmentCount)
        return 1;
    auto** grown = new TBufferSegment*[wanted];
    for (uint32_t k = 0; k < segmentCount; ++k)
        grown[k] = segments[k];
    int ok = 1;
    uint32_t k = segmentCount;
    for (; k < wanted; ++k) {
        char name[1100];
        SegmentFileName(name, sizeof name, path, k);
        auto* seg = new TBufferSegment(this, static_cast<uint64_t>(k) * segmentSize, name);
        if (!seg->IsOpen()) {
            delete seg;
            // Segments opened before the failure are kept. With 2 present and 5 wanted, a failure
            // at index 3 leaves segmentCount at 3.
            ok = 0;
            break;
        }
        grown[k] = seg;
    }
    delete[] segments;
    segments = grown;
    segmentCount = k;
    // Existing entries keep their sums; new ones start with valid 0, because a newly opened file
    // may already hold data.
    blocks_.resize(static_cast<size_t>(segmentCount) * (segmentSize / blockSize_));
    return ok;
}

// Opens the segments a buffer of newSize has and lengthens each file to the whole blocks
// newSize reaches in it.
int TBuffer::Reach(uint64_t newSize)
{
    // One more than the full segments, so size 0 still has segment 0. With 4096-byte segments,
    // sizes 5000 and 8192 give 2 and 3.
    const uint32_t wanted = static_cast<uint32_t>(newSize / segmentSize + 1);
    if (!AddSegments(wanted))
        return 0;
    const uint64_t bs = blockSize_;
    const uint64_t perSegment = segmentSize / bs;
    for (uint32_t k = 0; k < wanted; ++k) {
        const uint64_t base = static_cast<uint64_t>(k) * segmentSize;
        if (newSize <= base)
            break;
        // Rounded up to whole blocks within the segment: with 65536-byte blocks, 70000 bytes need
        // a file of 131072.
        const uint64_t length = std::min<uint64_t>(segmentSize, (newSize - base + bs - 1) / bs * bs);
        TBufferSegment& seg = *segments[k];
        const uint64_t old = seg.fileLength;
        if (length <= old)
            continue;
        char name[1100];
        SegmentFileName(name, sizeof name, path, k);
        if (!seg.Lengthen(length, name))
            return 0;
        // The blocks the file just gained whole are known to be 0xFF.
        for (uint64_t b = (old + bs - 1) / bs; b < length / bs; ++b) {
            // The loop starts past a block the old file covered only in part, since that one mixes
            // old data with 0xFF. Growing from 70000 to 196608 bytes marks block 2 but not block
            // 1.
            Block& blk = blocks_[static_cast<size_t>(k * perSegment + b)];
            blk.sum = 0xFFu * blockSize_;
            // Equal neighbouring bytes xor to 0, so the difference sum is 0.
            blk.diff = 0;
            blk.first = blk.last = 0xFF;
            blk.valid = 1;
        }
    }
    return 1;
}

int TBuffer::SetSize(uint64_t newSize)
{
    if (newSize > kMaxSize) {
        LogMessage(LOG_Error, "Buffer size %llXh exceeds the limit %llXh !", static_cast<unsigned long long>(newSize),
                   static_cast<unsigned long long>(kMaxSize));
        return 0;
    }
    // A growth the disk refuses fails, but the buffer stays usable at its old size.
    if (!open_ || !Reach(newSize))
        return 0;
    // Set only after Reach succeeds. Files lengthened before a failure stay longer, while Read and
    // Write still stop at the old size.
    size = newSize;
    modified = 1;
    checksumDirty = 1;
    return 1;
}

namespace {

// Splits [address, address + count) at the segment ends: move(segment index, offset in
// the segment, bytes before the piece, piece length) for each piece while it succeeds.
template <class Move>
bool EachPiece(uint64_t address, size_t count, uint64_t segmentSize, Move move)
{
    // With 4096-byte segments, 200 bytes at address 4000 become 96 bytes at offset 4000 of segment
    // 0 and 104 at offset 0 of segment 1. A count of 0 succeeds without calling move.
    for (size_t done = 0; done < count;) {
        const uint64_t at = address + done;
        const uint64_t offset = at % segmentSize;
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count - done, segmentSize - offset));
        if (!move(at / segmentSize, offset, done, piece))
            return false;
        done += piece;
    }
    return true;
}

} // namespace

int TBuffer::ReadRaw(void* destination, uint64_t address, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (EachPiece(address, count, segmentSize, [&](uint64_t index, uint64_t offset, size_t done, size_t piece) {
            return index < segmentCount && segments[index]->ReadAt(d + done, offset, piece);
        }))
        return 1;
    LogMessage(LOG_Error, "Buffer file read error : %s !", path);
    return 0;
}

int TBuffer::WriteRaw(const void* source, uint64_t address, size_t count)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint64_t failedAt = address;
    if (EachPiece(address, count, segmentSize, [&](uint64_t index, uint64_t offset, size_t done, size_t piece) {
            // Recorded before each attempt, so after a failure it is the start of the piece that
            // failed; earlier pieces were written in full.
            failedAt = address + done;
            return index < segmentCount && segments[index]->WriteAt(s + done, offset, piece);
        }))
        return 1;
    // The blocks may hold part of the data now: their sums are unknown.
    const uint64_t b0 = failedAt / blockSize_, b1 = (address + count + blockSize_ - 1) / blockSize_;
    for (uint64_t b = b0; b < b1 && b < blocks_.size(); ++b)
        blocks_[b].valid = 0;
    LogMessage(LOG_Error, "Buffer file write error : %s !", path);
    return 0;
}

uint32_t TBuffer::Read(void* destination, uint64_t address, uint32_t count)
{
    if (!open_ || address >= size)
        return 0;
    // Cannot underflow, as address is below size here. With size 100, reading 20 bytes at 90
    // returns 10.
    if (count > size - address)
        count = static_cast<uint32_t>(size - address);
    return ReadRaw(destination, address, count) ? count : 0;
}

uint32_t TBuffer::Write(const void* source, uint64_t address, uint32_t count, int /*flushEach*/)
{
    // Data reaches the OS with every write, so flushing has nothing left to do.
    if (!open_ || address > size)
        return 0;
    // Write never grows the buffer; at address == size the count becomes 0.
    if (count > size - address)
        count = static_cast<uint32_t>(size - address);
    modified = 1;
    checksumDirty = 1;
    if (count == 0)
        return 0;
    // Must come before WriteRaw, whose failure path has to have the last word on which blocks are
    // valid.
    NoteWrite(static_cast<const uint8_t*>(source), address, count);
    return WriteRaw(source, address, count) ? count : 0;
}

int TBuffer::Flush() { return open_; }

uint8_t* TBuffer::WorkArea()
{
    // Allocated on first use and then kept. Copy and Rename share it, so its contents must not be
    // relied on between calls.
    if (work_.empty())
        work_.resize(0x400000);
    return work_.data();
}

int TBuffer::Rename(const char* name)
{
    char newPath[1024];
    std::snprintf(newPath, sizeof newPath, "%s%s", theSystemState.dataDir, name ? name : "");
    if (std::strcmp(newPath, path) == 0)
        return 1;
    if (!open_)
        return 0;
    // Open and fill every new file first; only then let go of the old ones.
    std::vector<int> fresh;
    int ok = 1;
    uint8_t* work = WorkArea();
    for (uint32_t k = 0; k < segmentCount && ok; ++k) {
        char fileName[1100];
        SegmentFileName(fileName, sizeof fileName, newPath, k);
        int f = TBufferSegment::OpenFile(fileName, k == 0);
        if (f < 0) {
            ok = 0;
            break;
        }
        // Stored before the copy starts, so the failure path also empties and closes a file that
        // was only partly filled.
        fresh.push_back(f);
        TBufferSegment& old = *segments[k];
        // Cuts off any longer contents already stored under the new name. The length is the
        // file's, not the buffer's, so bytes above size move too.
        if (::ftruncate(f, static_cast<off_t>(old.fileLength)) != 0)
            ok = 0;
        for (uint64_t at = 0; ok && at < old.fileLength; at += work_.size()) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(work_.size(), old.fileLength - at));
            ok = old.ReadAt(work, at, n) && TBufferSegment::WriteFd(f, work, at, n);
        }
        if (!ok)
            LogMessage(LOG_Error, "Buffer file write error : %s !", fileName);
    }
    if (!ok) {
        // A half-copied file must not pass for contents later: empty it (it is refilled
        // with 0xFF when next used).
        for (int f : fresh) {
            if (::ftruncate(f, 0) != 0) {
                // Reported above; nothing more to do.
            }
            ::close(f);
        }
        return 0;
    }
    for (uint32_t k = 0; k < segmentCount; ++k) {
        ::close(segments[k]->fd);
        // Only the descriptor changes: the contents are identical, so fileLength and the cached
        // block sums still hold.
        segments[k]->fd = fresh[k];
    }
    // Later growth builds its file names from path, so it changes only once every segment uses its
    // new file.
    std::snprintf(path, sizeof path, "%s", newPath);
    return 1;
}

int RenameMainBuffer(const char* name) { return theMainBuffer ? theMainBuffer->Rename(name) : 0; }
