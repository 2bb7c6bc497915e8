#include "ui/sheet_dialog.h"

#include "ui/dialog_common.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

QFont SheetPageFont() { return QFont(QStringLiteral("System"), 10); }

QRect MapDialogRect(const QFont& font, TemplateRect r)
{
    const QFontMetrics fm(font);
    const int sample = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average letter width, rounded: a 390 pixel sample gives 15, then (15 + 1) / 2 = 8, so 10
    // units across become 10 * 8 / 4 = 20 pixels.
    const int baseX = (sample / 26 + 1) / 2;
    const int baseY = fm.height();
    auto across = [baseX](int v) { return v * baseX / 4; };
    auto down = [baseY](int v) { return v * baseY / 8; };
    return QRect(across(r.x), down(r.y), across(r.width), down(r.height));
}

void CSheetPage::showEvent(QShowEvent* event)
{
    if (!built_)
        DoDataExchange(false);
    QWidget::showEvent(event);
}

// Creates nothing itself: the single true result tells the caller to build its controls.
bool CSheetPage::TakeFirstExchange()
{
    if (built_)
        return false;
    built_ = true;
    return true;
}

void CSheetPage::FitContents(QSize templateSize, int margin)
{
    // Measures the children that exist now, so the controls must be placed first.
    const QRect used = childrenRect();
    setMinimumSize(std::max(templateSize.width(), used.right() + margin),
                   std::max(templateSize.height(), used.bottom() + margin));
}

COptionsDialog::COptionsDialog(const QString& caption, QWidget* parent) : QDialog(parent), tabs_(new QTabWidget)
{
    setWindowTitle(caption);
    auto* buttons = new QHBoxLayout;
    qv::dialogs::AddOkCancel(this, buttons);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, &COptionsDialog::OnPageChanged);
}

void COptionsDialog::AddPage(CSheetPage* page, const QString& tabText)
{
    pages_.push_back(page);
    tabs_->addTab(page, tabText);
}

void COptionsDialog::OnPageChanged(int index)
{
    if (index == shownIndex_ || shownIndex_ < 0 || shownIndex_ >= PageCount())
        return;
    CSheetPage* left = Page(shownIndex_);
    if (left->Built() && !left->DoDataExchange(true)) {
        // Blocked so that going back to the refused page is not announced as another page change.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(shownIndex_);
        if (left->FailedField())
            left->FailedField()->setFocus();
        return;
    }
    shownIndex_ = index;
}

void COptionsDialog::accept()
{
    CSheetPage* shown = PageCount() > 0 ? Page(tabs_->currentIndex()) : nullptr;
    if (shown && shown->Built() && !shown->DoDataExchange(true))
        return;
    QDialog::accept();
}
