// Writers of the text formats and HP64000ABS.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

#include <algorithm>
#include <cstring>

namespace qv::formats {
namespace {

// Writes the bytes of a WriteJob as text or binary records. The writers share one pattern: Run
// takes up to a record's worth from the source, the record is built in space reserved in the
// output block, and Commit tells how much was used. The loop stops when either side fails, and
// Finish turns that into the result. An empty job succeeds without output, and a start address out
// of range is refused before anything is written. The two 16-bit formats add their end record
// straight to the file afterwards.
constexpr uint64_t Limit4G = 0x100000000ull;

// Ends the data records of a writer: true while the output and the source hold.
struct Run {
    OutputBlock out;
    SourceWindow source;
    bool shortSource = false;
    Run(std::FILE* file, const WriteJob& job) : out(file), source(job) {}
    const uint8_t* Take(size_t n)
    {
        const uint8_t* p = source.Take(n);
        if (!p)
            shortSource = true;
        return p;
    }
    bool Good() const { return !out.Failed() && !shortSource; }
    int Finish()
    {
        int ok = out.Finish();
        return ok && !shortSource ? 1 : 0;
    }
};

// The 32-bit address formats: a range that ends past 4 GiB is refused (logged).
bool Within4G(const WriteJob& job, const char* text)
{
    if (job.fileAddress < Limit4G && job.count <= Limit4G - job.fileAddress)
        return true;
    LogMessage(LOG_Warning, "%s", text);
    return false;
}

// MOS Technology and Tektronix: 16-bit addresses, data beyond 0xFFFF is not written.
using Formatter = size_t (*)(char*, uint16_t, const uint8_t*, uint32_t);

int Write16BitRecords(std::FILE* file, const WriteJob& job, Formatter format, const char* limitText, uint32_t& records)
{
    records = 0;
    if (job.fileAddress > 0xFFFF) {
        ShowInfo("%s", limitText);
        return 0;
    }
    Run run(file, job);
    uint64_t address = job.fileAddress;
    uint64_t left = job.count;
    while (left > 0 && run.Good()) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({32, left, 0x10000 - address}));
        const uint8_t* data = run.Take(n);
        if (!data)
            break;
        run.out.Commit(format(run.out.Reserve(2 * n + 16), static_cast<uint16_t>(address), data, n));
        ++records;
        address += n;
        left -= n;
        if (address > 0xFFFF) {
            ShowInfo("%s", limitText);
            break;
        }
    }
    return run.Finish();
}

} // namespace

int WriteIntelHex(std::FILE* file, const WriteJob& job)
{
    if (job.count == 0)
        return 1;
    if (!Within4G(job, "Intel HEX file can be 4 GB maximum !"))
        return 0;
    StartWriteProgress("Write buffer to a Intel HEX file...", job.count, 32);
    Run run(file, job);
    uint64_t address = job.fileAddress;
    uint64_t left = job.count;
    bool first = true;
    while (left > 0 && run.Good()) {
        if (first || (address & 0xFFFF) == 0) {
            uint8_t upper[2];
            PutBe16(upper, static_cast<uint32_t>(address >> 16));
            run.out.Commit(FormatIntelRecord(run.out.Reserve(32), 0x04, 0, upper, 2));
            first = false;
        }
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({32, left, 0x10000 - (address & 0xFFFF)}));
        const uint8_t* data = run.Take(n);
        if (!data)
            break;
        run.out.Commit(FormatIntelRecord(run.out.Reserve(2 * n + 16), 0x00, static_cast<uint16_t>(address), data, n));
        address += n;
        left -= n;
    }
    run.out.Append(":00000001FF", 11);
    return run.Finish();
}

int WriteMotorolaS(std::FILE* file, const WriteJob& job)
{
    if (job.count == 0)
        return 1;
    if (!Within4G(job, "Motorola S file can be 4 GB maximum !"))
        return 0;
    const uint64_t end = job.fileAddress + job.count;
    const uint32_t type = end < 0x10000 ? 1 : end >= 0x1000000 ? 3 : 2;
    StartWriteProgress("Write buffer to a Motorola_S file...", job.count, 32);
    Run run(file, job);
    uint64_t address = job.fileAddress;
    uint64_t left = job.count;
    while (left > 0 && run.Good()) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(32, left));
        const uint8_t* data = run.Take(n);
        if (!data)
            break;
        run.out.Commit(FormatSRecord(run.out.Reserve(2 * n + 24), type, static_cast<uint32_t>(address), data, n));
        address += n;
        left -= n;
    }
    static const char* const endRecord[4] = {"", "S9030000FC\r\n", "S804000000FB\r\n", "S70500000000FA\r\n"};
    run.out.Append(endRecord[type], std::strlen(endRecord[type]));
    return run.Finish();
}

