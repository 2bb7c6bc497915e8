// The self-test object, its script and the runner of one pass.
#include "hardware/self_test.h"

#include <ctime>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"
#include "platform/events.h"

CSelfTest theSelfTest;

// The order matters: a cell is set to Test, its checks run, and its Pass code follows, which is
// reached just when those checks succeeded. RunScript reads the codes and not the texts.
const SelfTestStep kSelfTestScript[] = {
    {0x20000000, ""},
    {kStepIdentity, "Current process : 00001"},
    {kStepDriverVersion, "Current process : 00002"},
    {0x20000006, ""},
    {0x20000001, ""},
    {0x20000007, ""},
    {0x20000002, ""},
    {kStepMemoryCopy, "Current process : 00008"},
    {kStepFirmwareVersion, "Current process : 00010"},
    {0x20000008, ""},
    {0x20000003, ""},
    {kStepPullUps, "Current process :   00011"},
    {kStepLogicPins, "Current process :   00012"},
    {kStepDriverPins, "Current process :   00013"},
    {kStepPowerPin, "Current process :   00014"},
    {0x20000009, ""},
    {kStepEnd, "Selftest completed!!"},
};
// Derived from the table, so a new step needs no change here.
const int kSelfTestScriptSteps = sizeof kSelfTestScript / sizeof kSelfTestScript[0];

namespace {

// The two code ranges must not overlap, since RunStep subtracts the base to get the cell:
// 0x20000003 starts cell 3, and 0x20000008 passes cell 2.
constexpr uint32_t kCellTestCode = 0x20000000;
constexpr uint32_t kCellPassCode = 0x20000006;
constexpr int kScriptCells = 5; // cell codes reach cells 0 to 4

} // namespace

// module points at the object's own moduleInfo, where the steps store their readings. The random
// numbers are seeded with the time, so their sequence differs between program starts.
CSelfTest::CSelfTest() : module(&moduleInfo), random_(static_cast<unsigned>(std::time(nullptr))) {}

CSelfTest::~CSelfTest() = default;

int RunSelfTestScript() { return theSelfTest.RunScript(); }

void CSelfTest::CellsChanged()
{
    if (onCellsChanged)
        onCellsChanged();
}

void CSelfTest::SetCell(int cell, SelfTestCellState state)
{
    cellStates[cell] = state;
    CellsChanged();
}

void CSelfTest::FailFrom(int cell)
{
    cellStates[cell] = CellFail;
    for (int c = cell + 1; c < kSelfTestCells; ++c)
        cellStates[c] = CellAbort;
    CellsChanged();
}

int CSelfTest::RunScript()
{
    NewReportBlock();
    for (auto& state : cellStates)
        state = CellBlank;
    CellsChanged();
    reportWritten = 0;
    // The window repaints and the cells show their change between the steps.
    for (scriptPosition = 0; scriptPosition < kSelfTestScriptSteps; ++scriptPosition) {
        const int goOn = RunStep(kSelfTestScript[scriptPosition].code);
        qv::CurrentEventPump().PumpOne();
        if (!goOn)
            break;
    }
    if (reportFile) {
        WriteReportDump();
        FinishReport();
        for (int32_t state : cellStates)
            if (state == CellFail)
                theProgrammer->SetIndicator(IND_Fail);
    }
    return 1;
}

