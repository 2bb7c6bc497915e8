/*
 * Builds and drives a complete simulated setup for one device: a chip in the socket, the link
 * opened through the counting bridge, and the memory group loaded over it. InitEngine and a
 * DataDir must come first, since loading needs the library folder and the buffer its segment
 * folder. The session's constructor then does the rest and leaves `group` null if a step fails.
 * Commands run through `group` and report to the LineLog, which Succeeded searches for the
 * outcome. Chip content and faults are set on the chip directly, so they add nothing to the
 * bridge's call count.
 */
#include "bench/ops_session.h"

#include "buffer/buffer.h"
#include "buffer/file_utils.h"
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "devlib/registration.h"
#include "engine/groups/device_loader.h"
#include "engine/kernel_load.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/spi25_opcodes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace qv::bench {

namespace {

// The buffer takes 32-bit lengths per call, so 64-bit sizes are moved in pieces of 1 MiB.
constexpr uint32_t kChunk = 1 << 20;

// The chip's own command frame, as the bus would clock it.
void ChipFrame(qv::sim::SpiFlashChip& chip, std::initializer_list<uint8_t> bytes)
{
    chip.Select();
    for (uint8_t b : bytes)
        chip.Exchange(b);
    // A flash starts a write when it is deselected, so the frame takes effect only here.
    chip.Deselect();
}

} // namespace

// The old sinks are saved in the initializer list, before the body replaces them. Logs that
// overlap must therefore end in reverse order.
LineLog::LineLog() : prevLog_(LogView), prevBox_(CurrentMessageBoxSink())
{
    LogView = this;
    SetMessageBoxSink(this);
}

LineLog::~LineLog()
{
    LogView = prevLog_;
    SetMessageBoxSink(prevBox_);
}

int LineLog::Print(int16_t level, const std::string& text)
{
    lines.push_back({level, text});
    if (echo)
        std::printf("%s\n", text.c_str());
    return 1;
}

// Answers at once, so no operation waits for a user. The text goes into the log too, where Logged
// can find it. Questions get yes, but abort/retry/ignore gets abort, since answering retry could
// repeat a failing step forever.
int LineLog::Show(BoxIcon, BoxButtons buttons, const std::string& text)
{
    Print(4, "[box] " + text);
    switch (buttons) {
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return IDYES;
    case BoxButtons::AbortRetryIgnore: return IDABORT;
    default: return IDOK;
    }
}

bool LineLog::Logged(const std::string& fragment) const
{
    for (const LoggedLine& l : lines)
        if (l.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

// Splits at the first colon: "stuck-bit:1F0" gives kind "stuck-bit" and cell 1F0h. Fields are
// written along the way, so after a false return `fault` must not be used.
bool ParseFault(const std::string& text, BenchFault& fault)
{
    fault.name = text;
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
    char* end = nullptr;
    if (kind == "stuck-busy" && arg.empty()) {
        fault.chip.neverReady = true;
    } else if (kind == "wrong-id" && arg.empty()) {
        fault.chip.wrongId = true;
    } else if (kind == "protected" && arg.empty()) {
        fault.protect = true;
    } else if (kind == "stuck-bit" && !arg.empty()) {
        const unsigned long a = std::strtoul(arg.c_str(), &end, 16);
        // A character left after the number, or a value beyond 32 bits, is refused; the cast below
        // would cut the latter to a wrong cell.
        if (*end != 0 || a > 0xFFFFFFFFul) {
            std::fprintf(stderr, "stuck-bit takes a hex address, not %s\n", arg.c_str());
            return false;
        }
        fault.stuckBit = true;
        fault.chip.stuckAddress = static_cast<uint32_t>(a);
        fault.chip.stuckAt1 = 0x01;
    } else if (kind == "link-lost" && !arg.empty()) {
        fault.linkLostPercent = std::strtod(arg.c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, is refused too: its
        // comparisons are all false.
        if (*end != 0 || !(fault.linkLostPercent >= 0 && fault.linkLostPercent <= 100)) {
            std::fprintf(stderr, "link-lost takes a percentage 0..100, not %s\n", arg.c_str());
            return false;
        }
    } else {
        std::fprintf(stderr,
                     "unknown fault %s (stuck-busy, wrong-id, protected, stuck-bit:ADDRESS, "
                     "link-lost:PERCENT)\n",
                     text.c_str());
        return false;
    }
    return true;
}

bool InitEngine()
{
    const char* env = std::getenv("QV_LIBRARY_DIR");
    // An empty variable counts as unset.
    const std::string library = env != nullptr && *env != 0 ? env : QV_LIBRARY_DIR_DEFAULT;
    // Checked before anything is registered, so a failure leaves the engine untouched.
    if (!std::filesystem::exists(std::filesystem::path(library) / "devR720.rez")) {
        std::fprintf(stderr, "no sample library in %s (build the sample_library target or set QV_LIBRARY_DIR)\n",
                     library.c_str());
        return false;
    }
    RegisterDevlibStreamables();
    InstallEngineKernelHooks();
    SetProgramDirectory((library + "/").c_str());
    return true;
}

DataDir::DataDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qvbenchopsXXXXXX";
    // mkdtemp replaces the X characters in place, hence the writable string. On failure path_
    // stays empty, which is what Ok() reports.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return;
    }
    path_ = pattern + "/";
    std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s", path_.c_str());
}

DataDir::~DataDir()
{
    if (path_.empty())
        return;
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ec);
}

