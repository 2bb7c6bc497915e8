/*
 * Sets up Qt, the message box sink and the subsystems, runs the event loop only if InitInstance
 * succeeds, then takes everything down in reverse order; ExitInstance runs either way and supplies
 * the exit code.
 */
#include <QApplication>

#include "core/messages.h"
#include "engine/groups/device_group.h"
#include "app/main_frame.h"
#include "app/qt_message_box.h"
#include "app/quit_signals.h"
#include "app/qvapp.h"
#include "app/subsystems.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtMessageBoxSink boxes;
    SetMessageBoxSink(&boxes);
    InstallSubsystems();

    int rc = 0;
    if (theApp.InitInstance(QCoreApplication::arguments())) {
        SetSubsystemsMainWindow(theApp.MainFrame());
        CMainFrame* frame = theApp.MainFrame();
        InstallQuitSignals(frame, [frame] {
            if (frame->OperationRunning())
                operationAbort = 1; // the run stops at its next chunk, then the window closes
        });
        rc = app.exec();
        RemoveQuitSignals();
    }
    rc = theApp.ExitInstance(rc);
    RemoveSubsystems();
    // The sink points to the local boxes, so it is cleared before that object is destroyed.
    SetMessageBoxSink(nullptr);
    return rc;
}
