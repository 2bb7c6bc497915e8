// The device commands of the memory group: each checks the clock, is framed by
// BeginOperation and EndOperation, powers the device on and off and runs its steps in
// the order the operation options switch on.
#include "engine/groups/mem_group.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "engine/groups/operation_frame.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"

#include <functional>

namespace {

// The steps of one command: a step runs only while nothing failed, stopped or was
// aborted; the first step that fails ends the sequence with outcome 0. A step the
// operator stopped in a kernel delay aborts the command instead of failing it.
class Sequence {
public:
    template <class F>
    void Step(F step)
    {
        if (!outcome_ || operationError || operationAbort)
            return;
        const int ok = step();
        if (KernelStoppedByOperator())
            operationAbort = 1;
        else if (!ok)
            outcome_ = 0;
    }
    void Fail() { outcome_ = 0; }
    int Outcome() const { return outcome_; }

private:
    int outcome_ = 1;
};

} // namespace

constexpr int kClockRefused = -1;
constexpr int kFramePassed = 2;

// The frame every command shares. `steps` runs between power-on and power-off; once
// power-on ran, power-off always runs, and when that fails the operator is told the socket
// may still be powered. `afterBegin` runs right after a successful begin. kFramePassed when
// the operation ran and ended with "completed", 1 when it ran otherwise, 0 when it could
// not start, kClockRefused when the clock setting stopped it before anything was touched.
static int RunFrame(TMemGroup& group, const char* name, int16_t code, bool checkClock,
                    const std::function<void(Sequence&)>& steps, const std::function<void()>& afterSteps = {},
                    const std::function<void()>& beforeEnd = {}, const std::function<void()>& afterBegin = {})
{
    operationError = 0;
    operationAbort = 0;
    if (checkClock && !group.CheckClock())
        return kClockRefused;
    if (!group.BeginOperation(code)) {
        const uint8_t e = theSystemState.errorState;
        if (e == ERR_NotStarted || e == ERR_Aborted) {
            group.EndOperation(name, 0);
            return 0;
        }
        // The programmer could not be prepared: shown as a failure, but no chip was
        // touched, so nothing is counted.
        MarkOperationFailed();
        group.EndOperation(name, 0);
        LogMessage(LOG_Error, "%s error found !", name);
        return 0;
    }
    if (afterBegin)
        afterBegin();
    int outcome = 1;
    if (!operationError && !operationAbort) {
        theSystemState.startTick = GetTickCount();
        Sequence s;
        bool powered = false;
        s.Step([&] {
            powered = true;
            return group.PowerOn();
        });
        s.Step([&] { return group.CheckId(code); });
        steps(s);
        if (powered && !group.PowerOff()) {
            LogText(LOG_Error, "The socket may still be powered: switch the programmer off before removing the chip !");
            s.Fail();
        }
        outcome = s.Outcome();
        if (afterSteps)
            afterSteps();
        LogElapsedTime();
    }
    if (beforeEnd)
        beforeEnd();
    if (!outcome)
        MarkOperationFailed();
    // Passed exactly when the end said "completed".
    return RunCompleted(group.EndOperation(name, 1)) ? kFramePassed : 1;
}

// A command's result: 1 when it ran, 0 when it could not start.
static int RunCommand(TMemGroup& group, const char* name, int16_t code, bool checkClock,
                      const std::function<void(Sequence&)>& steps, const std::function<void()>& beforeEnd = {},
                      const std::function<void()>& afterBegin = {})
{
    return RunFrame(group, name, code, checkClock, steps, {}, beforeEnd, afterBegin) >= 1 ? 1 : 0;
}

int TMemGroup::Read()
{
    const bool readConfig =
        KernelFunctionExists(KernelFunctionNumbers.READCFG) && theSystemState.configSetId != 0 && sectorConfig != 0;
    const int r = RunFrame(
        *this, "Read", 1, true,
        [&](Sequence& s) {
            if (readConfig)
                s.Step([&] {
                    const int ok = BeginStep("Reading Configuration .....", 10, RangeNumber(0)) && ReadConfiguration();
                    return EndStep(nullptr, nullptr) && ok;
                });
            s.Step([&] {
                const int ok = BeginStep("Reading .....", 1, RangeNumber(0)) && ReadRange();
                return EndStep(nullptr, nullptr) && ok;
            });
        },
        [&] { ShowChecksum(1); });
    if (r == kClockRefused)
        return 0;
    // Only a completed read says what it read; otherwise the sum is not the chip's.
    if (r == kFramePassed) {
        char sum[16];
        std::snprintf(sum, sizeof sum, "%08Xh", checksum);
        LogMessage(LOG_Status, "Read CheckSum = %s ", sum);
    }
    return r >= 1 ? 1 : 0;
}

