// SIGTERM and SIGINT close the program the way File > Exit does: the open dialogs are
// rejected, a running operation is told to stop, then the main window is closed.
#pragma once
#include <functional>

class QWidget;

// From the signal on, every 50 ms: the top modal dialog rejected, else, once a window is
// set, `stopOperation` called and the window closed, until the window is hidden. Installed
// before start-up, a signal during it rejects its boxes and the window closes as soon as
// it is set. One window at a time.
void InstallQuitSignals(std::function<void()> stopOperation);
void InstallQuitSignals(QWidget* window, std::function<void()> stopOperation);
// The window a signal closes (null: none yet).
void SetQuitWindow(QWidget* window);
// 1 once SIGTERM or SIGINT arrived since the install.
int QuitRequested();
void RemoveQuitSignals();
