// The window a new dialog, message box or file chooser is parented to, so that it opens
// over the window it belongs to instead of the middle of the screen.
#pragma once

class QWidget;

namespace qv::dialogs {

// The main window the owners fall back on; the main frame registers itself, null clears.
void SetMainDialogOwner(QWidget* mainWindow);
// The registered main window, null when none is registered or it is gone.
QWidget* MainDialogOwner();

// The owner of a modal dialog or box: the open modal dialog, else the active window when
// it is the main window or a dialog, else the main window; null without any.
// A hidden window (one being closed or destroyed) is never returned.
QWidget* DialogOwner();

// The owner of the modeless operation dialogs (progress, insertion): the open modal
// dialog, else `mainWindow` when shown, else the registered main window. Never another
// modeless window, which may be deleted while its child is still in use.
QWidget* ModelessDialogOwner(QWidget* mainWindow);

} // namespace qv::dialogs
