// The frame around every device command: BeginOperation prepares the result state and the
// programmer, EndOperation puts the programmer back, shows and sounds the result and
// counts the device.
#include "engine/groups/device_group.h"

#include "buffer/file_utils.h"
#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "engine/groups/operation_frame.h"
#include "engine/groups/operation_options.h"
#include "engine/kernel_services.h"
#include "engine/rcode_interpreter.h"
#include "hardware/cspi25xx.h"
#include "hardware/link_checks.h"
#include "hardware/speaker.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"
#include "platform/events.h"
#include "platform/sound/wave_player.h"

namespace {

// Entry 0 is empty because a kernelMessageIndex of 0 means no message. The texts are used as
// format strings, so a new one may consume at most the single number that EndOperation passes.
const char* const kKernelMessages[8] = {
    "",
    "Quorvex-R720 not found, do you want to retry ?",
    "Over current detected on module %x !",
    "Unknown run time instruction reached !",
    "Function code has not been initialized yet !",
    "Manufacturer's code unmatched !",
    "Device code unmatched !",
    "The device has been secured !",
};

// The result sound, played to its end: the program's wave file on a sound device, else
// the speaker's tones, else nothing.
void SoundResult(bool success)
{
    qv::sound::WavePlayer& player = qv::sound::CurrentWavePlayer();
    if (player.HasOutputDevice()) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s", success ? "Ding.wav" : "Chord.wav");
        // Falls through to the tones if the path cannot be built or the file does not play.
        if (MakeProgramPath(path, sizeof path) && player.PlayFile(path))
            return;
    }
    if (success)
        SoundPassTone();
    else
        SoundFailTone();
}

// The programmer put into its operating mode, step by step; the step that failed is named.
int PrepareProgrammer()
{
    const char* failed = nullptr;
    if (theProgrammer == nullptr)
        failed = "no programmer is attached";
    else if (theProgrammer->InitDevice() != 1)
        failed = "the link did not start";
    else if (!ControllerCode(CTRL_GroundOff) || !ResetSocketPins() || !ControllerCode(CTRL_ModeRun))
        failed = "the controller did not answer";
    else if (!SetIndicatorIf(1, IND_Busy))
        failed = "the indicator did not answer";
    else if (!ResetController())
        failed = "the controller did not reset";
    if (failed == nullptr)
        return 1;
    LogMessage(LOG_Error, "The programmer could not be prepared: %s !", failed);
    return 0;
}

} // namespace

// An index outside the table, negative or above 7, is given the last text, so the lookup stays in
// bounds.
const char* KernelMessageText(int16_t index)
{
    if (index < 0 || index > 7)
        index = 7;
    return kKernelMessages[index];
}

bool RunFailed(int programmerOk)
{
    return !programmerOk || operationFailed || IsFailureState(theSystemState.errorState);
}

bool RunCompleted(int programmerOk)
{
    return !RunFailed(programmerOk) && !operationAbort && theSystemState.passMask != 0;
}

int TProgramableDevGroup::BeginOperation(int16_t code)
{
    SystemState& ss = theSystemState;
    // Only the operator's stop of this operation stops it: no dialog, key or kernel stop
    // is left over from an earlier one.
    CloseProgressMessage();
    ProgressDialogHeld = 0;
    qv::CurrentEventPump().ClearKeys();
    ClearKernelStop();
    SelectOperation(code, 1, 0);
    if (ss.indicatorState >= LAMP_Off) {
        ss.errorState = ERR_NotStarted;
        ss.operationModuleMask = 0;
    } else {
        ss.errorState = ERR_None;
        ss.operationModuleMask = 1;
    }
    int ready = 1;
    const ConfigState* options = OperationOptions();
    if (ss.massProductionMode && !ss.massProductionLoop) {
        WaitForInsertion(this, "Standard Mass Production Mode", ss.errorState == ERR_None, 0);
        if (ss.insertionIgnored)
            ss.operationModuleMask = ss.ignoreModuleMask;
        else
            ss.operationModuleMask &= ss.contactStatus == 0 ? 0xFE : 0x0F;
    } else if (options != nullptr && OptionChecked(*options, OPT_InsertionTest)) {
        ready = WaitForInsertion(this, "Insertion Test Report", 0, ss.errorState == ERR_None);
    }
    SetOperationMasks();
    if (!ready)
        LogText(LOG_Error, "The programmer could not be prepared: the socket could not be checked !");
    else if (ss.errorState == ERR_NotStarted)
        LogText(LOG_Error, "The operation was not started: module 0 is switched off !");
    if (!ready || ss.errorState != ERR_None)
        return 0;
    if (operationAbort)
        return 1;
    return PrepareProgrammer();
}

