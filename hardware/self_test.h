// The hardware self test: one pass of a fixed script of checks on the programmer itself
// (identity, driver and firmware versions, controller memory, pull-ups, logic pins, ground
// and supply drivers, supply thresholds and levels), the nine status cells and the report
// file with its scrambled memory dump. No widgets: the dialog (ui/self_test_dialog.h)
// draws the cells when onCellsChanged is called.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "hardware/cspi25xx.h"

namespace qv {
class AtomicFile;
}

// Cells: 0 General, 1 RAM, 2 BOOT, 3 Driver Pin, 4 Calibration, 5 to 8 modules 0 to 3.
enum SelfTestCellState : int32_t { CellBlank = 0, CellTest = 1, CellPass = 2, CellFail = 3, CellAbort = 4 };
constexpr int kSelfTestCells = 9;

// One script step; the texts are carried, nothing shows them.
struct SelfTestStep {
    uint32_t code;
    char text[84];
};
extern const SelfTestStep kSelfTestScript[];
extern const int kSelfTestScriptSteps;

// Script codes besides the cell codes (0x20000000 + k: cell k Test, 0x20000006 + k: Pass).
enum : uint32_t {
    kStepIdentity = 0x10060,
    kStepDriverVersion = 0x10010,
    kStepMemoryCopy = 0x100A0,
    kStepFirmwareVersion = 0x10090,
    kStepPullUps = 0x10131,
    kStepLogicPins = 0x10132,
    kStepDriverPins = 0x10133,
    kStepPowerPin = 0x10134,
    kStepEnd = 0xFFFFFFFF,
};

struct SelfTestModuleInfo {
    ProgrammerSerial serial;
    char firmwareVersion[32] = {};
    uint8_t memory[640] = {};       // 0x4000-0x427F
    uint8_t block12[12] = {};       // 0x4865-0x4870
    uint8_t block32[32] = {};       // 0x8FE0-0x8FFF
    uint8_t pullUpResults[10] = {}; // P01..P10: 1 pass, 0 fail
    uint8_t pinResults[10] = {};
};

// Layout of the report block and the scramble's fixed choices (a decoder needs them).
namespace selftest {
constexpr int kBlockSize = 2064;
constexpr int kMemoryOffset = 576;
constexpr int kBlock12Offset = 1902;
constexpr int kBlock32Offset = 1930;
constexpr int kSumOffset = 2019;    // 32-bit little-endian sum of every other byte
constexpr int kScrambledFirst = 32; // bytes 32..2031 are scrambled with the key table
constexpr int kScrambledEnd = 2032;
constexpr int kKeyTableTail = 2032;  // the table: bytes 2032..2063, then bytes 0..31
constexpr int kAddModulus = 29;      // bytes get key[i mod 29] added ...
constexpr int kXorModulus = 31;      // ... then are XORed with key[32 + i mod 31]
constexpr int kPositionLimit = 200;  // byte 0 above this is replaced
constexpr int kKeyBase = 64;         // key byte at kKeyBase + byte 0
constexpr int kRotationBase = 320;   // rotation byte at kRotationBase + byte 0
constexpr uint8_t kFillerLow = 0x01; // filler bytes lie in kFillerLow..kFillerHigh
constexpr uint8_t kFillerHigh = 0xFE;
constexpr int kDumpLines = kBlockSize / 16;
} // namespace selftest

class CSelfTest {
public:
    CSelfTest();
    virtual ~CSelfTest();
    CSelfTest(const CSelfTest&) = delete;
    CSelfTest& operator=(const CSelfTest&) = delete;

    // One pass of the script (RunSelfTestScript).
    int RunScript();

    // Opens the report (data directory + machine serial + ".rep", saved whole when the pass
    // ends) and writes its header; 0 when not opened.
    int WriteReportHeader();
    // The three memory copies, keyed and rotated, into the report block.
    int StoreMemoryDump();
    // Sum, scramble and the block as 129 lines of hexadecimal between framing lines.
    int WriteReportDump();
    // 1 pass, 0 fail: a pin failed or a set-up, code frame, read, supply or measurement
    // call failed.
    int TestPullUpDown();
    int TestLogicPins();
    int TestDriverPins();
    int TestPowerPin();

    // Data, in the order of the record.
    char reportPath[512] = {};
    SelfTestModuleInfo* module;
    SelfTestModuleInfo moduleInfo;
    std::FILE* reportFile = nullptr;
    int32_t scriptPosition = 0;
    uint8_t reportBlock[selftest::kBlockSize] = {};
    uint8_t keyByte = 0;
    uint8_t rotationByte = 0;
    int32_t cellStates[kSelfTestCells] = {};

    // The product name at the head of the report (set by the application).
    std::string productName;
    // Called after the cells changed: the dialog draws them.
    std::function<void()> onCellsChanged;
    // 1 when the last pass wrote its report and renamed it into place.
    int reportWritten = 0;

private:
    int RunStep(uint32_t code);
    void SetCell(int cell, SelfTestCellState state);
    // cell Fail, every later cell Abort.
    void FailFrom(int cell);
    void CellsChanged();
    void NewReportBlock();
    uint8_t RandomFiller();
    // Saves the report in place of the old one; logs a failed write.
    void FinishReport();
    int CopyControllerMemory();
    int RunPullUpStep();
    int RunLogicStep();
    int RunDriverStep();
    int RunPowerStep();
    int EndPinStep(int ok, const uint8_t results[10], const char* kind, bool everyPin);
    // The row of a pin test: ten "P%2.2d ", then the marks of the ten pins after indent.
    void ReportRow(const uint8_t marks[10], const char* indent);
    // Socket levels P01..P10 (1 high) from one read of both ports.
    int ReadSocketLevels(uint8_t levels[10]);
    int Code(uint8_t code);

    std::unique_ptr<qv::AtomicFile> reportSave_; // reportFile is its stream
    std::mt19937 random_;
};

extern CSelfTest theSelfTest;

// One pass of the script on theSelfTest; always 1.
int RunSelfTestScript();
// Writes to a report file.
int ReportPrintf(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// XORs each byte with the key byte.
void XorBytes(uint8_t* bytes, size_t count, uint8_t key);