int TMemGroup::BlankCheck()
{
    return RunCommand(*this, "Blank Check", 0, true,
                      [&](Sequence& s) { s.Step([&] { return BlankCheckStep(RangeNumber(0), RangeNumber(1)); }); });
}

int TMemGroup::Verify()
{
    return RunCommand(*this, "Verify", 4, true, [&](Sequence& s) { s.Step([&] { return VerifyStep(); }); });
}

int TMemGroup::Erase()
{
    return RunCommand(*this, "Erase", 7, true, [&](Sequence& s) {
        s.Step([&] { return EraseStep(); });
        if (OptionBit(OPT_EraseBlankCheck))
            s.Step([&] { return BlankCheckStep(RangeNumber(2), RangeNumber(3)); });
    });
}

int TMemGroup::Protect()
{
    return RunCommand(*this, "Writing configured protection option", 8, false, [&](Sequence& s) {
        s.Step([&] { return ProtectStep(0); });
        s.Step([&] { return ProtectStep(1); });
        if (KernelFunctionExists(KernelFunctionNumbers.VERIFYCFG))
            s.Step([&] { return ConfigPass("Verifying Configuration", 18, KernelFunctionNumbers.VERIFYCFG); });
    });
}

int TMemGroup::Program()
{
    const bool progVer = KernelFunctionExists(KernelFunctionNumbers.DNLDPROGVER);
    const bool blkCfg = KernelFunctionExists(KernelFunctionNumbers.BLKCHKCFG);
    const bool verCfg = KernelFunctionExists(KernelFunctionNumbers.VERIFYCFG);
    const int erase = OptionBit(OPT_ProgAutoErase), blank = OptionBit(OPT_ProgBlankCheck);
    const int program = OptionBit(OPT_ProgProgram), verify = OptionBit(OPT_ProgVerify);
    const int protect = OptionBit(OPT_ProgProtect), eraseAfter = OptionBit(OPT_ProgEraseAfter);
    const int blankCfg = OptionBit(OPT_ProgBlankCheckConfig), verifyCfg = OptionBit(OPT_ProgVerifyConfig);
    const int eraseBlank = OptionBit(OPT_EraseBlankCheck);
    auto programPass = [&](Sequence& s, const char* message, uint16_t code, const char* name) {
        s.Step([&] { return Unlock(); });
        s.Step([&] {
            const int ok = BeginStep(message, code, RangeNumber(0))
                           && ProgramRange(name, 1, 0, blankValue, RangeNumber(0), RangeNumber(1));
            return EndStep(nullptr, nullptr) && ok;
        });
    };
    return RunCommand(
        *this, "Program", 2, true,
        [&](Sequence& s) {
            if (erase)
                s.Step([&] { return EraseStep(); });
            if (blank || (eraseBlank && erase))
                s.Step([&] { return BlankCheckStep(RangeNumber(0), RangeNumber(1)); });
            if (blkCfg && blankCfg)
                s.Step([&] { return ConfigPass("Blank Checking Configuration", 17, KernelFunctionNumbers.BLKCHKCFG); });
            if (program) {
                programPass(s, "Programming .....", 2, "Programming");
                if (progVer)
                    programPass(s, "Programming and Verifying ...", 3, "Programming and Verifying");
            }
            if (verify)
                s.Step([&] { return VerifyStep(); });
            if (protect)
                s.Step([&] { return ProtectStep(1); });
            if (verCfg && verifyCfg)
                s.Step([&] { return ConfigPass("Verifying Configuration", 18, KernelFunctionNumbers.VERIFYCFG); });
            if (eraseAfter) {
                s.Step([&] { return EraseStep(); });
                if (blank || eraseBlank)
                    s.Step([&] { return BlankCheckStep(RangeNumber(0), RangeNumber(1)); });
            }
        },
        [&] {
            CloseProgressMessage();
            ProgressDialogHeld = 0;
        },
        [&] {
            // One dialog for all the steps, from the begin on (the begin closed any other).
            ShowProgressMessage("Program Mode", socketPins);
            ProgressDialogHeld = 1;
        });
}

int TMemGroup::ConfigPass(const char* name, uint16_t code, int16_t function)
{
    const std::string message = std::string(name) + " .....";
    const int ok = BeginStep(message.c_str(), code, RangeNumber(0))
                   && SectorConfigOperation(name, function, SystemWord(0), 0, 0, 0, 0);
    return EndStep(nullptr, nullptr) && ok;
}