// The members are already built here, so the virtual clock and the counting bridge are in place
// before the first call. An early return still leaves an object whose destructor runs and restores
// theProgrammer.
OpsSession::OpsSession(const std::string& device, const qv::sim::SimChipFaults& faults)
{
    savedProgrammer_ = theProgrammer;
    theProgrammer = &link;
    auto made = qv::sim::MakeSimChip(device, faults);
    if (!FindSampleDevice(device, entry_) || made == nullptr) {
        std::fprintf(stderr, "%s is not a sample device\n", device.c_str());
        return;
    }
    // The plain pointers are taken before the socket receives ownership. Each cast gives null when
    // the chip is of another kind.
    seated = made.get();
    chip = dynamic_cast<qv::sim::SpiFlashChip*>(seated);
    microwire = dynamic_cast<qv::sim::MicrowireEepromChip*>(seated);
    i2c = dynamic_cast<qv::sim::I2cEepromChip*>(seated);
    sim.Socket().Seat(std::move(made));

    char name[100] = {}, channel[5] = {};
    uint32_t count = 0, location = 0, type = 0;
    qv::bridge::BridgeLibrary& lib = bridge.Library();
    // The steps depend on one another: the second fills in the name, location and channel that the
    // open call needs. Bridge calls report success as 0, InitDevice as 1.
    if (lib.SPI_GetNumHiSpeedDevices(&count) != 0
        || lib.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type) != 0
        || lib.SPI_OpenHiSpeedDevice(name, location, channel, &link.m_hDevice) != 0 || link.InitDevice() != 1) {
        std::fprintf(stderr, "the simulated programmer does not open\n");
        return;
    }

    std::snprintf(selection_.vendorName, sizeof selection_.vendorName, "%s", entry_.vendor);
    std::snprintf(selection_.deviceName, sizeof selection_.deviceName, "%s", device.c_str());
    selection_.kernelKind = static_cast<uint16_t>(entry_.kernelKind);
    selection_.definitionId = entry_.definitionId;
    selection_.manufacturerCode = entry_.manufacturerCode;
    selection_.deviceCode = entry_.deviceCode;
    // A device whose group is not a memory group is refused as well.
    if (LoadDeviceGroup(selection_) != 1 || dynamic_cast<TMemGroup*>(theDeviceGroup) == nullptr) {
        std::fprintf(stderr, "the device group of %s does not load\n", device.c_str());
        for (const LoggedLine& l : log.lines)
            std::fprintf(stderr, "  %s\n", l.text.c_str());
        return;
    }
    group = dynamic_cast<TMemGroup*>(theDeviceGroup);
    theSystemState.indicatorState = 0;
    theSystemState.demoMode = 0;
    SetOptions(0, 0, 0);
}

