// The file image on disk, written in large blocks.
#include "buffer/formats/formats.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace formats {
namespace {
constexpr size_t PendingCapacity = 1 << 20;
}

FileImageSink::FileImageSink() = default;

FileImageSink::~FileImageSink() { Close(); }

int FileImageSink::Open(const char* path)
{
    Close();
    failed_ = 0;
    fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        Close();
        return 0;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    if (!pending_) pending_ = static_cast<uint8_t*>(std::malloc(PendingCapacity));
    return pending_ ? 1 : 0;
}

int FileImageSink::Close()
{
    int ok = 1;
    if (fd_ >= 0) {
        ok = FlushPending();
        if (::close(fd_) != 0) ok = 0;
        fd_ = -1;
    }
    std::free(pending_);
    pending_ = nullptr;
    pendingLength_ = 0;
    return ok && !failed_ ? 1 : 0;
}

uint64_t FileImageSink::Size() { return size_; }

int FileImageSink::FlushPending()
{
    size_t done = 0;
    while (done < pendingLength_) {
        ssize_t n = ::pwrite(fd_, pending_ + done, pendingLength_ - done, static_cast<off_t>(pendingOffset_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = 1;
            break;
        }
        done += static_cast<size_t>(n);
    }
    pendingLength_ = 0;
    return failed_ ? 0 : 1;
}

int FileImageSink::Write(uint64_t offset, const uint8_t* data, size_t count)
{
    if (fd_ < 0 || failed_ || offset > size_) return 0;
    while (count > 0) {
        bool follows = pendingLength_ > 0 && offset == pendingOffset_ + pendingLength_;
        if (!follows || pendingLength_ == PendingCapacity) {
            if (!FlushPending()) return 0;
            pendingOffset_ = offset;
        }
        size_t n = std::min(count, PendingCapacity - pendingLength_);
        std::memcpy(pending_ + pendingLength_, data, n);
        pendingLength_ += n;
        offset += n;
        data += n;
        count -= n;
        size_ = std::max(size_, offset);
    }
    return 1;
}

} // namespace formats
