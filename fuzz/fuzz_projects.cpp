// Project files (the description, the head with its records, the NAND block) and NAND
// setting files, read from the bytes.
#include "app/nand_setting_file.h"
#include "app/project_format.h"
#include "fuzz/fuzz_input.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = qv::fuzz::WriteScratch(data, size);
    if (path.empty())
        return 0;
    ProjectDescription description{};
    ReadProjectDescription(path, description);
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        ProjectHead head;
        NandPropertyBlock block{};
        if (ReadProjectHead(in, head, description))
            ReadProjectNandBlock(in, head.version, block);
        std::fclose(in);
    }
    NandSettingBlocks blocks;
    ReadNandSettingBlocks(path, blocks);
    return 0;
}
