// Device operations through the memory group's own code over the simulated programmer, on
// a virtual clock (nothing sleeps); one figure per line: "<name> <value> <unit>".
//   bench_ops                                        the figures of a 16 MiB SIM25F128
//   bench_ops program DEVICE IMAGE [--fill FILE] [--dump PREFIX] [--fault NAME]
//   bench_ops read DEVICE CONTENT OUT [--fault NAME]
#include "bench/ops_session.h"

#include "core/system_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

using qv::bench::OpsSession;

namespace {

// Prints one "<name> <value> <unit>" line. Seconds keep the default three decimals; counts and the
// clock rate pass 0.
void Figure(const char* name, double value, const char* unit, int decimals = 3)
{
    std::printf("%s %.*f %s\n", name, decimals, value, unit);
}

// User plus system time of the whole process. It covers the simulator's work as well as the
// group's, so only a difference between two readings means anything.
double CpuSeconds()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

// What one operation cost: cpu is real host time, while busSeconds and modelledSeconds are
// simulated time and do not depend on the host's speed.
struct OpFigures {
    double cpu = 0;
    double busSeconds = 0;
    double modelledSeconds = 0;
    uint64_t calls = 0;
    bool ok = false;
};

// Runs one command of the group and measures it; ok when `name` completed without error.
OpFigures Measure(OpsSession& s, const char* name, const std::function<int()>& command)
{
    // The verdict is read from the log, so lines left by an earlier command must go first; an old
    // "error found" would fail this one.
    s.log.Clear();
    // These counters run on through the whole session, so the figures are differences from a
    // reading taken just before the command.
    const uint64_t bus0 = s.sim.BusMicros(), clock0 = s.clock.PeekMicros(), calls0 = s.bridge.Calls();
    const double cpu0 = CpuSeconds();
    command();
    OpFigures f;
    f.cpu = CpuSeconds() - cpu0;
    f.busSeconds = static_cast<double>(s.sim.BusMicros() - bus0) * 1e-6;
    f.modelledSeconds = static_cast<double>(s.clock.PeekMicros() - clock0) * 1e-6;
    f.calls = s.bridge.Calls() - calls0;
    // `name` has to be the exact wording of the completion line, which is why the blank check is
    // measured as "Blank Check" with a space. The command's return value is not used.
    f.ok = s.Succeeded(name);
    if (!f.ok) {
        std::fprintf(stderr, "%s failed:\n", name);
        for (const qv::bench::LoggedLine& l : s.log.lines)
            std::fprintf(stderr, "  %s\n", l.text.c_str());
    }
    return f;
}

// The least time the bus and the chip need: the bytes of the commands and the data at the
// SPI clock, and the chip's own program and erase times.
struct Limits {
    double read, program, erase;
};

// With 3 address bytes and 256-byte pages, perWrite is 1 + 4 + 2 = 7, so a page costs 263 bytes on
// the bus; at 30 MHz that is about 70 us, to which the chip's own page program time is added.
Limits PhysicalLimits(const qv::sim::SpiFlashSettings& c, uint32_t hz)
{
    // Chips with four-byte commands send 4 address bytes whatever addressBytes says.
    const double size = c.sizeBytes, ab = c.fourByteCommands ? 4 : c.addressBytes;
    // Rounded up, since a part-filled page or sector still costs a full cycle: 1000 bytes in
    // 256-byte pages make 4.
    const double pages = std::ceil(size / c.pageBytes), sectors = std::ceil(size / c.sectorBytes);
    const double bitSeconds = 8.0 / hz;
    // Per page and sector: write enable, the command with its address, one status read.
    const double perWrite = 1 + (1 + ab) + 2;
    Limits l;
    // A read needs one command and address for the whole array, after which the data streams
    // without a gap.
    l.read = (1 + ab + size) * bitSeconds;
    l.program = pages * ((perWrite + c.pageBytes) * bitSeconds + c.pageProgramMicros * 1e-6);
    // The erase bound is built from sector erases alone, so an operation that erases in some other
    // way is still compared with this sum.
    l.erase = sectors * (perWrite * bitSeconds + c.sectorEraseMicros * 1e-6);
    return l;
}

// Prints the six figures of one operation. The ratio sets the modelled time against the limit: 6 s
// over a limit of 4 s prints 1.50, and the nearer to 1.00, the less time is lost between
// transfers.
void PrintOp(const char* op, const OpFigures& f, double limit)
{
    const std::string n(op);
    Figure((n + "-cpu").c_str(), f.cpu, "s");
    Figure((n + "-bus").c_str(), f.busSeconds, "s");
    Figure((n + "-modelled").c_str(), f.modelledSeconds, "s");
    Figure((n + "-limit").c_str(), limit, "s");
    Figure((n + "-vs-limit").c_str(), f.modelledSeconds / limit, "x", 2);
    Figure((n + "-calls").c_str(), static_cast<double>(f.calls), "calls", 0);
}

// Compares from the first cell on, for as many bytes as `data` has, so `data` must not be longer
// than the chip's memory. It looks at the simulated cells directly, not through the group's read.
bool ChipHolds(OpsSession& s, const std::vector<uint8_t>& data)
{
    return std::equal(data.begin(), data.end(), s.chip->Memory().begin());
}

bool ChipAll(OpsSession& s, uint8_t value)
{
    const auto& m = s.chip->Memory();
    return std::all_of(m.begin(), m.end(), [value](uint8_t b) { return b == value; });
}

// Runs the operations in an order where each one prepares the next: erase for program, program for
// verify and read, the second erase for the blank check. Returns 0 when all checks hold, 1 when
// one fails and 2 when the setup does.
int RunFigures()
{
    // Declared before the session so that it is destroyed after it: the folder has to outlive the
    // buffer that keeps its segment files there.
    qv::bench::DataDir dir;
    if (!dir.Ok() || !qv::bench::InitEngine())
        return 2;
    OpsSession s("SIM25F128", {});
    if (!s.Ready())
        return 2;
    using namespace qv::bench;
    const uint64_t size = s.chip->Memory().size();
    std::vector<uint8_t> image(size);
    // A fixed seed gives the same image on each run, which keeps the figures comparable.
    std::mt19937_64 rng(720);
    for (uint64_t i = 0; i < size; i += 8) {
        const uint64_t w = rng();
        // The min covers a size that is not a multiple of 8: with 20 bytes, the last round starts
        // at 16 and copies 4.
        std::memcpy(image.data() + i, &w, std::min<uint64_t>(8, size - i));
    }
    // The session seats the chip with its cells at 0xFF. Zeroing them gives the first erase
    // something to do; otherwise ChipAll would pass even if nothing were erased.
    std::fill(s.chip->Memory().begin(), s.chip->Memory().end(), 0x00);
    s.WriteBuffer(image.data(), size);
    bool ok = true;
    // Notes a failed check and carries on, so the remaining operations still run and the figures
    // are printed; once false, `ok` stays false.
    auto expect = [&ok](bool v, const char* what) {
        if (!v)
            std::fprintf(stderr, "check failed: %s\n", what);
        ok = ok && v;
    };

    // The erase checks the ID only when both the general and the erase bit are set.
    s.SetOptions(kGeneralIdCheck, 0, kEraseIdCheck);
    const OpFigures erase = Measure(s, "Erase", [&] { return s.group->Erase(); });
    expect(erase.ok && ChipAll(s, 0xFF), "erase leaves the chip blank");
    // Programming alone, without the erase and verify bits, so that the figure holds no other
    // operation. It relies on the erase above, because programming flash can only clear bits.
    s.SetOptions(kGeneralIdCheck, kProgramProgram, 0);
    const OpFigures program = Measure(s, "Program", [&] { return s.group->Program(); });
    expect(program.ok && ChipHolds(s, image), "program leaves the image in the chip");
    s.SetOptions(kGeneralIdCheck, 0, 0, kVerifyOnce);
    const OpFigures verify = Measure(s, "Verify", [&] { return s.group->Verify(); });
    expect(verify.ok, "verify");
    // The buffer still holds the image from WriteBuffer. Without this wipe, the comparison after
    // the read would succeed even if the read delivered nothing.
    s.FillBuffer(0x00);
    const OpFigures read = Measure(s, "Read", [&] { return s.group->Read(); });
    expect(read.ok && s.ReadBuffer(size) == image, "read brings the image back");
    // Blanks the chip again for the blank check. The erase option word is 0 since the verify, so
    // this run makes no ID check; only its result is used, not its timing.
    const OpFigures erase2 = Measure(s, "Erase", [&] { return s.group->Erase(); });
    expect(erase2.ok && ChipAll(s, 0xFF), "second erase");
    const OpFigures blank = Measure(s, "Blank Check", [&] { return s.group->BlankCheck(); });
    expect(blank.ok, "blank check");

    // The limits are worked out with the clock rate the simulator reports after the runs, so they
    // follow the link's setting instead of a constant kept here.
    const uint32_t hz = s.sim.SpiClockHz();
    const Limits limit = PhysicalLimits(s.chip->Settings(), hz);
    PrintOp("erase", erase, limit.erase);
    PrintOp("program", program, limit.program);
    // Verify, read and blank check each have to fetch the whole array once, so they share the read
    // limit.
    PrintOp("verify", verify, limit.read);
    PrintOp("read", read, limit.read);
    PrintOp("blank-check", blank, limit.read);
    Figure("spi-clock-hz", hz, "Hz", 0);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    // The peak of the whole process since its start, image and simulated chip included; Linux
    // reports it in kilobytes.
    Figure("peak-rss", static_cast<double>(ru.ru_maxrss), "kB", 0);
    return ok ? 0 : 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const uint8_t* data, uint64_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test because buffered data may fail to reach the disk only at the flush.
    // The single check then covers opening, writing and closing.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The chip's cells in buffer order from a file (the rest 0xFF); false when the file does
// not fit.
bool SeatContent(OpsSession& s, const std::vector<uint8_t>& content)
{
    // ChipBytes counts a security area or identification page too, so content may run on past the
    // main array. Empty content is valid and leaves the chip blank.
    const uint64_t size = s.ChipBytes();
    if (content.size() > size) {
        std::fprintf(stderr, "the content (%zu bytes) is larger than the device (%llu bytes)\n", content.size(),
                     static_cast<unsigned long long>(size));
        return false;
    }
    s.SetChipImage(content);
    return true;
}

// A stuck-bit address must name a cell of the device (in buffer order).
bool StuckCellFits(OpsSession& s, const qv::bench::BenchFault& fault)
{
    // Without a stuck bit the address means nothing and passes. Otherwise it must be below the
    // size: a 128-byte device accepts 7Fh and refuses 80h.
    if (!fault.stuckBit || fault.chip.stuckAddress < s.ChipBytes())
        return true;
    std::fprintf(stderr, "stuck-bit address %Xh is outside the device\n", fault.chip.stuckAddress);
    return false;
}

// The faults that act on the seated chip before the run.
void PrepareChip(OpsSession& s, const qv::bench::BenchFault& fault, bool read)
{
    if (fault.protect)
        s.ProtectChip();
    if (fault.chip.neverReady && read)
        s.HangChip(); // a read starts no busy cycle: the chip is hung from the start
}

// Runs `command` once; with link-lost, first a clean run counts the bridge calls, the chip
// and the buffer are put back, and the faulted run loses the link at that share of them.
bool RunSingle(OpsSession& s, const qv::bench::BenchFault& fault, const char* name, const std::function<int()>& command,
               const std::function<void()>& reset)
{
    if (fault.linkLostPercent >= 0) {
        // Loading the device has already made calls, so the clean run is counted as a difference.
        // The minimum of 1 below keeps the clamp's range valid even if the command makes no call.
        const uint64_t calls0 = s.bridge.Calls();
        command();
        const uint64_t expected = std::max<uint64_t>(s.bridge.Calls() - calls0, 1);
        // The clean run has changed the chip or the buffer; the faulted run must start from the
        // same state for the counted calls to apply.
        reset();
        const double share = static_cast<double>(expected) * fault.linkLostPercent / 100.0;
        // With 400 calls, 25 percent gives call 100. 0 percent is raised to the first call, and
        // 100 percent is the last.
        const uint64_t at = std::clamp<uint64_t>(std::llround(share), 1, expected);
        std::fprintf(stderr, "link-lost: the link goes down at call %llu of %llu\n",
                     static_cast<unsigned long long>(at), static_cast<unsigned long long>(expected));
        // The bridge counts from its construction, not from this command, hence the offset: with
        // 900 calls made so far and `at` 100, the link drops at call 1000.
        s.bridge.DropLinkAtCall(s.bridge.Calls() + at);
    }
    // Drops the clean run's lines, whose completion message would otherwise count as success for
    // the faulted run. Echo is on for this run only, so stdout shows just the run that is judged.
    s.log.Clear();
    s.log.echo = true;
    command();
    s.log.echo = false;
    return s.Succeeded(name);
}

// Programs an image with erase and verify where the device has them. Returns 0 on success, 1 when
// the operation fails and 2 when the setup or a file does.
int RunProgram(const std::string& device, const std::string& imagePath, const std::string& fillPath,
               const std::string& dumpPrefix, const qv::bench::BenchFault& fault)
{
    qv::bench::DataDir dir;
    std::vector<uint8_t> image, fill;
    if (!dir.Ok() || !qv::bench::InitEngine() || !ReadFile(imagePath, image)
        || (!fillPath.empty() && !ReadFile(fillPath, fill)))
        return 2;
    OpsSession s(device, fault.chip);
    // SeatContent is called here for its size check; `load` seats the same content again later and
    // ignores the result.
    if (!s.Ready() || !SeatContent(s, fill) || !StuckCellFits(s, fault))
        return 2;
    // Only the SPI flash has a non-null `chip`. For the others ProtectChip does nothing, and the
    // run would pass as if no fault had been asked for.
    if (fault.protect && s.chip == nullptr) {
        std::fprintf(stderr, "protected applies to the 25-series parts only\n");
        return 2;
    }
    if (image.size() > s.BufferSize()) {
        std::fprintf(stderr, "the image (%zu bytes) is larger than the buffer (%llu bytes)\n", image.size(),
                     static_cast<unsigned long long>(s.BufferSize()));
        return 2;
    }
    // The cell reads bit 0 as 1, so the image must want a 0 there for the fault to show. For
    // address 10h and a 4-byte image, the image grows to 17 bytes padded with 0xFF, and the last
    // one becomes 0xFE.
    if (fault.stuckBit) {
        if (image.size() <= fault.chip.stuckAddress)
            image.resize(fault.chip.stuckAddress + 1, 0xFF);
        image[fault.chip.stuckAddress] &= 0xFE;
    }
    // Sets the starting state, and serves again as the reset between the two link-lost runs. It
    // leaves the options alone, so setting them once below is enough.
    auto load = [&] {
        SeatContent(s, fill);
        s.FillBuffer(0xFF);
        s.WriteBuffer(image.data(), image.size());
        PrepareChip(s, fault, false);
    };
    load();
    // Erase where the device has one (an EEPROM is written over), and the ID check where
    // the device answers one.
    const uint32_t general = s.AnswersId() ? qv::bench::kGeneralIdCheck : 0;
    s.SetOptions(general,
                 (s.Erases() ? qv::bench::kProgramErase : 0) | qv::bench::kProgramProgram | qv::bench::kProgramVerify,
                 s.AnswersId() ? qv::bench::kEraseIdCheck : 0);
    const bool ok = RunSingle(
        s, fault, "Program", [&] { return s.group->Program(); }, load);
    // One socket: module 1 only. The dump holds every area in buffer order.
    const std::vector<uint8_t> dump = s.ChipImage();
    // The dump is written even when the operation failed, to show what it left in the chip. Prefix
    // "out" gives "out1.bin"; a write error returns 2 whatever the result was.
    if (!dumpPrefix.empty() && !WriteFile(dumpPrefix + "1.bin", dump.data(), dump.size()))
        return 2;
    return ok ? 0 : 1;
}

// Reads a chip seated with known content and saves what reached the buffer, with the same exit
// codes as RunProgram.
int RunRead(const std::string& device, const std::string& contentPath, const std::string& outPath,
            const qv::bench::BenchFault& fault)
{
    qv::bench::DataDir dir;
    std::vector<uint8_t> content;
    if (!dir.Ok() || !qv::bench::InitEngine() || !ReadFile(contentPath, content))
        return 2;
    OpsSession s(device, fault.chip);
    if (!s.Ready() || !StuckCellFits(s, fault))
        return 2;
    if (fault.protect && s.chip == nullptr) {
        std::fprintf(stderr, "protected applies to the 25-series parts only\n");
        return 2;
    }
    auto load = [&] {
        SeatContent(s, content);
        s.FillBuffer(0xFF);
        PrepareChip(s, fault, true);
    };
    if (fault.stuckBit) {
        // Bit 0 clear in the cell, so that OUT shows the stuck bit.
        if (content.size() <= fault.chip.stuckAddress)
            content.resize(fault.chip.stuckAddress + 1, 0xFF);
        content[fault.chip.stuckAddress] &= 0xFE;
    }
    // Seated here once outside `load`, whose result is not looked at, to catch content that does
    // not fit. It comes after the stuck-bit step, which may have lengthened the content.
    if (!SeatContent(s, content))
        return 2;
    // Bytes that the read does not deliver stay 0xFF in the output file.
    s.FillBuffer(0xFF);
    PrepareChip(s, fault, true);
    s.SetOptions(s.AnswersId() ? qv::bench::kGeneralIdCheck : 0, 0, 0);
    const bool ok = RunSingle(
        s, fault, "Read", [&] { return s.group->Read(); }, load);
    const uint64_t size = s.ChipBytes();
    const std::vector<uint8_t> out = s.ReadBuffer(size);
    // Written whether or not the read succeeded, so a faulted run can be compared with its input.
    if (!WriteFile(outPath, out.data(), size))
        return 2;
    return ok ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_ops\n"
                         "       bench_ops program DEVICE IMAGE [--fill FILE] [--dump PREFIX] [--fault NAME]\n"
                         "       bench_ops read DEVICE CONTENT OUT [--fault NAME]\n"
                         "faults: stuck-busy, wrong-id, protected, stuck-bit:ADDRESS (hex), link-lost:PERCENT\n");
    return 2;
}

} // namespace

// With no arguments it prints the figures; otherwise the first one picks the mode. An option that
// lacks its value, or does not belong to the mode, falls through to the "--" test and ends in the
// usage text.
int main(int argc, char** argv)
{
    if (argc == 1)
        return RunFigures();
    const std::string mode = argv[1];
    std::vector<std::string> positional;
    std::string fill, dump;
    qv::bench::BenchFault fault;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--fill" && hasValue && mode == "program")
            fill = argv[++i];
        else if (a == "--dump" && hasValue && mode == "program")
            dump = argv[++i];
        else if (a == "--fault" && hasValue) {
            // ParseFault prints its own message, so the usage text is left out. Repeated --fault
            // options fill the same struct, so different faults add up.
            if (!qv::bench::ParseFault(argv[++i], fault))
                return 2;
        } else if (a.rfind("--", 0) == 0)
            return Usage();
        else
            positional.push_back(a);
    }
    if (mode == "program" && positional.size() == 2)
        return RunProgram(positional[0], positional[1], fill, dump, fault);
    if (mode == "read" && positional.size() == 3)
        return RunRead(positional[0], positional[1], positional[2], fault);
    return Usage();
}
