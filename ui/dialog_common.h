// Small pieces the dialogs share.
#pragma once
#include "core/system_state.h"

#include <QString>

class QDialog;
class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace qv::dialogs {

// Pop-up with a caption and no system menu.
void SetPopupFlags(QDialog* dialog);
// Centres `dialog` on `owner` (or leaves it where it is without one).
void CentreOn(QWidget* dialog, QWidget* owner);
// The window's screen rectangle.
ScreenRect WindowRect(const QWidget* window);
// A read-only number field under its label, in rows `row` and `row` + 1 of `grid`.
QLineEdit* AddCounterField(QGridLayout* grid, int row, const char* label, int id, bool rightAligned);
// The four counters into their fields (1033, 1035, 1037, 1038) with the decimal exchange.
void ShowCounters(QWidget* dialog, int32_t current, int32_t target, int32_t failures, int32_t maxFailures);

// OK (id 1, default) and Cancel (id 2) at the end of `row`, after a stretch, connected to
// the dialog's accept and reject.
void AddOkCancel(QDialog* dialog, QBoxLayout* row);

} // namespace qv::dialogs
