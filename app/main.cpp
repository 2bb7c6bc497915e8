#include <QApplication>

#include "app/app_texts.h"
#include "app/core/messages.h"
#include "app/core/system_state.h"
#include "app/main_frame.h"
#include "app/menu_model.h"
#include "app/qt_message_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtMessageBoxSink boxes;
    SetMessageBoxSink(&boxes);

    int rc = 0;
    {
        CMainFrame frame;
        MenuModel menu = LoadMenuResource();
        TrimDiagnosticsMenu(menu);
        MenuState state;
        RebuildMenu(menu, state, false, 0, false);
        frame.SetMenu(menu, state, 1);
        frame.ActivateFrame();
        frame.setWindowTitle(QString::fromStdString(MainWindowTitle(theSystemState.machineSerial)));
        LogMessage(2, "%s started", ProductNameText().c_str());
        rc = app.exec();
    }
    SetMessageBoxSink(nullptr);
    return rc;
}
