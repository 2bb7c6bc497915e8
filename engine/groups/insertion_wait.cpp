// The insertion wait: watches the socket until the last chip is picked up (when asked)
// and a new one is seated, showing the insertion dialog and reading its keys.
#include "engine/groups/insertion_wait.h"

#include "core/insertion_sink.h"
#include "core/system_state.h"
#include "engine/groups/device_group.h"
#include "engine/groups/result_indicator.h"
#include "engine/kernel_services.h"
#include "hardware/link_checks.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"
#include "platform/events.h"

namespace {

constexpr uint32_t kCountdownTickMs = 100;
constexpr uint32_t kPassSleepMs = 10;

// Flags of the wait when no dialog can be shown: only the keys set them.
class NoDialog final : public InsertionSink {
public:
    void OpenInsertion(int32_t, const std::string&, int, int16_t, uint16_t) override {}
    void ShowCountdown(int16_t) override {}
    void RefreshInsertion() override {}
    void CloseInsertion() override {}
    // The request flags are handed out by reference, so ReadKeys and the wait loop work on them
    // just as with a real dialog.
    int& AbortRequested() override { return abort_; }
    int& ContinueRequested() override { return continue_; }
    int& IgnoreRequested() override { return ignore_; }
    int& TabLatch() override { return tab_; }
    Button FocusedButton() override { return focus_; }
    void FocusButton(Button b) override { focus_ = b; }

private:
    int abort_ = 0, continue_ = 0, ignore_ = 0, tab_ = 0;
    Button focus_ = ContinueButton;
};

// The error state outranks the contacts: while one is set, even contact status 3 does not show as
// INS_Ready.
uint8_t InsertionStatusFor(uint8_t errorState, uint8_t contactStatus)
{
    if (errorState == ERR_Standby)
        return INS_Standby;
    if (errorState != ERR_None)
        return INS_Disabled;
    switch (contactStatus) {
    case 0: return INS_PickUpPls;
    case 1: return INS_InsertPls;
    case 2: return INS_PoorPin;
    case 3: return INS_Ready;
    default: return INS_Disabled;
    }
}

// On failure the previous contactStatus stays in place. Only the low byte of the status is kept,
// so 0x0103 is stored as 3.
int ScanContacts(int requireRemoval, int showContacts)
{
    uint32_t status = 0;
    if (!CheckContacts(static_cast<uint8_t>(requireRemoval), static_cast<uint8_t>(showContacts), &status))
        return 0;
    theSystemState.contactStatus = static_cast<uint8_t>(status & 0xFF);
    return 1;
}

// The mask fills in bits that need no check, and contact status 3 supplies bit 0. With 0x0E the
// result depends on the contacts; with 0x0F it is true at once.
bool Seated(uint8_t mask) { return ((mask | (theSystemState.contactStatus == 3 ? 1 : 0)) & 0x0F) == 0x0F; }

void ReadKeys(InsertionSink& dialog)
{
    using Key = qv::EventPump::Key;
    qv::EventPump& pump = qv::CurrentEventPump();
    if (pump.KeyDown(Key::Escape) || pump.KeyDown(Key::A))
        dialog.AbortRequested() = 1;
    if (pump.KeyDown(Key::C))
        dialog.ContinueRequested() = 1;
    if (pump.KeyDown(Key::I))
        dialog.IgnoreRequested() = 1;
    if (pump.KeyDown(Key::Enter)) {
        switch (dialog.FocusedButton()) {
        case InsertionSink::ContinueButton: dialog.ContinueRequested() = 1; break;
        case InsertionSink::IgnoreButton: dialog.IgnoreRequested() = 1; break;
        case InsertionSink::AbortButton: dialog.AbortRequested() = 1; break;
        }
    }
    if (pump.KeyDown(Key::Tab)) {
        // The focus moves only when the latch was 0, so two passes in a row that find Tab down
        // move it once. The remainder wraps index 2 back to 0.
        const bool wasClear = dialog.TabLatch() == 0;
        dialog.TabLatch() ^= 1;
        if (wasClear)
            dialog.FocusButton(static_cast<InsertionSink::Button>((dialog.FocusedButton() + 1) % 3));
    }
}

} // namespace