// 0 stops the pass.
int CSelfTest::RunStep(uint32_t code)
{
    CSPI25XX& p = *theProgrammer;
    if (code >= kCellTestCode && code < kCellTestCode + kScriptCells) {
        const int cell = static_cast<int>(code - kCellTestCode);
        SetCell(cell, CellTest);
        if (cell == 0 || cell == 1 || cell == 3)
            Sleep(100);
        return 1;
    }
    if (code >= kCellPassCode && code < kCellPassCode + kScriptCells) {
        SetCell(static_cast<int>(code - kCellPassCode), CellPass);
        return 1;
    }
    switch (code) {
    case kStepIdentity:
        p.SetIndicator(IND_NoPin);
        if (!p.ReadSerialNumber(&module->serial)) {
            FailFrom(0);
            return 0;
        }
        WriteReportHeader();
        return 1;
    case kStepDriverVersion: {
        uint32_t v = 0;
        if (!p.ReadDriverVersion(&v)) {
            FailFrom(0);
            ReportPrintf(reportFile, "Can't get USB driver version!!\n");
            return 0;
        }
        ReportPrintf(reportFile, "USB driver version > %x.%02x.%02x.%02x\n", (v >> 24) & 0xFF, (v >> 16) & 0xFF,
                     (v >> 8) & 0xFF, v & 0xFF);
        return 1;
    }
    case kStepMemoryCopy:
        if (!CopyControllerMemory()) {
            FailFrom(2);
            return 0;
        }
        if (reportFile)
            StoreMemoryDump();
        return 1;
    case kStepFirmwareVersion:
        if (!p.ReadFirmwareVersion(module->firmwareVersion, sizeof module->firmwareVersion)) {
            FailFrom(2);
            return 0;
        }
        ReportPrintf(reportFile, "Firmware Version > %s\n", module->firmwareVersion);
        ReportPrintf(reportFile, "\n");
        return 1;
    case kStepPullUps: return RunPullUpStep();
    case kStepLogicPins: return RunLogicStep();
    case kStepDriverPins: return RunDriverStep();
    case kStepPowerPin: return RunPowerStep();
    case kStepEnd: {
        static const uint8_t sequence[5] = {IND_Busy, IND_Off, IND_Fail, IND_Off, IND_Pass};
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                Sleep(200);
            p.SetIndicator(sequence[i]);
        }
        return 0;
    }
    default: return 1; // a code the runner does not know does nothing
    }
}

int CSelfTest::CopyControllerMemory()
{
    CSPI25XX& p = *theProgrammer;
    for (int i = 0; i < 640; ++i)
        if (!p.ReadControllerMemory(static_cast<uint16_t>(0x4000 + i), &module->memory[i]))
            return 0;
    return p.ReadDiagnosticBlocks(module->block32, module->block12);
}

// After a pin test: the failing pins' lines (every one, or the first only) and cell 3
// Fail. A test that returns 0 without a failing pin failed in a call of its own: that
// fails the cell too.
int CSelfTest::EndPinStep(int ok, const uint8_t results[10], const char* kind, bool everyPin)
{
    bool pinFailed = false;
    for (int i = 0; i < 10 && (everyPin || !pinFailed); ++i) {
        if (!results[i]) {
            FailFrom(3);
            ReportPrintf(reportFile, " %s pin %d test error!!\n", kind, i + 1);
            pinFailed = true;
        }
    }
    if (pinFailed)
        return 0;
    if (!ok)
        FailFrom(3);
    return ok;
}

int CSelfTest::RunPullUpStep()
{
    const int ok = TestPullUpDown();
    if (!ok)
        ReportPrintf(reportFile, " Logic pin test error !! (CODE 101)\n");
    ReportPrintf(reportFile, "Pull up and down test ----------------------------------------+\n");
    for (int pin = 1; pin <= 10; ++pin)
        ReportPrintf(reportFile, "P%2.2d ", pin);
    ReportPrintf(reportFile, "\n");
    for (int i = 0; i < 10; ++i)
        ReportPrintf(reportFile, "%s", module->pullUpResults[i] ? " v  " : " x  ");
    ReportPrintf(reportFile, "\n");
    ReportPrintf(reportFile, "+-------------------------------------------------------------+\n");
    return EndPinStep(ok, module->pullUpResults, "Logic", false);
}

int CSelfTest::RunLogicStep()
{
    ReportPrintf(reportFile, "Logic pin high and low test ----------------------------------+\n");
    const int ok = TestLogicPins();
    if (!ok)
        ReportPrintf(reportFile, " Logic pin test error !! (CODE 102)\n");
    return EndPinStep(ok, module->pinResults, "Logic", true);
}

int CSelfTest::RunDriverStep()
{
    ReportPrintf(reportFile, "Driver pin test ----------------------------------------------+\n");
    const int ok = TestDriverPins();
    if (!ok)
        ReportPrintf(reportFile, " Driver pin test error !! (CODE 103)\n");
    return EndPinStep(ok, module->pinResults, "Driver", false);
}

int CSelfTest::RunPowerStep()
{
    ReportPrintf(reportFile, "Power pin test -----------------------------------------------+\n");
    const int ok = TestPowerPin();
    if (!ok)
        ReportPrintf(reportFile, " Power pin test error !! (CODE 104)\n");
    return EndPinStep(ok, module->pinResults, "Driver", false);
}
