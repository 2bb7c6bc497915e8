/*
 * Each progress report of a buffer operation lands in Step, which lets pending events run once
 * 30000 microseconds have passed since the last pause, and the destructor gives the dialog back if
 * a pause ever disabled it.
 */
#include "ui/mem_edit_busy.h"

#include "platform/clock.h"
#include "platform/events.h"

#include <QApplication>

namespace {
constexpr uint64_t kPumpMicros = 30000;
}

CEditorBusy::CEditorBusy(QWidget* dialog, bool escapeStops)
    : dialog_(dialog), escapeStops_(escapeStops), lastPump_(GetMicroTicks())
{
}

CEditorBusy::~CEditorBusy()
{
    if (!shown_)
        return;
    // The dialog is enabled first, since Qt gives no focus to a widget inside a disabled one.
    dialog_->setEnabled(true);
    if (focus_)
        focus_->setFocus(Qt::OtherFocusReason);
    QApplication::restoreOverrideCursor();
}

BufferProgress CEditorBusy::Progress()
{
    return [this](uint64_t done) { return Step(done); };
}

bool CEditorBusy::Step(uint64_t done)
{
    done_ = done;
    const uint64_t now = GetMicroTicks();
    if (now - lastPump_ < kPumpMicros)
        return true;
    lastPump_ = now;
    if (!shown_) {
        shown_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Read before disabling the dialog, which takes the focus away.
        focus_ = QApplication::focusWidget();
        dialog_->setEnabled(false);
    }
    qv::EventPump& pump = qv::CurrentEventPump();
    pump.PumpOne();
    return !(escapeStops_ && pump.EscapePressed());
}