int TProgramableDevGroup::EndOperation(const char* name, int completed)
{
    SystemState& ss = theSystemState;
    const char* word = name != nullptr ? name : "";
    qv::CurrentEventPump().ClearKeys();
    // The operator's abort shows the aborted indicator, never a pass.
    if (operationAbort && ss.errorState == ERR_None)
        ss.errorState = ERR_Aborted;
    int hwOk = ControllerCode(CTRL_GroundOff);
    ResetSocketPins();
    hwOk = ControllerCode(CTRL_ModeRun) && hwOk;
    // A programmer that could not be set back, or whose indicator did not answer, fails
    // the run; the device view's lamp shows the failure.
    if (!hwOk && completed) {
        LogText(LOG_Error, "The programmer could not be set back after the operation !");
        MarkOperationFailed();
    }
    if (ss.operationModuleMask & 1)
        ss.indicatorState = IndicatorFor(ss.errorState, ss.indicatorState);
    const int indicatorOk = ShowResultIndicator();
    if (!indicatorOk && hwOk && completed) {
        LogText(LOG_Error, "The result indicator could not be set !");
        MarkOperationFailed();
        if (ss.operationModuleMask & 1)
            ss.indicatorState = IndicatorFor(ss.errorState, ss.indicatorState);
    }
    const int ok = indicatorOk && hwOk;
    if (!completed)
        return 0;
    if (ss.kernelMessageIndex != 0) {
        // Text 2 names a module; only module 0 takes part.
        LogMessage(LOG_Error, KernelMessageText(ss.kernelMessageIndex), 0u);
        ss.kernelMessageIndex = 0;
    }
    // A run the programmer did not finish cleanly is never reported or counted as good.
    const bool failed = RunFailed(ok);
    if (!failed) {
        if (operationAbort)
            LogMessage(LOG_Warning, "%s Aborted !", word);
        else if (RunCompleted(ok))
            LogMessage(LOG_Status, "%s completed !", word);
    } else {
        if (operationAbort)
            LogMessage(LOG_Warning, "%s Aborted !", word);
        LogMessage(LOG_Error, "%s error found !", word);
    }
    // An abort has no result to sound.
    if (failed || !operationAbort)
        SoundResult(!failed);
    if (!operationAbort) {
        if (ss.errorState <= ERR_Failure2 || failed)
            ss.currentCount += 1;
        if (failed)
            ss.failureCount += 1;
        RedrawStatusView();
        if (ss.statisticsEnabled) {
            if (ss.failureCount >= ss.maxFailures)
                ShowWarning("Maximum fail setting reached or exceeded !");
            if (ss.currentCount >= ss.targetCount)
                ShowWarning("Target quantity reached or exceeded !");
            else if (ss.targetCount - ss.currentCount <= 1)
                ShowWarning("Only %x devices left to reach Target quantity !",
                            static_cast<unsigned>(ss.targetCount - ss.currentCount));
        }
    } else {
        RedrawStatusView();
    }
    if (ss.massProductionMode && ss.massProductionLoop) {
        const uint32_t start = GetTickCount();
        while (GetTickCount() - start <= 300)
            Sleep(10);
    }
    return ok;
}

void ProgressChunkEnd(int64_t n) { operationAbort = ProgressStep(n) ? 0 : 1; }

// Leaves the dialog open while it is held, so that several ranges can share one.
void ProgressRangeEnd()
{
    if (!ProgressDialogHeld)
        CloseProgressMessage();
}

int TProgramableDevGroup::RunMassProduction(int autoStop)
{
    SystemState& ss = theSystemState;
    ss.massProductionMode = 1;
    ss.massProductionLoop = autoStop;
    operationAbort = 0;
    while (!operationAbort && !ss.demoMode && !ss.noDeviceData) {
        operationError = 0;
        operationFailed = 0;
        // A cycle that could not start would only start again at once: stop instead.
        if (!Program()) {
            if (!operationAbort)
                LogText(LOG_Error, "Mass production stopped: the operation could not start !");
            break;
        }
        if (autoStop && ss.statisticsEnabled && ss.currentCount >= ss.targetCount)
            operationAbort = 1;
    }
    ResetSocketPins();
    const int ok = ControllerCode(CTRL_ModeScan) && ShowResultIndicator();
    ss.massProductionMode = 0;
    return ok;
}
