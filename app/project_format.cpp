#include "app/project_format.h"

#include "platform/atomic_file.h"

#include "devlib/le_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr char kSignature[] = "QVR720 Project File";
constexpr char kOldSignature[] = "Project File";
constexpr size_t kOldConfigBytes = 456;
// A path of 1024 bytes, three numbers and four 16-bit codes: 1024 + 12 + 8 = 1044 with 32-bit
// numbers, and 1024 + 24 + 8 = 1056 with 64-bit ones.
constexpr size_t kOldFileParamBytes = 1044;
constexpr size_t kFileParamBytes = 1056;
constexpr size_t kRunFieldBytes = 22;
constexpr size_t kDescriptionLimit = 69;
constexpr size_t kAuthorLimit = 29;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A short read counts as a failure, even if some bytes arrived.
bool Take(std::FILE* in, void* to, size_t size) { return std::fread(to, 1, size, in) == size; }

// The text of a field: up to its first zero, never beyond the field.
std::string FieldText(const char* field, size_t size, size_t limit)
{
    return std::string(field, std::min(strnlen(field, size), limit));
}

// A field without a zero loses its last byte to one.
void EndWithinField(char* field, size_t size)
{
    if (!std::memchr(field, 0, size))
        field[size - 1] = 0;
}

// 1 for either signature; `oldForm` tells which.
int KnownSignature(const char (&field)[kProjectSignatureSize], bool& oldForm)
{
    const std::string text = FieldText(field, sizeof field, sizeof field);
    oldForm = text == kOldSignature;
    return oldForm || text == kSignature;
}

// 456 bytes of the older form widened to the current 584: the numbers from 32 to 64 bits.
void WidenConfigState(const uint8_t* old, uint8_t* wide)
{
    std::memset(wide, 0, kConfigStateBytes);
    std::memcpy(wide, old, 264);
    for (size_t i = 0; i < kConfigSlots; ++i) {
        PutLe64(wide + 264 + 8 * i, GetLe32(old + 264 + 4 * i));
        PutLe16(wide + 520 + 2 * i, GetLe16(old + 392 + 2 * i));
    }
}

void DecodeFileParam(const uint8_t* b, bool oldForm, FileIOParam& p)
{
    p = FileIOParam{};
    if (oldForm) {
        std::memcpy(p.path, b, strnlen(reinterpret_cast<const char*>(b), sizeof p.path));
        p.fromFileAddress = GetLe32(b + 1024);
        p.toBufferAddress = GetLe32(b + 1028);
        p.bufferSize = GetLe32(b + 1032);
    } else {
        std::memcpy(p.path, b, sizeof p.path);
        p.fromFileAddress = GetLe64(b + 1024);
        p.toBufferAddress = GetLe64(b + 1032);
        p.bufferSize = GetLe64(b + 1040);
    }
    const uint8_t* codes = b + (oldForm ? 1036 : 1048);
    p.fileFormat = GetLe16(codes);
    p.fromFileMode = GetLe16(codes + 2);
    p.toBufferMode = GetLe16(codes + 4);
    p.clearMode = GetLe16(codes + 6);
    EndWithinField(p.path, sizeof p.path);
}

void EncodeFileParam(const FileIOParam& p, uint8_t* b)
{
    std::memcpy(b, p.path, sizeof p.path);
    PutLe64(b + 1024, p.fromFileAddress);
    PutLe64(b + 1032, p.toBufferAddress);
    PutLe64(b + 1040, p.bufferSize);
    PutLe16(b + 1048, p.fileFormat);
    PutLe16(b + 1050, p.fromFileMode);
    PutLe16(b + 1052, p.toBufferMode);
    PutLe16(b + 1054, p.clearMode);
}

void DecodeRunFields(const uint8_t* b, ProjectRunFields& r)
{
    r.currentModule = GetLe16(b);
    r.moduleSelection = GetLe16(b + 2);
    r.targetCount = static_cast<int32_t>(GetLe32(b + 4));
    r.maxFailures = static_cast<int32_t>(GetLe32(b + 8));
    r.statisticsEnabled = GetLe16(b + 12);
    r.currentCount = static_cast<int32_t>(GetLe32(b + 14));
    r.failureCount = static_cast<int32_t>(GetLe32(b + 18));
}

void EncodeRunFields(const ProjectRunFields& r, uint8_t* b)
{
    PutLe16(b, r.currentModule);
    PutLe16(b + 2, r.moduleSelection);
    PutLe32(b + 4, static_cast<uint32_t>(r.targetCount));
    PutLe32(b + 8, static_cast<uint32_t>(r.maxFailures));
    PutLe16(b + 12, r.statisticsEnabled);
    PutLe32(b + 14, static_cast<uint32_t>(r.currentCount));
    PutLe32(b + 18, static_cast<uint32_t>(r.failureCount));
}

// The checksum range: 12 bytes (32-bit ends, sign-extended) in the older form, 20 now.
bool TakeRange(std::FILE* in, bool oldForm, ChecksumRange& range)
{
    uint8_t b[sizeof(ChecksumRange)];
    if (oldForm) {
        if (!Take(in, b, 12))
            return false;
        range.from = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(GetLe32(b))));
        range.to = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(GetLe32(b + 4))));
        range.options = GetLe32(b + 8);
        return true;
    }
    if (!Take(in, b, sizeof b))
        return false;
    range.from = GetLe64(b);
    range.to = GetLe64(b + 8);
    range.options = GetLe32(b + 16);
    return true;
}

} // namespace

std::string DescriptionText(const ProjectDescription& block)
{
    return FieldText(block.description, sizeof block.description, kDescriptionLimit);
}

