#include "ui/dialog_owner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace qv::dialogs {

namespace {

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool Shown(const QWidget* window) { return window && window->isWindow() && window->isVisible(); }

QWidget* ShownModalWidget()
{
    QWidget* modal = QApplication::activeModalWidget();
    return Shown(modal) ? modal : nullptr;
}

} // namespace

void SetMainDialogOwner(QWidget* mainWindow) { MainWindow() = mainWindow; }

QWidget* MainDialogOwner() { return MainWindow().data(); }

QWidget* DialogOwner()
{
    if (QWidget* modal = ShownModalWidget())
        return modal;
    QWidget* main = MainDialogOwner();
    QWidget* active = QApplication::activeWindow();
    // An active window that is neither the main window nor a QDialog is passed over in favour of
    // the main window.
    if (Shown(active) && (active == main || qobject_cast<QDialog*>(active)))
        return active;
    return Shown(main) ? main : nullptr;
}

QWidget* ModelessDialogOwner(QWidget* mainWindow)
{
    if (QWidget* modal = ShownModalWidget())
        return modal;
    if (Shown(mainWindow))
        return mainWindow;
    QWidget* main = MainDialogOwner();
    return Shown(main) ? main : nullptr;
}

} // namespace qv::dialogs
