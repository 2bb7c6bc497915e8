// SIGTERM and SIGINT close the program the way File > Exit does: the open dialogs are
// rejected, a running operation is told to stop, then the main window is closed.
#pragma once
#include <functional>

class QWidget;

// From the signal on, every 50 ms: the top modal dialog rejected, else `stopOperation`
// called and `window` closed, until the window is hidden. One window at a time.
void InstallQuitSignals(QWidget* window, std::function<void()> stopOperation);
void RemoveQuitSignals();
