// The insertion dialog's entry points for the insertion wait of the device operations. The
// dialog never calls back: the wait polls its request flags on every pass.
#pragma once
#include <cstdint>
#include <string>

class InsertionSink {
public:
    enum Button { ContinueButton = 0, IgnoreButton = 1, AbortButton = 2 };
    virtual ~InsertionSink() = default;
    // Creates and shows the dialog (any earlier one goes first); Continue has the focus.
    virtual void OpenInsertion(int32_t layout, const std::string& title, int timerSwitch, int16_t countdown,
                               uint16_t socketPins) = 0;
    // Shows the countdown in the timer text.
    virtual void ShowCountdown(int16_t value) = 0;
    // Shows theSystemState.insertionStatus.
    virtual void RefreshInsertion() = 0;
    virtual void CloseInsertion() = 0;
    // The request flags the dialog's buttons (and the wait's keys) set.
    virtual int& AbortRequested() = 0;
    virtual int& ContinueRequested() = 0;
    virtual int& IgnoreRequested() = 0;
    virtual int& TabLatch() = 0;
    virtual Button FocusedButton() = 0;
    virtual void FocusButton(Button button) = 0;
};

void SetInsertionSink(InsertionSink* sink); // nullptr: no dialog can be shown
InsertionSink* CurrentInsertionSink();
