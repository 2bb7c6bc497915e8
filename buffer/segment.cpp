// One segment file of a buffer: opened without truncation, lengthened with 0xFF bytes
// as far as the buffer reaches into it.
#include "buffer/buffer.h"

#include "core/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFillChunk = 0x100000;

} // namespace

TBufferSegment::TBufferSegment(TBuffer* owner_, uint64_t base_, const char* fileName) : owner(owner_), base(base_)
{
    // Segment 0 carries the lock of the whole buffer: one user of a name at a time.
    int f = OpenFile(fileName, base == 0);
    if (f < 0)
        return;
    struct stat st {};
    if (::fstat(f, &st) != 0) {
        LogMessage(LOG_Error, "Cannot not open file : %s !", fileName);
        ::close(f);
        return;
    }
    fileLength = static_cast<uint64_t>(st.st_size);
    fd = f;
}

int TBufferSegment::Lengthen(uint64_t length, const char* fileName)
{
    if (length <= fileLength)
        return 1;
    // Written byte by byte rather than extended sparse: a full disk must never leave
    // zeros where 0xFF belongs. On failure the file returns to its old length.
    std::vector<uint8_t> ones(static_cast<size_t>(std::min<uint64_t>(kFillChunk, length - fileLength)), 0xFF);
    uint64_t at = fileLength;
    while (at < length) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(ones.size(), length - at));
        ssize_t w = ::pwrite(fd, ones.data(), n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            LogMessage(LOG_Error, "Buffer file write error : %s (%s) !", fileName,
                       std::strerror(w < 0 ? errno : ENOSPC));
            if (::ftruncate(fd, static_cast<off_t>(fileLength)) != 0) {
                // Nothing more can be done; the file is left as the disk allows.
            }
            return 0;
        }
        at += static_cast<uint64_t>(w);
    }
    fileLength = length;
    return 1;
}

TBufferSegment::~TBufferSegment()
{
    if (fd >= 0)
        ::close(fd);
}

int TBufferSegment::OpenFile(const char* fileName, bool lock)
{
    int f = ::open(fileName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (f < 0) {
        LogMessage(LOG_Error, "Cannot not open file : %s !", fileName);
        return -1;
    }
    if (lock && ::flock(f, LOCK_EX | LOCK_NB) != 0) {
        LogMessage(LOG_Error, "The buffer file %s is in use by another program !", fileName);
        ::close(f);
        return -1;
    }
    return f;
}

int TBufferSegment::ReadAt(void* destination, uint64_t offset, size_t count) const
{
    return ReadFd(fd, destination, offset, count);
}

int TBufferSegment::WriteAt(const void* source, uint64_t offset, size_t count)
{
    return WriteFd(fd, source, offset, count);
}

namespace {

// pread or pwrite until every byte moved; 1, or 0 on an error or an early end.
template <class Io, class Pointer>
int MoveAll(Io io, int f, Pointer p, uint64_t offset, size_t count)
{
    while (count > 0) {
        ssize_t n = io(f, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<size_t>(n);
    }
    return 1;
}

} // namespace

int TBufferSegment::ReadFd(int f, void* destination, uint64_t offset, size_t count)
{
    return MoveAll(::pread, f, static_cast<uint8_t*>(destination), offset, count);
}

int TBufferSegment::WriteFd(int f, const void* source, uint64_t offset, size_t count)
{
    return MoveAll(::pwrite, f, static_cast<const uint8_t*>(source), offset, count);
}
