// One sample device of the sample library over the simulated programmer, on a virtual
// clock, for bench_ops: the seated chip, the link, the loaded group and a log that
// records the operation's lines.
#pragma once
#include "bench/counting_bridge.h"
#include "core/messages.h"
#include "devlib/device_selection.h"
#include "engine/groups/mem_group.h"
#include "hardware/cspi25xx.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/mpsse_usb.h"
#include "platform/sim/sim_programmer.h"
#include "tools/sample_library.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::bench {

// G.1 checks the ID; an erase, and a program with erase, check it only with E.0 too.
constexpr uint32_t kGeneralIdCheck = 2, kEraseIdCheck = 1;
constexpr uint32_t kProgramErase = 1, kProgramProgram = 4, kProgramVerify = 8;
constexpr uint16_t kVerifyOnce = 2;

struct LoggedLine {
    int16_t level;
    std::string text;
};

// Records log lines and message boxes (boxes get their default button) while it lives,
// and echoes them to stdout when echo is on.
class LineLog final : public LogSink, public MessageBoxSink {
public:
    LineLog();
    ~LineLog() override;
    LineLog(const LineLog&) = delete;
    LineLog& operator=(const LineLog&) = delete;

    int Print(int16_t level, const std::string& text) override;
    int Show(BoxIcon icon, BoxButtons buttons, const std::string& text) override;
    bool Logged(const std::string& fragment) const;
    void Clear() { lines.clear(); }

    bool echo = false;
    std::vector<LoggedLine> lines;

private:
    LogSink* prevLog_;
    MessageBoxSink* prevBox_;
};

// What --fault asks for.
struct BenchFault {
    std::string name;            // as given, empty for none
    qv::sim::SimChipFaults chip; // neverReady, wrongId, the stuck cell (a buffer address)
    bool protect = false;        // block-protect bits set before the run
    bool stuckBit = false;       // the image gets bit 0 clear at chip.stuckAddress
    double linkLostPercent = -1; // below 0: the link stays up
};
// Parses a --fault value; false, with a line on stderr, when it is not one.
bool ParseFault(const std::string& text, BenchFault& fault);

// Once per process: streamables, kernel hooks and the sample library's folder (the
// environment's QV_LIBRARY_DIR, else the build's). False when the library is not there.
bool InitEngine();

// A private data folder for the buffer's segment files, removed at the end.
class DataDir {
public:
    DataDir();
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};

class OpsSession {
public:
    // Seats `device` (every cell 0xFF) with `faults`, opens the link and loads the
    // device's group with every option cleared. Ready() tells whether all of it worked.
    OpsSession(const std::string& device, const qv::sim::SimChipFaults& faults);
    ~OpsSession();
    OpsSession(const OpsSession&) = delete;
    OpsSession& operator=(const OpsSession&) = delete;
    bool Ready() const { return group != nullptr; }

    // General, Program and Erase option words and the verify choice.
    void SetOptions(uint32_t general, uint32_t program, uint32_t erase, uint16_t verify = kVerifyOnce);
    // "<name> completed !" logged since the last Clear, and no "error found".
    bool Succeeded(const char* name) const;

    uint64_t BufferSize() const;
    void FillBuffer(uint8_t value);
    void WriteBuffer(const uint8_t* data, uint64_t size);
    std::vector<uint8_t> ReadBuffer(uint64_t size);

    // The seated chip's cells in buffer order: the array, then a security area or an
    // identification page; SetChipImage puts an image back (0xFF past its end).
    std::vector<uint8_t> ChipImage() const;
    // The chip has a security area or an identification page after its array.
    bool HasExtraArea() const;
    void SetChipImage(const std::vector<uint8_t>& image);
    uint64_t ChipBytes() const { return ChipImage().size(); }
    // What the device's options may ask for: an erase, and an ID check (25-series parts).
    bool Erases() const;
    bool AnswersId() const { return entry_.manufacturerCode != 0; }

    // The chip's BP bits all set through its own status write (SRWD left clear); false
    // for a chip without them.
    bool ProtectChip();
    // A status write the flash (with neverReady) never finishes: busy before the run
    // starts. Nothing for an EEPROM, which ends a write cycle when it powers up.
    void HangChip();

    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scopedClock{clock};
    qv::sim::SimProgrammer sim;
    qv::bridge::MpsseBridge driver{std::make_unique<qv::sim::SimUsbHost>(sim)};
    CountingBridge bridge{driver, sim};
    qv::bridge::ScopedBridge scopedBridge{bridge.Library()};
    CSPI25XX link;
    LineLog log;
    qv::sim::BusChip* seated = nullptr;
    qv::sim::SpiFlashChip* chip = nullptr; // the seated chip by its bus, null for the others
    qv::sim::MicrowireEepromChip* microwire = nullptr;
    qv::sim::I2cEepromChip* i2c = nullptr;
    TMemGroup* group = nullptr;

private:
    CSPI25XX* savedProgrammer_ = nullptr;
    DeviceSelection selection_{};
    SampleDeviceEntry entry_{};
};

} // namespace qv::bench