std::string AuthorText(const ProjectDescription& block)
{
    return FieldText(block.author, sizeof block.author, kAuthorLimit);
}

ProjectDescription MakeProjectDescription(const std::string& description, const std::string& author)
{
    ProjectDescription block{};
    std::memcpy(block.description, description.data(), std::min(description.size(), kDescriptionLimit));
    std::memcpy(block.author, author.data(), std::min(author.size(), kAuthorLimit));
    return block;
}

int ReadProjectHead(std::FILE* in, ProjectHead& head, ProjectDescription& description)
{
    description = ProjectDescription{};
    head = ProjectHead{};
    char signature[kProjectSignatureSize];
    if (!Take(in, signature, sizeof signature))
        return 0;
    ProjectDescription block{};
    if (!Take(in, &block, sizeof block))
        return 0;
    description = block;
    if (!KnownSignature(signature, head.oldForm))
        return 0;

    uint8_t b[kFileParamBytes];
    if (!Take(in, b, 2) || !Take(in, &head.selection, kProjectNamesSize))
        return 0;
    head.version = GetLe16(b);
    EndWithinField(head.selection.vendorName, sizeof head.selection.vendorName);
    EndWithinField(head.selection.deviceName, sizeof head.selection.deviceName);

    for (ConfigState* state : {&head.options, &head.config}) {
        uint8_t wide[kConfigStateBytes];
        if (head.oldForm) {
            if (!Take(in, b, kOldConfigBytes))
                return 0;
            WidenConfigState(b, wide);
        } else if (!Take(in, wide, sizeof wide)) {
            return 0;
        }
        DecodeConfigState(wide, *state);
    }
    if (!Take(in, b, head.oldForm ? kOldFileParamBytes : kFileParamBytes))
        return 0;
    DecodeFileParam(b, head.oldForm, head.fileParam);

    if (!Take(in, b, 2))
        return 0;
    const int16_t count = static_cast<int16_t>(GetLe16(b));
    if (count < 0)
        return 0;
    head.records.resize(static_cast<size_t>(count));
    if (count > 0 && !Take(in, head.records.data(), head.records.size() * sizeof(VariableRecord)))
        return 0;
    if (!Take(in, b, kRunFieldBytes))
        return 0;
    DecodeRunFields(b, head.run);
    head.hasRange = head.version >= 90;
    return !head.hasRange || TakeRange(in, head.oldForm, head.range);
}

size_t ProjectNandBytes(uint16_t version)
{
    if (version <= 340)
        return 256;
    return version <= 351 ? 548 : sizeof(NandPropertyBlock);
}

int ReadProjectNandBlock(std::FILE* in, uint16_t version, NandPropertyBlock& block)
{
    block = NandPropertyBlock{};
    if (!Take(in, block.bytes, ProjectNandBytes(version)))
        return 0;
    if (version < 222)
        ConvertOldNandBlock(block);
    return 1;
}

void ConvertOldNandBlock(NandPropertyBlock& block)
{
    uint8_t* b = block.bytes;
    const uint32_t t = GetLe32(b + 4);
    if (t < 2)
        return;
    auto run = [b](int at, uint8_t first) {
        for (int i = 0; i < 3; ++i)
            b[at + i] = static_cast<uint8_t>(first + i);
    };
    if (t == 5) {
        const uint8_t table[16] = {0, 0, 1, 2, 1, 3, 4, 6, 0, 7, 8, 9, 0, 10, 11, 12};
        PutLe32(b + 8, 0);
        PutLe32(b + 12, 3);
        PutLe32(b + 16, 7);
        PutLe32(b + 20, 10);
        std::memcpy(b + 24, table, sizeof table);
        return;
    }
    run(25, b[8]);
    if (t == 4 || t == 8)
        run(29, b[12]);
}

std::vector<uint8_t> EncodeProjectHead(const ProjectDescription& description, const DeviceSelection& selection,
                                       const ConfigState& options, const ConfigState& config, const FileIOParam& param,
                                       const std::vector<VariableRecord>& records, const ProjectRunFields& run,
                                       const ChecksumRange& range)
{
    std::vector<uint8_t> out(kProjectHeadFixedSize + records.size() * sizeof(VariableRecord), 0);
    uint8_t* b = out.data();
    std::memcpy(b, kSignature, sizeof kSignature);
    std::memcpy(b + 20, &description, sizeof description);
    PutLe16(b + 120, kProjectFileVersion);
    std::memcpy(b + 122, &selection, kProjectNamesSize);
    EncodeConfigState(options, b + 174);
    EncodeConfigState(config, b + 758);
    EncodeFileParam(param, b + 1342);
    PutLe16(b + 2398, static_cast<uint16_t>(records.size()));
    b += 2400;
    if (!records.empty())
        std::memcpy(b, records.data(), records.size() * sizeof(VariableRecord));
    b += records.size() * sizeof(VariableRecord);
    EncodeRunFields(run, b);
    PutLe64(b + 22, range.from);
    PutLe64(b + 30, range.to);
    PutLe32(b + 38, range.options);
    return out;
}

int ReadProjectDescription(const std::string& path, ProjectDescription& out)
{
    std::unique_ptr<std::FILE, FileCloser> in(qv::OpenRegularFile(path));
    char signature[kProjectSignatureSize];
    bool oldForm = false;
    ProjectDescription block{};
    if (!in || !Take(in.get(), signature, sizeof signature) || !KnownSignature(signature, oldForm)
        || !Take(in.get(), &block, sizeof block))
        return 0;
    out = block;
    return 1;
}
