#include <QApplication>

#include "core/messages.h"
#include "app/main_frame.h"
#include "app/qt_message_box.h"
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
        rc = app.exec();
    }
    rc = theApp.ExitInstance(rc);
    RemoveSubsystems();
    SetMessageBoxSink(nullptr);
    return rc;
}
