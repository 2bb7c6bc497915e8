// Throughput of the data-file formats and of the buffer; one figure per line:
// "<name> <value> <unit>".
//   bench_formats                                   every figure
//   bench_formats load <format> <file>              one load into a fresh buffer
//   bench_formats convert <in-fmt> <in> <out-fmt> <out>
#include "bench/bench_support.h"
#include "buffer/buffer.h"
#include "buffer/file_io.h"
#include "buffer/file_io_param.h"
#include "buffer/formats/formats.h"

#include "core/system_state.h"
#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using qv::bench::DataDir;
using qv::bench::Figure;
using qv::bench::Now;

constexpr uint64_t MiB = 1 << 20;

// The name serves on the command line, in the figure names and as the extension of the benchmark
// file.
struct FormatName {
    const char* name;
    uint16_t code;
};
const FormatName kFormats[] = {
    {"binary", FormatBinary},        {"hp64000abs", FormatHp64000Abs}, {"intel", FormatIntelHex},
    {"mos", FormatMosHex},           {"motorola", FormatMotorolaS},    {"tektronix", FormatTekHex},
    {"straight", FormatStraightHex}, {"msbin", FormatMicrosoftBin},
};

// Returns int so that -1, for an unknown name, stays distinct from every 16-bit code.
int FormatCode(const char* name)
{
    for (const FormatName& f : kFormats)
        if (std::strcmp(f.name, name) == 0)
            return f.code;
    return -1;
}

// Loads a file into `buffer` from file and buffer address 0, every byte.
int LoadFile(TBuffer& buffer, int format, const std::string& file)
{
    FileIOParam p;
    std::snprintf(p.path, sizeof p.path, "%s", file.c_str());
    // The callers here pass buffers made with size 0, so the limit is the largest size a buffer
    // can have, not the current one.
    p.bufferSize = TBuffer::kMaxSize;
    p.fileFormat = static_cast<uint16_t>(format);
    p.clearMode = ClearNone; // a fresh buffer is all ones already
    RecentFileIn io(p, buffer, 1, 8, p.path);
    return io.Load(0);
}

// Saves [0, count) of the buffer.
int SaveFile(TBuffer& buffer, int format, const std::string& file, uint64_t count)
{
    // Binary output goes through FileIO; the other formats share one writer signature and read the
    // buffer through a BufferSource.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return 0;
    int ok;
    if (format == FormatBinary) {
        FileIOParam p;
        p.bufferSize = count;
        FileIO io(p, buffer, 1, 8);
        ok = io.WriteBinary(out, 0);
    } else {
        qv::formats::BufferSource<TBuffer> source(buffer);
        qv::formats::WriteJob job;
        // The job holds only a pointer, so source has to live until the writer returns.
        job.source = &source;
        job.count = count;
        using Writer = int (*)(std::FILE*, const qv::formats::WriteJob&);
        // A format without a writer here, such as FormatMicrosoftBin, gives a null pointer and so
        // a result of 0.
        Writer w = format == FormatHp64000Abs    ? qv::formats::WriteHp64000Abs
                   : format == FormatIntelHex    ? qv::formats::WriteIntelHex
                   : format == FormatMosHex      ? qv::formats::WriteMosHex
                   : format == FormatMotorolaS   ? qv::formats::WriteMotorolaS
                   : format == FormatTekHex      ? qv::formats::WriteTekHex
                   : format == FormatStraightHex ? qv::formats::WriteStraightHex
                                                 : nullptr;
        ok = w ? w(out, job) : 0;
    }
    // fclose writes out what stdio still holds, so a full disk may show up only here; it overrides
    // an earlier success.
    if (std::fclose(out) != 0)
        ok = 0;
    return ok;
}

void FillRandom(TBuffer& buffer, uint64_t count)
{
    // The fixed seed gives the same contents on each run, which keeps figures comparable.
    std::mt19937_64 rng(720);
    std::vector<uint64_t> chunk(MiB / 8);
    for (uint64_t at = 0; at < count; at += MiB) {
        for (auto& w : chunk)
            w = rng();
        // The last write is cut to what is left: for a count of 0xFF00 a whole 1 MiB chunk is
        // generated but only 65280 bytes are written.
        buffer.Write(chunk.data(), at, static_cast<uint32_t>(std::min<uint64_t>(MiB, count - at)));
    }
    buffer.Flush();
}

void FillAll(TBuffer& buffer, uint8_t value)
{
    BufferRange fill;
    fill.from = 0;
    // The end of the range is inclusive, so the buffer must hold at least one byte.
    fill.to = buffer.size - 1;
    fill.value = value;
    buffer.Fill(fill);
    buffer.Flush();
}

