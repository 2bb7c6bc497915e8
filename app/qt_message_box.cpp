/*
 * Shows a message request as a modal QMessageBox and returns the answer as one of the ID constants
 * the callers compare with. Show maps the icon and button set to Qt's values, blocks in exec() and
 * hands the result to ToButtonId. The button set is passed along a second time because a box
 * closed without a button has to be answered from the set alone.
 */
#include "app/qt_message_box.h"

#include "ui/dialog_owner.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon ToQtIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    default: return QMessageBox::Question;
    }
}

QMessageBox::StandardButtons ToQtButtons(BoxButtons buttons)
{
    switch (buttons) {
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    default: return QMessageBox::Ok;
    }
}

// A known button decides by itself; `buttons` counts only for other results. Such a result gives
// IDNO for YesNo, while YesNoCancel and OkCancel reach the default and give IDCANCEL.
int ToButtonId(int pressed, BoxButtons buttons)
{
    switch (pressed) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: break;
    }
    // Closed without a button: what Escape gives.
    switch (buttons) {
    case BoxButtons::YesNo: return IDNO;
    case BoxButtons::AbortRetryIgnore: return IDABORT;
    case BoxButtons::Ok: return IDOK;
    default: return IDCANCEL;
    }
}

} // namespace

int QtMessageBoxSink::Show(BoxIcon icon, BoxButtons buttons, const std::string& text)
{
    QMessageBox box(ToQtIcon(icon), QStringLiteral("Quorvex-R720"), QString::fromLocal8Bit(text.c_str()),
                    ToQtButtons(buttons), qv::dialogs::DialogOwner());
    return ToButtonId(box.exec(), buttons);
}
