// Data files: the format detection, then one reader chosen by the first byte (with the
// blank fill and a file address) over the rest, into an image held in memory.
#include "buffer/formats/formats.h"
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An image of at most 64 MiB; a write beyond it fails as a full disk would.
class MemoryImage : public qv::formats::ImageSink {
public:
    uint64_t Size() override { return bytes_.size(); }
    int Write(uint64_t offset, const uint8_t* data, size_t count) override
    {
        if (offset > bytes_.size() || offset + count > kMax)
            return 0;
        if (offset + count > bytes_.size())
            bytes_.resize(offset + count);
        std::memcpy(bytes_.data() + offset, data, count);
        return 1;
    }
    uint64_t Capacity() override { return 16u << 20; }

private:
    static constexpr uint64_t kMax = 64ull << 20;
    std::vector<uint8_t> bytes_;
};

using Reader = int (*)(std::FILE*, qv::formats::ImageSink&, const qv::formats::ReadParams&, uint64_t&);
const Reader kReaders[] = {
    qv::formats::ReadHp64000Abs,   qv::formats::ReadIntelHex, qv::formats::ReadMosHex,
    qv::formats::ReadMotorolaS,    qv::formats::ReadTekHex,   qv::formats::ReadStraightHex,
    qv::formats::ReadMicrosoftBin,
};
constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    std::string path = qv::fuzz::WriteScratch(data + 1, size - 1);
    if (path.empty())
        return 0;
    DetectFileFormat(path.c_str());
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return 0;
    MemoryImage image;
    qv::formats::ReadParams params;
    params.blankIsOnes = (choice >> 4) & 1;
    params.fromFileAddress = (choice & 0x20) ? 0x1000 : 0;
    uint64_t fileBase = 0;
    kReaders[(choice & 0x0F) % kReaderCount](in, image, params, fileBase);
    std::fclose(in);
    return 0;
}
