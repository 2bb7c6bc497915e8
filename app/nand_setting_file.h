// The NAND setting file (.NSF, 1136 bytes): the banner "QVT950 NAND Setting File", a
// version word (550 written, not looked at when read) and the group's two NAND blocks.
#pragma once
#include "engine/groups/device_group.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kNandSettingBlockSize = 528;
constexpr size_t kNandSettingFileSize = 1136;

struct NandSettingBlocks {
    uint8_t settings[kNandSettingBlockSize] = {};
    NandPropertyBlock properties{};
};

enum class NandFileResult { Read, NotOpened, WrongFormat };

// Reads both blocks; WrongFormat for another banner or a file shorter than 1136 bytes,
// and then the blocks are left zero. NotOpened (the reason in `problem` when given) for a
// file that does not open or is no regular file.
NandFileResult ReadNandSettingBlocks(const std::string& path, NandSettingBlocks& blocks,
                                     std::string* problem = nullptr);
// The whole file.
std::vector<uint8_t> EncodeNandSettingFile(const NandSettingBlocks& blocks);
