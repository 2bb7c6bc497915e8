// Image sinks that write in blocks, and the file image on disk.
#include "buffer/formats/formats.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::formats {
namespace {
// Gathers consecutive bytes in a heap block and passes them to Place when a write does not follow
// on or the block is full at its largest size. Write refuses an offset past size_, so the image
// grows without gaps. An error sets failed_, which turns away later writes until Reset. The last
// pending bytes reach the disk in Close, so its result also tells whether the image was stored.
constexpr size_t kFirstBlock = 1 << 16;
constexpr size_t kLargestBlock = 1 << 20;
} // namespace

// ---- BlockImageSink ----

BlockImageSink::~BlockImageSink() { ReleaseBlock(); }

void BlockImageSink::Reset(uint64_t size)
{
    size_ = size;
    failed_ = 0;
    pendingLength_ = 0;
}

void BlockImageSink::ReleaseBlock()
{
    std::free(pending_);
    pending_ = nullptr;
    capacity_ = 0;
    pendingLength_ = 0;
}

int BlockImageSink::FlushPending()
{
    if (pendingLength_ > 0 && !failed_ && !Place(pendingOffset_, pending_, pendingLength_))
        failed_ = 1;
    pendingLength_ = 0;
    return failed_ ? 0 : 1;
}

int BlockImageSink::Write(uint64_t offset, const uint8_t* data, size_t count)
{
    if (failed_ || offset > size_)
        return 0;
    while (count > 0) {
        const bool follows = pendingLength_ > 0 && offset == pendingOffset_ + pendingLength_;
        if (!follows) {
            if (!FlushPending())
                return 0;
            pendingOffset_ = offset;
        }
        if (pendingLength_ == capacity_) {
            if (capacity_ < kLargestBlock) {
                // Small loads touch little memory: the block grows with the data.
                const size_t grown = capacity_ ? capacity_ * 2 : kFirstBlock;
                auto* bigger = static_cast<uint8_t*>(std::realloc(pending_, grown));
                if (!bigger) {
                    failed_ = 1;
                    return 0;
                }
                pending_ = bigger;
                capacity_ = grown;
            } else {
                if (!FlushPending())
                    return 0;
                pendingOffset_ = offset;
            }
        }
        const size_t n = std::min(count, capacity_ - pendingLength_);
        std::memcpy(pending_ + pendingLength_, data, n);
        pendingLength_ += n;
        offset += n;
        data += n;
        count -= n;
        size_ = std::max(size_, offset);
    }
    return 1;
}

// ---- FileImageSink ----

FileImageSink::FileImageSink()
{
    failed_ = 1; // nothing is written before Open
}

// The flush has to happen here, because Place is out of reach once the base destructor runs.
FileImageSink::~FileImageSink() { Close(); }

int FileImageSink::Open(const char* path)
{
    Close();
    fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        Close();
        return 0;
    }
    Reset(static_cast<uint64_t>(st.st_size));
    return 1;
}

int FileImageSink::Close()
{
    int ok = 1;
    if (fd_ >= 0) {
        ok = FlushPending();
        if (::close(fd_) != 0)
            ok = 0;
        fd_ = -1;
    }
    ReleaseBlock();
    return ok && !failed_ ? 1 : 0;
}

int FileImageSink::Place(uint64_t offset, const uint8_t* data, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd_, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        done += static_cast<size_t>(n);
    }
    return 1;
}

} // namespace qv::formats
