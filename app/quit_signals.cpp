/*
 * Carries SIGTERM and SIGINT from the signal handler into the Qt event loop through a pipe. The
 * handler writes one byte, the socket notifier wakes OnPipe, and OnPipe starts a repeating timer
 * whose ticks run CloseStep until the window is hidden. The handlers, notifier and timer live as
 * long as `state`, which is null while nothing is installed.
 */
#include "app/quit_signals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Kept outside QuitState so that the handler reads a plain int and never follows a pointer that
// may be in the middle of a change.
int pipeEnds[2] = {-1, -1};

struct QuitState {
    QPointer<QWidget> window;
    std::function<void()> stopOperation;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> retry;
    struct sigaction oldTerm {
    }, oldInt{};
    bool windowSet = false;
    bool requested = false;
};
std::unique_ptr<QuitState> state;

void OnSignal(int)
{
    // Only async-signal-safe calls are allowed here, which write() is and Qt calls are not. A full
    // pipe loses the byte harmlessly, since unread bytes already wake the notifier.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
}

// One step towards the window's close; stops the retries once it is hidden. Without a
// window (start-up still runs) only the dialogs are rejected.
void CloseStep()
{
    if (!state)
        return;
    const bool starting = !state->windowSet;
    if (!starting && (!state->window || !state->window->isVisible())) {
        state->retry->stop();
        return;
    }
    // One dialog per step: reject() only asks its nested event loop to end, so the code that
    // opened it must return before the next tick looks at what is left.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    if (starting)
        return;
    // Called again on each tick that finds the window still visible and no modal widget open, so
    // the callback must bear repeated calls.
    if (state->stopOperation)
        state->stopOperation();
    state->window->close();
}

void OnPipe()
{
    char bytes[16];
    // Empties the pipe so the notifier does not fire again for the same signals; the non-blocking
    // read ends the loop once nothing is left.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    state->requested = true;
    if (!state->retry->isActive())
        state->retry->start();
    CloseStep();
}

} // namespace

void InstallQuitSignals(QWidget* window, std::function<void()> stopOperation)
{
    InstallQuitSignals(std::move(stopOperation));
    SetQuitWindow(window);
}

void SetQuitWindow(QWidget* window)
{
    if (!state)
        return;
    // The QPointer turns null when the window is destroyed while windowSet stays true, which lets
    // CloseStep tell a window that is gone from one not set yet.
    state->window = window;
    state->windowSet = window != nullptr;
}

int QuitRequested() { return state && state->requested ? 1 : 0; }

void InstallQuitSignals(std::function<void()> stopOperation)
{
    // A second install starts afresh; otherwise oldTerm and oldInt would record this code's own
    // handler as the one to restore.
    RemoveQuitSignals();
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    state = std::make_unique<QuitState>();
    state->stopOperation = std::move(stopOperation);
    state->notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(state->notifier.get(), &QSocketNotifier::activated, [] { OnPipe(); });
    state->retry = std::make_unique<QTimer>();
    state->retry->setInterval(50);
    QObject::connect(state->retry.get(), &QTimer::timeout, [] { CloseStep(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &state->oldTerm);
    ::sigaction(SIGINT, &action, &state->oldInt);
}

void RemoveQuitSignals()
{
    if (!state)
        return;
    ::sigaction(SIGTERM, &state->oldTerm, nullptr);
    ::sigaction(SIGINT, &state->oldInt, nullptr);
    // The order matters: the old handlers are back before the pipe closes, so no signal writes to
    // a closed descriptor, and the notifier is destroyed before the descriptor it watches.
    state.reset();
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}
