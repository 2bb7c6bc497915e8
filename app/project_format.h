// The project file's bytes: the head from the signature through the checksum range in the
// current form ("QVR720 Project File") and the older one ("Project File"), the version
// rules of the NAND block, and the head the writer puts out. No device group here: the
// caller hands the blocks to the group and writes the NAND block and the buffer image.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"
#include "devlib/config_state.h"
#include "devlib/device_selection.h"
#include "engine/groups/device_group.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr uint16_t kProjectFileVersion = 550;
constexpr size_t kProjectSignatureSize = 20;
constexpr size_t kProjectNamesSize = 52; // the two names that head a DeviceSelection
// Bytes of the current form's head without the records: the image follows at this plus
// 20 per record, plus the NAND block when the family has one.
constexpr size_t kProjectHeadFixedSize = 2442;
constexpr uint32_t kNandCapability = 0x10000;

// Offsets 20 to 119 of the file.
struct ProjectDescription {
    char description[70];
    char author[30];
};
static_assert(sizeof(ProjectDescription) == 100);

// The texts within their fields, cut to what the description dialog takes (69 and 29).
std::string DescriptionText(const ProjectDescription& block);
std::string AuthorText(const ProjectDescription& block);
// A block of the two texts, cut to 69 and 29 characters, zero-filled.
ProjectDescription MakeProjectDescription(const std::string& description, const std::string& author);

// The module selection and statistics fields (22 bytes).
struct ProjectRunFields {
    uint16_t currentModule = 0;
    uint16_t moduleSelection = 0;
    int32_t targetCount = 0;
    int32_t maxFailures = 0;
    uint16_t statisticsEnabled = 0;
    int32_t currentCount = 0;
    int32_t failureCount = 0;
};

// Everything before the NAND block, widened to the current form.
struct ProjectHead {
    bool oldForm = false;
    uint16_t version = 0;
    // The two names as stored, each ended within its field; the attributes zero.
    DeviceSelection selection{};
    ConfigState options{};
    ConfigState config{};
    FileIOParam fileParam{}; // its path ended within its field
    std::vector<VariableRecord> records;
    ProjectRunFields run;
    bool hasRange = false; // version 90 and up
    ChecksumRange range{};
};

// Reads the head from the start of `in`. `description` receives the 100 bytes whenever
// the file holds them (zeros otherwise). Returns 0 when the signature is neither of the
// two, the record count is negative or the file ends before the head does.
int ReadProjectHead(std::FILE* in, ProjectHead& head, ProjectDescription& description);

// NAND block bytes a project of this version holds: 256 up to 340, 548 up to 351, else 576.
size_t ProjectNandBytes(uint16_t version);
// Reads them into the start of a zeroed block and converts a block below version 222.
// Returns 0 when the file ends early.
int ReadProjectNandBlock(std::FILE* in, uint16_t version, NandPropertyBlock& block);
// The conversion of a block written before version 222.
void ConvertOldNandBlock(NandPropertyBlock& block);

// The current form's head, version 550.
std::vector<uint8_t> EncodeProjectHead(const ProjectDescription& description, const DeviceSelection& selection,
                                       const ConfigState& options, const ConfigState& config, const FileIOParam& param,
                                       const std::vector<VariableRecord>& records, const ProjectRunFields& run,
                                       const ChecksumRange& range);

// The description block of an existing project file: 1 when the file opens, begins with
// either signature and holds the 100 bytes after it.
int ReadProjectDescription(const std::string& path, ProjectDescription& out);
