#include "ui/mem_edit_search_dialog.h"

#include "ui/dialog_common.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace qv::editcolors;

CMemEditSrhPane::CMemEditSrhPane(int id, BufferSearch& search, bool hex, QWidget* parent)
    : CEditRect(id, 2 * kSearchPatternShown, 1, parent), rules(search, hex)
{
}

void CMemEditSrhPane::OnPaint(QPainter& painter)
{
    const BufferSearch& s = rules.search;
    for (int shown = 0; shown < kSearchPatternShown; ++shown) {
        // Each byte takes two columns. With firstCell at 4, shown 3 draws pattern byte 7 at column
        // 6.
        const int i = s.firstCell + shown;
        if (i >= s.length)
            break;
        const uint8_t b = s.pattern[i];
        // The trailing space makes a character as wide as its slot of two cells, so both panes
        // line up.
        const QString text = rules.hex ? HexByteText(b) : QString(ByteGlyph(b)) + QLatin1Char(' ');
        // The colour follows the index in the pattern, not the screen position, so a byte keeps
        // its colour when the view scrolls.
        DrawCells(painter, 2 * shown, 0, text, {i % 2 == 0 ? kBlack : kYellow, kGrey, true});
    }
    SetCaretCell(rules.CaretCell(), 0);
}

CMemEditSrh::CMemEditSrh(BufferSearch& s, QWidget* parent) : QDialog(parent), search(s)
{
    setObjectName(QStringLiteral("145"));
    setWindowTitle(QStringLiteral("Buffer Search"));
    textPane = new CMemEditSrhPane(1204, search, false);
    hexPane = new CMemEditSrhPane(1205, search, true);
    // Both panes show the one pattern.
    for (CMemEditSrhPane* pane : {textPane, hexPane})
        connect(pane, &CEditRect::changed, this, [this] {
            textPane->update();
            hexPane->update();
        });

    auto* direction = new QGroupBox;
    auto* directionRow = new QHBoxLayout(direction);
    backward_ = new QRadioButton(QStringLiteral("Backward"));
    backward_->setObjectName(QStringLiteral("1154"));
    forward_ = new QRadioButton(QStringLiteral("Forward"));
    forward_->setObjectName(QStringLiteral("1155"));
    directionRow->addWidget(backward_);
    directionRow->addWidget(forward_);
    (search.forward ? forward_ : backward_)->setChecked(true);

    auto* buttons = new QHBoxLayout;
    qv::dialogs::AddOkCancel(this, buttons);
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("9"));
    help->setAutoDefault(false);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textPane);
    layout->addWidget(hexPane);
    layout->addWidget(direction);
    layout->addLayout(buttons);
    hexPane->setFocus();
}

void CMemEditSrh::accept()
{
    // Cancel does not pass through here, so the old direction stays.
    search.forward = forward_->isChecked() ? 1 : 0;
    QDialog::accept();
}