// Returns the process exit code: 2 for an unknown format name, 1 for a failed load.
int RunLoad(const char* formatName, const char* file)
{
    int format = FormatCode(formatName);
    if (format < 0) {
        std::fprintf(stderr, "unknown format %s\n", formatName);
        return 2;
    }
    // Declared before the buffer and therefore destroyed after it.
    DataDir dir;
    TBuffer buffer(0, "benchload");
    double t0 = Now();
    if (!LoadFile(buffer, format, file)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    double t = Now() - t0;
    // The rate counts the bytes in the buffer after loading, not the length of the file, which for
    // a hex format is larger than the data it carries.
    Figure("load", static_cast<double>(buffer.size) / MiB / t, "MB/s");
    return 0;
}

int RunConvert(const char* inFormat, const char* inFile, const char* outFormat, const char* outFile)
{
    int in = FormatCode(inFormat), out = FormatCode(outFormat);
    // FormatMicrosoftBin is accepted as input only, since SaveFile has no writer for it.
    if (in < 0 || out < 0 || out == FormatMicrosoftBin) {
        std::fprintf(stderr, "unknown format\n");
        return 2;
    }
    DataDir dir;
    TBuffer buffer(0, "benchconv");
    if (!LoadFile(buffer, in, inFile)) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    if (!SaveFile(buffer, out, outFile, buffer.size)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    return 0;
}

// The directory must end in a separator, because the file name is appended to it directly. Each
// format is saved first and the loads then read that file back.
void FormatFigures(const std::string& dir)
{
    const uint64_t size = 64 * MiB;
    for (const FormatName& f : kFormats) {
        if (f.code == FormatMicrosoftBin)
            continue;
        // The 16-bit formats hold 64 KiB: measure them over repeated images just below it.
        bool small = f.code == FormatMosHex || f.code == FormatTekHex;
        uint64_t image = small ? 0xFF00 : size;
        // One small image would be too short to time: 128 rounds of 65280 bytes come to about 8
        // MiB.
        int rounds = small ? 128 : 1;
        TBuffer buffer(image, (std::string("bench_") + f.name).c_str());
        FillRandom(buffer, image);
        std::string file = dir + "bench." + f.name;
        double t0 = Now();
        for (int i = 0; i < rounds; ++i)
            SaveFile(buffer, f.code, file, image);
        double save = Now() - t0;
        double load = 0;
        for (int i = 0; i < rounds; ++i) {
            TBuffer fresh(0, (std::string("load_") + f.name + std::to_string(i % 2)).c_str());
            // The clock starts after the fresh buffer is made and is read before it is destroyed,
            // so the figure covers the loads alone.
            t0 = Now();
            if (!LoadFile(fresh, f.code, file))
                std::fprintf(stderr, "%s: load failed\n", f.name);
            load += Now() - t0;
        }
        double mb = static_cast<double>(image * rounds) / MiB;
        Figure((std::string(f.name) + "-save").c_str(), mb / save, "MB/s");
        Figure((std::string(f.name) + "-load").c_str(), mb / load, "MB/s");
        std::filesystem::remove(file);
    }
}

void BufferFigures()
{
    const uint64_t size = 1024 * MiB;
    {
        // The inner scope destroys this buffer before the same name is opened again below. FillAll
        // flushes, so the fill figure includes that cost.
        TBuffer buffer(size, "benchbuf");
        double t0 = Now();
        FillAll(buffer, 0x5A);
        Figure("buffer-fill", static_cast<double>(size) / MiB / (Now() - t0), "MB/s");
    }
    // Opened again on the same files: no sums are known yet.
    TBuffer buffer(size, "benchbuf");
    double t0 = Now();
    buffer.Checksum();
    Figure("buffer-checksum", static_cast<double>(size) / MiB / (Now() - t0), "MB/s");
    BufferSearch search;
    search.forward = 1;
    search.position = 0;
    search.length = 3;
    // The buffer holds nothing but 0x5A, so the first two bytes match at every position and the
    // third at none: the search has to run through to the end.
    std::memcpy(search.pattern, "\x5A\x5A\x01", 3);
    t0 = Now();
    buffer.Search(search);
    Figure("buffer-search", static_cast<double>(size) / MiB / (Now() - t0), "MB/s");
}

// Fills and sums a 4 GiB buffer, then reports how much memory the process ever held at once; a
// buffer kept wholly in memory would push the figure above 4096.
void PeakRss()
{
    const uint64_t size = 4096 * MiB;
    {
        TBuffer buffer(size, "benchbig");
        FillAll(buffer, 0x33);
        buffer.Checksum();
    }
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in KiB, hence the division. It is a high-water mark for the whole
    // process and never falls, so the figures measured before this one count towards it too.
    Figure("peak-rss", static_cast<double>(ru.ru_maxrss) / 1024.0, "MiB");
}

} // namespace

int main(int argc, char** argv)
{
    // argc includes the program name, so load with its two arguments makes 4 and convert with its
    // four makes 6. Any other call with arguments ends at the usage text.
    if (argc == 4 && std::strcmp(argv[1], "load") == 0)
        return RunLoad(argv[2], argv[3]);
    if (argc == 6 && std::strcmp(argv[1], "convert") == 0)
        return RunConvert(argv[2], argv[3], argv[4], argv[5]);
    if (argc != 1) {
        std::fprintf(
            stderr,
            "usage: bench_formats [load <format> <file> | convert <in-format> <in-file> <out-format> <out-file>]\n");
        return 2;
    }
    DataDir dir;
    FormatFigures(dir.path);
    BufferFigures();
    PeakRss();
    return 0;
}
