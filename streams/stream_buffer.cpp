/*
 * Implements the two byte stores. Both keep their own position, which reads, writes and successful
 * seeks move. The file store also tracks its size itself, while the memory store takes it from its
 * vector.
 */
#include "streams/stream_buffer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

TFileBuffer::~TFileBuffer() { Close(); }

int TFileBuffer::Open(const char* path, OpenMode mode)
{
    if (file || !path)
        return 0;
    file = std::fopen(path, mode == ForWriting ? "wb" : "rb");
    if (!file)
        return 0;
    writable = mode == ForWriting;
    position = 0;
    size = 0;
    struct stat info {};
    // A file opened for writing starts empty and Write raises the size; only a file being read has
    // to be asked for it.
    if (!writable && fstat(fileno(file), &info) == 0)
        size = static_cast<int64_t>(info.st_size);
    return 1;
}

int TFileBuffer::Close()
{
    // fclose can fail while flushing, yet the handle is gone either way, so the fields are reset
    // regardless of the result.
    const int closed = file ? std::fclose(file) == 0 : 1;
    file = nullptr;
    writable = false;
    position = 0;
    size = 0;
    return closed;
}

size_t TFileBuffer::Read(void* data, size_t n)
{
    if (!file || n == 0)
        return 0;
    const size_t got = std::fread(data, 1, n, file);
    position += static_cast<int64_t>(got);
    return got;
}

size_t TFileBuffer::Write(const void* data, size_t n)
{
    if (!file || !writable || n == 0)
        return 0;
    const size_t put = std::fwrite(data, 1, n, file);
    position += static_cast<int64_t>(put);
    // Overwriting earlier bytes must not change the size: 4 bytes written at position 4 of a
    // 100-byte file leave it at 100.
    size = std::max(size, position);
    return put;
}

int TFileBuffer::Seek(int64_t newPosition)
{
    if (!file || newPosition < 0)
        return 0;
    if (fseeko(file, static_cast<off_t>(newPosition), SEEK_SET) != 0)
        return 0;
    position = newPosition;
    return 1;
}

int64_t TFileBuffer::Tell() const { return position; }

int64_t TFileBuffer::Size() const { return size; }

size_t TMemoryBuffer::Read(void* out, size_t n)
{
    const int64_t available = Size() - position;
    // Seek may go past the end, making this negative; it must be caught before the cast to size_t
    // turns it into a huge count.
    if (available <= 0 || n == 0)
        return 0;
    const size_t got = std::min(n, static_cast<size_t>(available));
    std::memcpy(out, data.data() + position, got);
    position += static_cast<int64_t>(got);
    return got;
}

size_t TMemoryBuffer::Write(const void* in, size_t n)
{
    if (n == 0)
        return 0;
    // With 10 bytes held and position 20, writing 4 bytes gives an end of 24, and bytes 10 to 19
    // become zeros.
    const size_t end = static_cast<size_t>(position) + n;
    if (end > data.size())
        data.resize(end, 0);
    std::memcpy(data.data() + position, in, n);
    position = static_cast<int64_t>(end);
    return n;
}

int TMemoryBuffer::Seek(int64_t newPosition)
{
    if (newPosition < 0)
        return 0;
    position = newPosition;
    return 1;
}