OpsSession::~OpsSession()
{
    // Released while the link is still installed and the simulator alive; the members go only
    // after this body.
    ReleaseDeviceGroup();
    theProgrammer = savedProgrammer_;
}

// Replaces whole words, so a bit that is not passed is cleared. Needs a loaded group.
void OpsSession::SetOptions(uint32_t general, uint32_t program, uint32_t erase, uint16_t verify)
{
    ConfigState* o = group->OperationOptions();
    o->optionChecked[0] = general;
    o->optionChecked[1] = program;
    o->optionChecked[2] = erase;
    o->choices[0] = verify;
}

bool OpsSession::Succeeded(const char* name) const
{
    // Both tests are needed: a completion line does not count if an error was logged as well.
    return log.Logged(std::string(name) + " completed !") && !log.Logged("error found");
}

uint64_t OpsSession::BufferSize() const { return theMainBuffer != nullptr ? theMainBuffer->size : 0; }

void OpsSession::FillBuffer(uint8_t value)
{
    BufferRange fill;
    fill.from = 0;
    // `to` is inclusive, so the buffer must not be empty; a size of 1000h fills 0 to FFFh.
    fill.to = BufferSize() - 1;
    fill.value = value;
    theMainBuffer->Fill(fill);
}

void OpsSession::WriteBuffer(const uint8_t* data, uint64_t size)
{
    // The last piece may be shorter: 2.5 MiB goes as 1, 1 and 0.5. A size of 0 makes no call.
    for (uint64_t at = 0; at < size; at += kChunk)
        theMainBuffer->Write(data + at, at, static_cast<uint32_t>(std::min<uint64_t>(kChunk, size - at)));
}

std::vector<uint8_t> OpsSession::ReadBuffer(uint64_t size)
{
    std::vector<uint8_t> out(size);
    for (uint64_t at = 0; at < size; at += kChunk)
        theMainBuffer->Read(out.data() + at, at, static_cast<uint32_t>(std::min<uint64_t>(kChunk, size - at)));
    return out;
}

bool OpsSession::Erases() const { return group != nullptr && (group->CapabilityFlags() & 0x4000) != 0; }

bool OpsSession::HasExtraArea() const { return entry_.kernelKind == 300 || entry_.kernelKind == 310 || i2c != nullptr; }

std::vector<uint8_t> OpsSession::ChipImage() const
{
    qv::sim::BusChip* seated = sim.Socket().Chip();
    // An empty socket gives an empty image, and so a ChipBytes of 0.
    return seated != nullptr ? qv::sim::ChipImage(*seated, HasExtraArea()) : std::vector<uint8_t>{};
}

void OpsSession::SetChipImage(const std::vector<uint8_t>& image)
{
    if (qv::sim::BusChip* seated = sim.Socket().Chip())
        qv::sim::SetChipImage(*seated, image, HasExtraArea(), 0xFF);
}

bool OpsSession::ProtectChip()
{
    if (chip == nullptr)
        return false;
    // The chip accepts a status write only after a write enable.
    ChipFrame(*chip, {SPI25_WREN});
    ChipFrame(*chip, {SPI25_WRR, SPI25_SR_BP_MASK});
    // Lets the status write finish on the virtual clock, so the run does not start on a busy chip.
    clock.Advance(chip->Settings().statusWriteMicros);
    return true;
}

void OpsSession::HangChip()
{
    // The EEPROMs end a write cycle at power-up: only the flash stays hung into the run.
    if (chip == nullptr)
        return;
    ChipFrame(*chip, {SPI25_WREN});
    // Writes back the BP bits already set, so protection stays as it was. The clock is not
    // advanced: the aim is the busy state itself.
    ChipFrame(*chip, {SPI25_WRR, static_cast<uint8_t>(chip->Status() & SPI25_SR_BP_MASK)});
}

} // namespace qv::bench
