#include "app/nand_setting_file.h"

#include "devlib/le_bytes.h"
#include "platform/atomic_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kBanner[] = "QVT950 NAND Setting File";
constexpr size_t kBannerSize = 30;
constexpr uint16_t kWrittenVersion = 550;
constexpr size_t kSettingsAt = 32;
constexpr size_t kPropertiesAt = kSettingsAt + kNandSettingBlockSize;
// Stops the build if a block's size changes and the layout no longer adds up to 1136.
static_assert(kPropertiesAt + sizeof(NandPropertyBlock) == kNandSettingFileSize);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

NandFileResult ReadNandSettingBlocks(const std::string& path, NandSettingBlocks& blocks, std::string* problem)
{
    blocks = NandSettingBlocks{};
    std::unique_ptr<std::FILE, FileCloser> in(qv::OpenRegularFile(path, problem));
    if (!in)
        return NandFileResult::NotOpened;
    uint8_t b[kNandSettingFileSize];
    if (std::fread(b, 1, sizeof b, in.get()) != sizeof b)
        return NandFileResult::WrongFormat;
    const char* banner = reinterpret_cast<const char*>(b);
    if (std::string(banner, strnlen(banner, kBannerSize)) != kBanner)
        return NandFileResult::WrongFormat;
    std::memcpy(blocks.settings, b + kSettingsAt, sizeof blocks.settings);
    std::memcpy(blocks.properties.bytes, b + kPropertiesAt, sizeof blocks.properties.bytes);
    return NandFileResult::Read;
}

std::vector<uint8_t> EncodeNandSettingFile(const NandSettingBlocks& blocks)
{
    std::vector<uint8_t> out(kNandSettingFileSize, 0);
    std::memcpy(out.data(), kBanner, sizeof kBanner);
    PutLe16(out.data() + kBannerSize, kWrittenVersion);
    std::memcpy(out.data() + kSettingsAt, blocks.settings, sizeof blocks.settings);
    std::memcpy(out.data() + kPropertiesAt, blocks.properties.bytes, sizeof blocks.properties.bytes);
    return out;
}
