#include "ui/mem_edit_dialog.h"

#include "ui/dialog_owner.h"
#include "ui/exchange.h"
#include "ui/mem_edit_panes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

int EditNotifyEnabled = 1;

namespace {

// EditNotifyEnabled is 0 for the scope and 1 again after it, also on a refusal.
struct NotifyOff {
    NotifyOff() { EditNotifyEnabled = 0; }
    // Sets 1, not the earlier value, so two of these scopes must not nest.
    ~NotifyOff() { EditNotifyEnabled = 1; }
    NotifyOff(const NotifyOff&) = delete;
    NotifyOff& operator=(const NotifyOff&) = delete;
};

struct Command {
    int id;
    const char* text;
    void (CMemEditDialog::*run)();
};

const Command kCommands[] = {
    {1130, "&Radix", &CMemEditDialog::OnRadix}, {1131, "&Fill", &CMemEditDialog::OnFill},
    {1132, "&Copy", &CMemEditDialog::OnCopy},   {1133, "&Search", &CMemEditDialog::OnSearch},
    {1134, "&Next", &CMemEditDialog::OnNext},   {1135, "S&wap", &CMemEditDialog::OnSwap},
    {1136, "&Undo", &CMemEditDialog::OnUndo},   {1137, "&ChkSum", &CMemEditDialog::OnChkSum},
};

} // namespace

CFocusEdit::CFocusEdit(int id, QWidget* parent) : QLineEdit(parent) { setObjectName(QString::number(id)); }

// Both focus events come here, so a move from From to To asks twice, once from each field.
void CFocusEdit::Notify(const QFocusEvent* event)
{
    // A box or another window taking the focus is no move between fields: a refusal
    // box must not ask for the exchange that refuses again.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (EditNotifyEnabled)
        emit checksumRequested();
}

void CFocusEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Notify(event);
}

void CFocusEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Notify(event);
}