int WriteHp64000Abs(std::FILE* file, const WriteJob& job)
{
    if (job.count == 0)
        return 1;
    if (!Within4G(job, "HP64000ABS file can be 4 GB maximum !"))
        return 0;
    StartWriteProgress("Write buffer to a HP6400ABS file...", job.count, 250);
    Run run(file, job);
    uint8_t header[28] = {};
    std::memcpy(header, "Programmer 99~2000", 18);
    header[18] = 0;
    header[19] = 7;
    PutBe16(header + 20, 8);
    PutBe16(header + 22, 8);
    PutBe16(header + 24, static_cast<uint32_t>(job.fileAddress & 0xFFFF));
    PutBe16(header + 26, static_cast<uint32_t>(job.fileAddress >> 16));
    run.out.Append(reinterpret_cast<const char*>(header), sizeof header);
    uint64_t address = job.fileAddress;
    uint64_t left = job.count;
    while (left > 0 && run.Good()) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(250, left));
        const uint8_t* data = run.Take(n);
        if (!data)
            break;
        uint8_t* p = reinterpret_cast<uint8_t*>(run.out.Reserve(8 + n));
        PutBe16(p, n + 5);
        PutBe16(p + 2, n);
        PutBe16(p + 4, static_cast<uint32_t>(address & 0xFFFF));
        PutBe16(p + 6, static_cast<uint32_t>(address >> 16));
        std::memcpy(p + 8, data, n);
        run.out.Commit(8 + n);
        address += n;
        left -= n;
    }
    return run.Finish();
}

namespace {

// MOS Technology and Tektronix: the data records, then the end record (given the number
// of data records written).
using EndFormatter = size_t (*)(char*, uint32_t);

int WriteShortFormat(std::FILE* file, const WriteJob& job, const char* progress, Formatter format,
                     const char* limitText, EndFormatter end)
{
    if (job.count == 0)
        return 1;
    StartWriteProgress(progress, job.count, 32);
    uint32_t records = 0;
    int ok = Write16BitRecords(file, job, format, limitText, records);
    if (job.fileAddress > 0xFFFF)
        return 0;
    char text[32];
    size_t n = end(text, records);
    if (std::fwrite(text, 1, n, file) != n || std::fflush(file) != 0)
        ok = 0;
    return ok;
}

// The number of records stands in the address field. 64 KiB in records of 32 bytes make 2048 at
// most, so it fits 16 bits.
size_t MosEnd(char* out, uint32_t records) { return FormatMosRecord(out, static_cast<uint16_t>(records), nullptr, 0); }

size_t TekEnd(char* out, uint32_t)
{
    std::memcpy(out, "/0000000000\r\n", 13);
    return 13;
}

} // namespace

int WriteMosHex(std::FILE* file, const WriteJob& job)
{
    return WriteShortFormat(file, job, "Write buffer to a MOS Technology hex file...", FormatMosRecord,
                            "MOS Technology hex file can be 64 KB maximum !", MosEnd);
}

int WriteTekHex(std::FILE* file, const WriteJob& job)
{
    return WriteShortFormat(file, job, "Write buffer to a Tektronic hex file...", FormatTekRecord,
                            "Tektronic hex file can be 64 KB maximum !", TekEnd);
}

int WriteStraightHex(std::FILE* file, const WriteJob& job)
{
    if (job.count == 0)
        return 1;
    StartWriteProgress("Write buffer to a ASCII HEX file...", job.count, 16);
    Run run(file, job);
    uint64_t left = job.count;
    while (left > 0 && run.Good()) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(16, left));
        const uint8_t* data = run.Take(n);
        if (!data)
            break;
        char* p = run.out.Reserve(3 * n + 2);
        char* q = p;
        for (uint32_t i = 0; i < n; ++i) {
            if (i > 0)
                *q++ = ' ';
            std::memcpy(q, HexPairLower.p[data[i]], 2);
            q += 2;
        }
        *q++ = '\r';
        *q++ = '\n';
        run.out.Commit(static_cast<size_t>(q - p));
        left -= n;
    }
    return run.Finish();
}

} // namespace qv::formats
