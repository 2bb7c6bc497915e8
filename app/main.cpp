#include <QApplication>

#include "app/core/messages.h"
#include "app/qt_message_box.h"
#include "app/qvapp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtMessageBoxSink boxes;
    SetMessageBoxSink(&boxes);

    int rc = 0;
    if (theApp.InitInstance(QCoreApplication::arguments()))
        rc = app.exec();
    rc = theApp.ExitInstance(rc);
    SetMessageBoxSink(nullptr);
    return rc;
}