// Bit 0 of the options is the state of the check box and bit 1 whether it can be changed: 2 gives
// an empty box that can be ticked, 1 a ticked box that is greyed.
CMemEditDialog::CMemEditDialog(uint64_t* editAddress, TBuffer* buffer, int blankIsOnes, ChecksumRange* range_,
                               QWidget* parent, uint64_t size)
    : QDialog(parent), data(editAddress, buffer, blankIsOnes, size), range(range_),
      syncChecked(static_cast<int>(range_->options & 1)), syncEnabled(static_cast<int>((range_->options >> 1) & 1)),
      scale_(size)
{
    // For size 0, size - 1 would wrap to the largest 64-bit value.
    const uint64_t last = size > 0 ? size - 1 : 0;
    fillSettings = {0, last, blankIsOnes ? 0xFFu : 0u};
    copySettings = {0, 0, 0};
    searchSettings.forward = 1;
    searchSettings.position = data.PageAddress();
    swapSettings = {0, last, 1};

    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Buffer Edit"));
    // The widgets start without a parent; the dialog's layout takes them over, and Qt deletes them
    // with the dialog.
    addressPane = new CMemEditAddress(data);
    hexPane = new CMemEditHexData(data);
    textPane = new CMemEditText(data);
    curAddrPane = new CMemEditCurAddr(data);
    for (CMemEditRect* pane : {static_cast<CMemEditRect*>(addressPane), static_cast<CMemEditRect*>(hexPane),
                               static_cast<CMemEditRect*>(textPane)})
        connect(pane, &CEditRect::changed, this, &CMemEditDialog::OnRefresh);
    scrollBar = new QScrollBar(Qt::Vertical);
    scrollBar->setObjectName(QStringLiteral("1195"));
    connect(scrollBar, &QScrollBar::actionTriggered, this, &CMemEditDialog::OnScrollAction);
    // OnRefresh leaves the slider alone during a drag, so the release is the moment to put it at
    // the page.
    connect(scrollBar, &QScrollBar::sliderReleased, this, &CMemEditDialog::OnRefresh);
    addressLabel_ = new QLabel;
    addressLabel_->setObjectName(QStringLiteral("1305"));
    curAddrLabel_ = new QLabel;
    curAddrLabel_->setObjectName(QStringLiteral("1307"));

    auto* panes = new QGridLayout;
    panes->addWidget(addressLabel_, 0, 0);
    panes->addWidget(addressPane, 1, 0);
    panes->addWidget(hexPane, 1, 1);
    panes->addWidget(textPane, 1, 2);
    panes->addWidget(scrollBar, 1, 3);
    auto* curAddrRow = new QHBoxLayout;
    curAddrRow->addWidget(curAddrLabel_);
    curAddrRow->addWidget(curAddrPane);
    curAddrRow->addStretch();
    panes->addLayout(curAddrRow, 2, 0, 1, 3);

    checksumBox_ = new QGroupBox;
    checksumBox_->setObjectName(QStringLiteral("1310"));
    auto* from = new CFocusEdit(1205);
    auto* to = new CFocusEdit(1206);
    for (CFocusEdit* edit : {from, to})
        connect(edit, &CFocusEdit::checksumRequested, this, &CMemEditDialog::OnChecksumRequest);
    syncBox_ = new QCheckBox(QStringLiteral("Sync. the system panel"));
    syncBox_->setObjectName(QStringLiteral("1311"));
    auto* rangeRow = new QHBoxLayout(checksumBox_);
    rangeRow->addWidget(new QLabel(QStringLiteral("From Address")));
    rangeRow->addWidget(from);
    rangeRow->addWidget(new QLabel(QStringLiteral("To Address")));
    rangeRow->addWidget(to);
    rangeRow->addWidget(syncBox_);

    auto* buttons = new QVBoxLayout;
    for (const Command& c : kCommands) {
        auto* button = new QPushButton(QString::fromLatin1(c.text));
        button->setObjectName(QString::number(c.id));
        // Keeps a focused command button from becoming the default, so Enter still goes to OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, c.run);
        buttons->addWidget(button);
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CMemEditDialog::accept);
    buttons->addWidget(ok);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(panes);
    left->addWidget(checksumBox_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    OnInitDialog();
}

CMemEditDialog::~CMemEditDialog()
{
    // The fields lose the focus as the children go, after this object's members.
    for (CFocusEdit* edit : findChildren<CFocusEdit*>())
        edit->disconnect(this);
}

void CMemEditDialog::OnInitDialog()
{
    // The checksum comes before the exchange, which shows its text as the title of the group box.
    UpdateChecksum();
    // The scroll bar counts in int while addresses have 64 bits, so scale_ converts between them.
    scrollBar->setRange(0, scale_.Maximum());
    scrollBar->setSingleStep(1);
    scrollBar->setPageStep(16);
    SetLabels();
    DoDataExchange(false);
    syncBox_->setEnabled(syncEnabled != 0);
    OnRefresh();
    hexPane->setFocus();
}

void CMemEditDialog::SetLabels()
{
    const bool hex = data.radix == 16;
    addressLabel_->setText(hex ? QStringLiteral("Address-H") : QStringLiteral("Address-D"));
    curAddrLabel_->setText(hex ? QStringLiteral("CurAddr-H") : QStringLiteral("CurAddr-D"));
}

// Stops at the first refused field, so a good From is stored even when To is refused, and
// syncChecked has been read by then.
bool CMemEditDialog::DoDataExchange(bool save)
{
    NotifyOff off;
    CDataExchange dx(checksumBox_, save);
    if (save)
        syncChecked = syncBox_->isChecked() ? 1 : 0;
    else
        syncBox_->setChecked(syncChecked != 0);
    const uint64_t last = data.size > 0 ? data.size - 1 : 0;
    // A refused value is not stored: the range keeps its last accepted ends.
    for (auto [id, end] : {std::pair{1205, &ChecksumRange::from}, std::pair{1206, &ChecksumRange::to}}) {
        uint64_t value = range->*end;
        ExchangeNumberField(dx, id, value, data.radix);
        ValidateRange64(dx, value, 0, last);
        if (dx.failed)
            return false;
        range->*end = value;
    }
    if (!save)
        checksumBox_->setTitle(QString::fromStdString(checksum.checksumText));
    return true;
}

void CMemEditDialog::UpdateChecksum()
{
    if (data.buffer)
        checksum.Update(*data.buffer, *range, data.size, data.radix);
}

// The commit comes first because the checksum reads the buffer, not the page. A refused save does
// not stop the rest: with size 1000h and To last accepted as FFFh, typing 2000h leaves FFFh in the
// range, and the final load writes it back to the field.
void CMemEditDialog::CommitAndRecalc()
{
    data.Commit();
    DoDataExchange(true);
    UpdateChecksum();
    DoDataExchange(false);
}

void CMemEditDialog::RepaintData()
{
    hexPane->update();
    textPane->update();
}

void CMemEditDialog::OnRefresh()
{
    addressPane->update();
    hexPane->update();
    textPane->update();
    curAddrPane->update();
    if (!scrollBar->isSliderDown()) {
        // With tracking on, setSliderPosition raises actionTriggered with SliderMove. Unblocked,
        // that would enter OnScrollAction and move the page to the scaled address.
        const QSignalBlocker block(scrollBar);
        scrollBar->setSliderPosition(scale_.Position(data.PageAddress()));
    }
}

void CMemEditDialog::OnChecksumRequest()
{
    // Disabling the dialog for a long operation takes the focus off a range field; without busy_
    // that would commit the page in the middle of the operation. recalcRunning_ stops a second
    // request raised from inside the first.
    if (busy_ || recalcRunning_)
        return;
    recalcRunning_ = true;
    CommitAndRecalc();
    RepaintData();
    recalcRunning_ = false;
}

void CMemEditDialog::OnScrollAction(int action)
{
    if (busy_)
        return;
    const uint64_t page = data.PageAddress();
    switch (action) {
    // Steps move by one row of 16 bytes or one page of 256, not by the scroll bar's own units.
    case QAbstractSlider::SliderSingleStepAdd: data.GoTo(page + 16); break;
    case QAbstractSlider::SliderSingleStepSub: data.GoTo(page - 16); break;
    case QAbstractSlider::SliderPageStepAdd: data.GoTo(page + 256); break;
    case QAbstractSlider::SliderPageStepSub: data.GoTo(page - 256); break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    // When actionTriggered arrives, Qt has already updated sliderPosition, while value still holds
    // the old position.
    case QAbstractSlider::SliderToMaximum: data.GoTo(scale_.Address(scrollBar->sliderPosition(), page)); break;
    default: return;
    }
    OnRefresh();
}

void CMemEditDialog::accept()
{
    if (busy_ || !DoDataExchange(true))
        return;
    QDialog::accept();
    // Replaces bit 0 and keeps the others: options 2 with the box ticked becomes 3. Escape skips
    // this, though range ends stored by earlier exchanges stay.
    range->options = (range->options & ~1u) | static_cast<uint32_t>(syncChecked & 1);
}

void CMemEditDialog::reject()
{
    if (!busy_)
        QDialog::reject();
}

void CMemEditDialog::closeEvent(QCloseEvent* event)
{
    // An operation is still on the call stack and uses data, so the window must outlast it.
    if (busy_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void RunBufferEditor(uint64_t& editorOffset, uint8_t blankValue, ChecksumRange* range, uint64_t size)
{
    if (!theMainBuffer || !range)
        return;
    CMemEditDialog dialog(&editorOffset, theMainBuffer, blankValue != 0, range, qv::dialogs::DialogOwner(), size);
    dialog.exec();
}
