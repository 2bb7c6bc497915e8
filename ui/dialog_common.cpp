#include "ui/dialog_common.h"

#include "ui/exchange.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::dialogs {

void SetPopupFlags(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CentreOn(QWidget* dialog, QWidget* owner)
{
    // Sized first because the centring below uses the frame size; this happens even without an
    // owner.
    dialog->adjustSize();
    if (!owner)
        return;
    QRect area = owner->frameGeometry();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}

ScreenRect WindowRect(const QWidget* window)
{
    QRect r = window->frameGeometry();
    ScreenRect out;
    out.left = r.left();
    out.top = r.top();
    // Right and bottom are exclusive: left 100 and width 50 give 150, where QRect::right() would
    // return 149.
    out.right = r.left() + r.width();
    out.bottom = r.top() + r.height();
    return out;
}

QLineEdit* AddCounterField(QGridLayout* grid, int row, const char* label, int id, bool rightAligned)
{
    grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    if (rightAligned)
        edit->setAlignment(Qt::AlignRight);
    grid->addWidget(edit, row + 1, 0);
    return edit;
}

void ShowCounters(QWidget* dialog, int32_t current, int32_t target, int32_t failures, int32_t maxFailures)
{
    CDataExchange dx(dialog, false);
    const int ids[4] = {1033, 1035, 1037, 1038};
    const int32_t values[4] = {current, target, failures, maxFailures};
    for (int i = 0; i < 4; ++i) {
        // The exchange takes a reference to an unsigned value, hence the copy; -1 would go in as
        // 4294967295.
        uint32_t v = static_cast<uint32_t>(values[i]);
        ExchangeDecimalField(dx, ids[i], v);
    }
}

void AddOkCancel(QDialog* dialog, QBoxLayout* row)
{
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace qv::dialogs
