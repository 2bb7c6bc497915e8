// Writes the seed corpora with the project's own writers: write_seeds <corpus folder>.
#include "app/nand_setting_file.h"
#include "app/project_format.h"
#include "app/state_files.h"
#include "buffer/formats/formats.h"
#include "core/system_state.h"
#include "engine/bytecode_compiler.h"
#include "tests/engine/family_loader.h"
#include "tools/bytecode/eeprom_family.h"
#include "tools/bytecode/spi25_family.h"
#include "ui/sel_dev_dialog_state.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An image computed from the address alone, so any block can be read in any order with the same
// result. Address 0 gives 11, address 1 gives 48, and address 7 gives 270, cut to 14.
class Pattern : public qv::formats::ImageSource {
public:
    uint32_t Read(uint8_t* destination, uint64_t address, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            destination[i] = static_cast<uint8_t>((address + i) * 37 + 11);
        return count;
    }
};

// `lead` is the selector that the format and byte-code harnesses take from their first byte. The
// project and state-file harnesses use the whole input as the file, so their seeds are saved
// without it.
void Save(const fs::path& path, uint8_t lead, bool withLead, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    if (withLead)
        out.put(static_cast<char>(lead));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The reader numbers index kReaders in the format harness, so a change of order there must be
// repeated here. Being below 16, they also leave the harness's blank-fill and file-address bits
// clear.
void WriteFormats(const fs::path& dir)
{
    using Writer = int (*)(std::FILE*, const qv::formats::WriteJob&);
    // The harness's reader number of each writer's format.
    // clang-format off
    const struct { const char* name; Writer write; uint8_t reader; } kinds[] = {
        {"hp64000abs", qv::formats::WriteHp64000Abs, 0}, {"intel", qv::formats::WriteIntelHex, 1},
        {"mos", qv::formats::WriteMosHex, 2},            {"motorola", qv::formats::WriteMotorolaS, 3},
        {"tektronix", qv::formats::WriteTekHex, 4},      {"straight", qv::formats::WriteStraightHex, 5},
    };
    // clang-format on
    Pattern source;
    // Two seeds for each format: 0x12340 does not fit in 16 bits, so the second covers wider
    // addresses. The name carries the address in decimal, as in "intel-74560".
    for (const auto& k : kinds)
        for (uint64_t fileAddress : {0x0ull, 0x12340ull}) {
            qv::formats::WriteJob job{&source, 0, fileAddress, 300};
            fs::path tmp = dir / "tmp";
            std::FILE* f = std::fopen(tmp.c_str(), "wb");
            if (!f)
                continue;
            k.write(f, job);
            std::fclose(f);
            // The writers need a FILE*, so the selector can only be put in front by reading the
            // finished file back. That is done after fclose, when all buffered output has reached
            // it.
            Save(dir / (std::string(k.name) + "-" + std::to_string(fileAddress)), k.reader, true, ReadAll(tmp));
            fs::remove(tmp);
        }
}

// The harness gives the same bytes to every state reader, so each seed here is well formed for one
// of them and foreign input for the others.
void WriteStateFiles(const fs::path& dir)
{
    SystemState state;
    WriteFolderFile((dir / "folders").string(), state);
    WriteLastStateFile((dir / "last-state").string(), 1);
    RecentList files, projects;
    AddRecentPath(files, "/home/op/a.hex");
    AddRecentPath(files, "/home/op/b.bin");
    AddRecentPath(projects, "/home/op/job.prj");
    WriteRecentFile((dir / "recent").string(), files, projects);
    SelDevState sel;
    sel.typeFilter = 2;
    sel.history = {"SIM25F020", "SIM24C02"};
    Save(dir / "sel-dev", 0, false, EncodeSelDevState(sel));
}

void WriteProjects(const fs::path& dir)
{
    ProjectDescription description{};
    DeviceSelection selection{};
    ConfigState options{}, config{};
    FileIOParam param{};
    std::vector<VariableRecord> records(2);
    ProjectRunFields run{};
    ChecksumRange range{};
    std::vector<uint8_t> project =
        EncodeProjectHead(description, selection, options, config, param, records, run, range);
    // The harness reads a NAND block straight after the head; the resize appends that room as zero
    // bytes.
    project.resize(project.size() + ProjectNandBytes(550));
    Save(dir / "project", 0, false, project);
    Save(dir / "nand-settings", 0, false, EncodeNandSettingFile(NandSettingBlocks{}));
}

// Each row gives a "row" seed and, when it compiles, an "rcode" seed with the same number. The
// counter runs on across both families so that the second does not overwrite the files of the
// first.
void WriteByteCode(const fs::path& dir)
{
    const qv::bc::BuiltFamily families[] = {qv::bc::BuildSpi25Family(), qv::bc::BuildMicrowireFamily()};
    int n = 0;
    for (const qv::bc::BuiltFamily& family : families) {
        std::unique_ptr<enginetest::Tables> k(enginetest::LoadFamily(family));
        for (const qv::bc::BuiltFunction& fn : family.functions) {
            if (fn.row.size() > 4000)
                continue;
            Save(dir / ("row-" + std::to_string(n)), 0, true, fn.row);
            CompileResult r = TranslateByteCode(fn.row.data(), static_cast<uint32_t>(fn.row.size()), k->t);
            if (r.ok) {
                // Low byte first, so 0x1234 is stored as 34 12; the harness copies the bytes
                // straight into 16-bit words, which matches on a little-endian host. Lead byte 1
                // sets the bit that selects RCODE, where the row's 0 selects compilation.
                std::vector<uint8_t> words(r.program.size() * 2);
                for (size_t i = 0; i < r.program.size(); ++i) {
                    words[2 * i] = static_cast<uint8_t>(r.program[i]);
                    words[2 * i + 1] = static_cast<uint8_t>(r.program[i] >> 8);
                }
                Save(dir / ("rcode-" + std::to_string(n)), 1, true, words);
            }
            ++n;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    // The folders must exist before the writers run, since opening an output file does not create
    // its parent folder.
    for (const char* name : {"formats", "state_files", "bytecode", "projects"})
        fs::create_directories(root / name);
    WriteProjects(root / "projects");
    WriteFormats(root / "formats");
    WriteStateFiles(root / "state_files");
    WriteByteCode(root / "bytecode");
    return 0;
}
