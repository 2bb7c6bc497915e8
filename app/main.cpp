#include <QApplication>

#include "core/messages.h"
#include "app/main_frame.h"
#include "app/qt_message_box.h"
#include "app/quit_signals.h"
#include "app/qvapp.h"
#include "app/subsystems.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtMessageBoxSink boxes;
    SetMessageBoxSink(&boxes);
    InstallSubsystems();

    // Before anything can open a box: a signal during start-up rejects its boxes, and the
    // window closes once it is there.
    InstallQuitSignals([] { theApp.StopRunningOperation(); });
    int rc = 0;
    if (theApp.InitInstance(QCoreApplication::arguments())) {
        SetSubsystemsMainWindow(theApp.MainFrame());
        SetQuitWindow(theApp.MainFrame());
        rc = app.exec();
    }
    RemoveQuitSignals();
    rc = theApp.ExitInstance(rc);
    RemoveSubsystems();
    SetMessageBoxSink(nullptr);
    return rc;
}