// Returns 0 only when the hardware set-up or a contact scan fails. Abort and Ignore also return 1,
// so a caller must look at operationAbort and insertionIgnored to tell them from a seated chip.
int WaitForInsertion(TProgramableDevGroup* group, const char* title, int requireRemoval, int showContacts)
{
    SystemState& ss = theSystemState;
    ss.insertionIgnored = 0;
    ResetSocketPins();
    // Each step runs only if the one before it succeeded.
    int ok = ControllerCode(CTRL_ModeScan) && ResetController();
    if (requireRemoval && ok)
        ok = ShowResultIndicator();
    // Without either request the mask is full, so the wait ends after the first successful scan
    // and no dialog opens.
    const uint8_t mask = requireRemoval || showContacts ? 0x0E : 0x0F;
    if (!ok || !ScanContacts(requireRemoval, showContacts))
        return 0;
    if (Seated(mask))
        return 1;

    NoDialog none;
    // With no dialog installed the wait still runs, and the keys can end it.
    InsertionSink* shown = CurrentInsertionSink();
    InsertionSink& dialog = shown != nullptr ? *shown : none;
    const int16_t timerStart =
        group != nullptr && group->insertionTimer != nullptr ? static_cast<int16_t>(*group->insertionTimer) : 0;
    ss.insertionStatus = InsertionStatusFor(ss.errorState, ss.contactStatus);
    dialog.CloseInsertion();
    dialog.OpenInsertion(group != nullptr ? group->insertionLayout : 0, title != nullptr ? title : "",
                         ss.insertionTimerSwitch, timerStart, group != nullptr ? group->socketPins : 0);
    // Cleared after opening, so a request left from an earlier wait cannot end this one.
    dialog.AbortRequested() = dialog.ContinueRequested() = dialog.IgnoreRequested() = 0;

    int16_t countdown = timerStart;
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x60 gives 0x70, or 112
    // ms, which counts as a tick.
    uint32_t tickStart = GetTickCount();
    int stable = 2, seatedCount = 2;
    bool seated = false;
    int result = 1;
    for (;;) {
        // Two seated passes in a row are needed: seatedCount goes 2, 1, 0, and one unseated pass
        // puts it back to 2.
        if (seated && seatedCount <= 0)
            break;
        // The countdown runs on its own 100 ms ticks, whatever the contacts do.
        if (GetTickCount() - tickStart > kCountdownTickMs) {
            tickStart = GetTickCount();
            countdown = countdown > 1 ? static_cast<int16_t>(countdown - 1) : 0;
            if (ss.insertionTimerSwitch)
                dialog.ShowCountdown(countdown);
        }
        const uint8_t previous = ss.contactStatus;
        // The last status chooses the kind of scan: 0 asks for removal, 1 to 3 ask to show the
        // contacts, and any other value asks for neither.
        if (!ScanContacts(previous == 0, previous >= 1 && previous <= 3)) {
            result = 0;
            break;
        }
        if (ss.contactStatus == previous) {
            stable = stable > 1 ? stable - 1 : 0;
        } else {
            // Any contact change starts the countdown over from its full value.
            stable = 2;
            countdown = timerStart;
            if (ss.insertionTimerSwitch)
                dialog.ShowCountdown(countdown);
        }
        seated = Seated(mask);
        seatedCount = seated ? seatedCount - 1 : 2;
        ss.insertionStatus = InsertionStatusFor(ss.errorState, ss.contactStatus);
        dialog.RefreshInsertion();
        ReadKeys(dialog);
        // Events are handled before the requests are tested, so a request raised by one of them
        // counts in this same pass.
        qv::CurrentEventPump().PumpOne();
        if (dialog.AbortRequested()) {
            operationAbort = 1;
            // An error already recorded is kept; only a clear state becomes ERR_Aborted. The
            // module mask is emptied either way.
            if (ss.errorState == ERR_None)
                ss.errorState = ERR_Aborted;
            ss.operationModuleMask = 0;
            break;
        }
        if (dialog.IgnoreRequested()) {
            ss.insertionIgnored = 1;
            break;
        }
        if (ss.insertionStatus == INS_Ready
            && (dialog.ContinueRequested() || (ss.insertionTimerSwitch && countdown == 0 && stable == 0)))
            break;
        dialog.ContinueRequested() = 0; // Continue counts only at "Ready"
        Sleep(kPassSleepMs);
    }
    // Every way out of the loop passes here, a failed scan included, so the dialog is not left
    // open.
    dialog.CloseInsertion();
    return result;
}
