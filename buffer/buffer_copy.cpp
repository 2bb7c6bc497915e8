// TBuffer::Copy: a buffer-to-buffer move that tolerates overlapping ranges.
#include "buffer/buffer.h"

#include <algorithm>

int TBuffer::Copy(BufferCopy& copy, const BufferProgress& progress)
{
    if (copy.from > copy.to)
        std::swap(copy.from, copy.to);
    if (copy.destination == copy.from)
        return open_;
    if (!open_)
        return 0;
    modified = 1;
    checksumDirty = 1;
    uint64_t count = 0;
    if (copy.from < size && copy.destination < size)
        count = std::min({copy.to - copy.from + 1, size - copy.from, size - copy.destination});
    // Moving down, the front goes first: each chunk's source lies above what was written
    // so far. Moving up, the back goes first for the same reason.
    const bool frontFirst = copy.destination < copy.from;
    uint8_t* work = WorkArea();
    const uint64_t chunk = work_.size();
    for (uint64_t done = 0; done < count;) {
        const uint32_t n = static_cast<uint32_t>(std::min(chunk, count - done));
        const uint64_t offset = frontFirst ? done : count - done - n;
        if (Read(work, copy.from + offset, n) != n || Write(work, copy.destination + offset, n, 1) != n)
            return 0;
        done += n;
        if (done < count && progress && !progress(done))
            return 0;
    }
    return 1;
}
