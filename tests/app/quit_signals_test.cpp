// SIGTERM and SIGINT close the main window as File > Exit does (its close hook writes the
// last state), also from inside a dialog and while an operation runs.
#include "app/main_frame.h"
#include "app/quit_signals.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

QApplication& TestApp();

namespace {

// Runs the event loop until the window is hidden (at most `passes` waits).
void WaitUntilHidden(QWidget& window, int passes = 200)
{
    while (window.isVisible() && passes-- > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(QuitSignals, CloseTheMainWindowFromADialogAndDuringAnOperation)
{
    TestApp();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CMainFrame frame;
        int closes = 0, stops = 0;
        frame.onClose = [&] { ++closes; };
        frame.show();
        InstallQuitSignals(&frame, [&] {
            ++stops;
            frame.SetOperationRunning(false); // the run ends at its next chunk
        });

        QDialog dialog(&frame);
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected); // the dialog goes first
        WaitUntilHidden(frame);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(closes, 1);

        // An operation refuses the close until it has stopped.
        frame.show();
        frame.SetOperationRunning(true);
        std::raise(signal);
        WaitUntilHidden(frame);
        EXPECT_FALSE(frame.isVisible());
        EXPECT_EQ(closes, 2);
        EXPECT_EQ(stops, 2);
        RemoveQuitSignals();
    }
}

} // namespace
