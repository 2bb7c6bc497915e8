// Byte stores under the object streams: a binary file or a memory buffer. Positions are
// 64-bit byte offsets from the start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStreamBuffer {
public:
    virtual ~TStreamBuffer() = default;
    // Copies up to n bytes at the position and advances; returns the number copied.
    virtual size_t Read(void* data, size_t n) = 0;
    // Writes n bytes at the position (extending the store) and advances; returns the
    // number written.
    virtual size_t Write(const void* data, size_t n) = 0;
    // Moves to an absolute position (0 or more); returns 1, or 0 when refused.
    virtual int Seek(int64_t position) = 0;
    virtual int64_t Tell() const = 0;
    // Bytes in the store.
    virtual int64_t Size() const = 0;
    virtual bool IsOpen() const = 0;
};

// A binary file opened for reading, or created (truncated) for writing.
class TFileBuffer : public TStreamBuffer {
public:
    enum OpenMode { ForReading, ForWriting };
    TFileBuffer() = default;
    ~TFileBuffer() override;
    TFileBuffer(const TFileBuffer&) = delete;
    TFileBuffer& operator=(const TFileBuffer&) = delete;

    // Returns 1, or 0 when the file cannot be opened (or this buffer is already open).
    int Open(const char* path, OpenMode mode);
    // Returns 1 when the file closed with every write flushed (or was not open).
    int Close();

    size_t Read(void* data, size_t n) override;
    size_t Write(const void* data, size_t n) override;
    int Seek(int64_t position) override;
    int64_t Tell() const override;
    int64_t Size() const override;
    bool IsOpen() const override { return file != nullptr; }

private:
    std::FILE* file = nullptr;
    bool writable = false;
    int64_t position = 0;
    int64_t size = 0;
};

// Bytes held in memory; writing past the end extends the buffer with zeros in any gap.
class TMemoryBuffer : public TStreamBuffer {
public:
    TMemoryBuffer() = default;
    explicit TMemoryBuffer(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

    size_t Read(void* out, size_t n) override;
    size_t Write(const void* in, size_t n) override;
    int Seek(int64_t position) override;
    int64_t Tell() const override { return position; }
    int64_t Size() const override { return static_cast<int64_t>(data.size()); }
    bool IsOpen() const override { return true; }

    const std::vector<uint8_t>& Bytes() const { return data; }
    std::vector<uint8_t>& Bytes() { return data; }

private:
    std::vector<uint8_t> data;
    int64_t position = 0;
};
