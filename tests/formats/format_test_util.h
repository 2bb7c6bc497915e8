// Helpers of the format tests: an in-memory file image and source, files from strings.
#pragma once
#include "buffer/formats/formats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fmttest {

// Grows as it is written to, but only without gaps: a write may overlap the content or start
// exactly at its end. A test can therefore take the size of `bytes` as proof of how far a reader
// got.
class MemoryImage : public qv::formats::ImageSink {
public:
    explicit MemoryImage(size_t size = 0, uint8_t fill = 0xEE) : bytes(size, fill) {}
    uint64_t Size() override { return bytes.size(); }
    int Write(uint64_t offset, const uint8_t* data, size_t count) override
    {
        // An offset equal to the size is an append and passes. One byte further would leave
        // undefined content in between, so it gives 0 and changes nothing.
        if (offset > bytes.size())
            return 0;
        // Three bytes at offset 8 of a 10-byte image overwrite two and add one, giving 11.
        if (offset + count > bytes.size())
            bytes.resize(offset + count);
        std::memcpy(bytes.data() + offset, data, count);
        return 1;
    }
    uint64_t Capacity() override { return capacity; }
    std::vector<uint8_t> bytes;
    // Only reported through Capacity(); Write does not hold the image to it.
    uint64_t capacity = 16u << 20; // a 16 MiB buffer
};

class MemorySource : public qv::formats::ImageSource {
public:
    explicit MemorySource(std::vector<uint8_t> b) : bytes(std::move(b)) {}
    uint32_t Read(uint8_t* destination, uint64_t address, uint32_t count) override
    {
        if (address >= bytes.size())
            return 0;
        // Ten bytes asked for 100 from address 4 give 6. The check above keeps the subtraction
        // from wrapping.
        uint64_t n = std::min<uint64_t>(count, bytes.size() - address);
        std::memcpy(destination, bytes.data() + address, n);
        return static_cast<uint32_t>(n);
    }
    std::vector<uint8_t> bytes;
};

using Reader = int (*)(std::FILE*, qv::formats::ImageSink&, const qv::formats::ReadParams&, uint64_t&);
using Writer = int (*)(std::FILE*, const qv::formats::WriteJob&);

inline std::FILE* FileWith(const std::string& content)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    return f;
}

struct ReadOutcome {
    int ok = 0;
    uint64_t fileBase = 0;
};

inline ReadOutcome ReadString(Reader reader, const std::string& content, MemoryImage& image,
                              uint64_t fromFileAddress = 0, int blankIsOnes = 1)
{
    std::FILE* f = FileWith(content);
    qv::formats::ReadParams p;
    p.fromFileAddress = fromFileAddress;
    p.blankIsOnes = blankIsOnes;
    ReadOutcome r;
    r.ok = reader(f, image, p, r.fileBase);
    std::fclose(f);
    return r;
}

// The flush and rewind have to come between the writer's output and the first fread, because a
// stdio stream may not switch from writing to reading without them.
inline std::string FileText(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// Writes `data` with the writer as if it sat in the buffer at `address`.
inline int WriteString(Writer writer, const std::vector<uint8_t>& data, uint64_t address, std::string& text)
{
    MemorySource src(data);
    qv::formats::WriteJob job;
    job.source = &src;
    // The data sits at 0 of the source whatever the file address is, so high addresses need no
    // large buffer.
    job.sourceAddress = 0;
    job.fileAddress = address;
    job.count = data.size();
    std::FILE* f = std::tmpfile();
    int ok = writer(f, job);
    text = FileText(f);
    std::fclose(f);
    return ok;
}

inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        // The unsigned product wraps modulo 2^32, so a seed gives the same bytes on each run. Bits
        // 16 to 23 are taken because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        v[i] = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

} // namespace fmttest
