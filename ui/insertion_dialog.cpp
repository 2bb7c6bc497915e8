#include "ui/insertion_dialog.h"

#include "core/system_state.h"
#include "ui/color_static.h"
#include "ui/dialog_common.h"
#include "ui/dialog_owner.h"
#include "ui/socket_picture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Null while no dialog exists. The destructor clears it as well, so it does not dangle when Qt
// deletes the dialog along with its parent.
CPoorDlgII* InsertionDialog = nullptr;

const char* InsertionStatusText(uint8_t status)
{
    switch (status) {
    case INS_Disabled: return "Disabled";
    case INS_Ready: return "Ready";
    case INS_PoorPin: return "Poor Pin";
    case INS_InsertPls: return "Insert Pls";
    case INS_Standby: return "Standby";
    case INS_PickUpPls: return "PickUp Pls";
    default: return nullptr;
    }
}

namespace {

QPushButton* AddButton(QHBoxLayout* row, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setObjectName(QString::number(id));
    // Qt makes push buttons in a dialog auto-default, so that Enter would press the focused one.
    // This turns that off.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// Text colour of "PickUp Pls" from the result lamp of the last operation.
QColor PickUpColour(uint8_t lampCode)
{
    if (lampCode == 10 || lampCode == 14)
        return QColor(0, 128, 0);
    if (lampCode == 11 || lampCode == 15)
        return QColor(255, 0, 0);
    return Qt::white;
}

} // namespace

CPoorDlgII::CPoorDlgII(int detailLayout, const std::string& caption, int countdownEnabled, int16_t timerStart,
                       uint16_t socketPins, QWidget* parent)
    : QDialog(parent), currentCount(theSystemState.currentCount), failureCount(theSystemState.failureCount),
      maxFailures(theSystemState.maxFailures), targetCount(theSystemState.targetCount),
      countdownEnabled(countdownEnabled), detailLayout(detailLayout), caption(caption), timerStart(timerStart),
      parentWindow(parent)
{
    setObjectName(QStringLiteral("189"));
    qv::dialogs::SetPopupFlags(this);
    setAttribute(Qt::WA_ShowWithoutActivating);

    statusText = new CColorStatic;
    statusText->setObjectName(QStringLiteral("1040"));
    statusText->setAlignment(Qt::AlignCenter);
    statusText->setText(QStringLiteral("Poor Pin"));
    statusText->setMinimumWidth(statusText->fontMetrics().horizontalAdvance(QStringLiteral("PickUp Pls")) + 8);

    picture = new CSocketBmp;
    picture->setObjectName(QStringLiteral("1217"));
    picture->leftMask = picture->rightMask = SocketPinMask(socketPins);

    auto* left = new QVBoxLayout;
    left->addWidget(statusText);
    left->addWidget(picture, 0, Qt::AlignHCenter);
    left->addStretch();

    auto* grid = new QGridLayout;
    const char* labels[4] = {"Current Qty", "Tartget Qty", "Total Fail", "Max. Fail"};
    const int ids[4] = {1033, 1035, 1037, 1038};
    for (int i = 0; i < 4; ++i)
        qv::dialogs::AddCounterField(grid, 2 * i, labels[i], ids[i], true);
    auto* timerLabel = new QLabel(QStringLiteral("Ins. Timer"));
    timerLabel->hide();
    grid->addWidget(timerLabel, 8, 0);
    timerText = new CColorStatic;
    timerText->setObjectName(QStringLiteral("1054"));
    timerText->setText(QStringLiteral("5"));
    timerText->hide();
    grid->addWidget(timerText, 9, 0);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    ignoreButton = AddButton(buttons, "&Ignore", 1050);
    abortButton = AddButton(buttons, "&Abort", 2);
    continueButton = AddButton(buttons, "&Continue", 1051);
    connect(ignoreButton, &QPushButton::clicked, this, [this] { ignoreRequested = 1; });
    connect(continueButton, &QPushButton::clicked, this, [this] { continueRequested = 1; });
    connect(abortButton, &QPushButton::clicked, this, &CPoorDlgII::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

CPoorDlgII::~CPoorDlgII()
{
    if (created_)
        theSystemState.insertionDialogRect = qv::dialogs::WindowRect(this);
    if (InsertionDialog == this)
        InsertionDialog = nullptr;
}

int CPoorDlgII::ShowModeless(QWidget* parent)
{
    if (parent && parent != parentWidget()) {
        parentWindow = parent;
        setParent(parent, windowFlags());
    }
    DoDataExchange();
    created_ = true;
    qv::dialogs::CentreOn(this, parentWindow);
    show();
    setWindowTitle(QString::fromStdString(caption));
    continueButton->setFocus();
    return 1;
}

void CPoorDlgII::DoDataExchange()
{
    qv::dialogs::ShowCounters(this, currentCount, targetCount, failureCount, maxFailures);
    timerText->setText(QString::number(timerStart));
    timerText->setEnabled(countdownEnabled != 0);
}

// Sets text, colours and enabled state for one status. An unknown status changes nothing.
void CPoorDlgII::ApplyStatus(uint8_t status)
{
    const char* text = InsertionStatusText(status);
    if (!text)
        return;
    statusText->setText(QString::fromLatin1(text));
    switch (status) {
    case 5:
    case 9:
        statusText->setEnabled(false);
        picture->SetGreyEtched();
        // Returns early because the end of the function enables the text again. `textColour` keeps
        // its previous value in these two states.
        return;
    case 6:
        statusText->textColour = QColor(0, 255, 0);
        picture->SetColours(statusText->textColour, Qt::white);
        break;
    case 7:
        statusText->textColour = QColor(255, 128, 128);
        picture->SetColours(statusText->textColour, statusText->textColour);
        break;
    case 8:
        statusText->textColour = QColor(255, 255, 128);
        picture->SetColours(statusText->textColour, Qt::white);
        break;
    // Only status 10 arrives here, since InsertionStatusText gave null for other unlisted values.
    // Its colour depends on the lamp code at this moment; a later lamp change alone does not
    // recolour it, because Refresh compares just the status.
    default:
        statusText->textColour = PickUpColour(theSystemState.lampCode);
        picture->SetColours(statusText->textColour, Qt::white);
        break;
    }
    statusText->setEnabled(true);
}

void CPoorDlgII::Refresh()
{
    uint8_t status = theSystemState.insertionStatus;
    // Frequent calls cost little while the status stays the same. The first call goes through
    // regardless, so the initial status is drawn even if it equals the starting `lastStatus`.
    if (!firstUpdate && status == lastStatus)
        return;
    ApplyStatus(status);
    // repaint() draws at once, whereas update() would wait for the event loop; the new status thus
    // appears even if the caller keeps running.
    statusText->repaint();
    lastStatus = status;
    picture->redraw = 1;
    picture->repaint();
    if (firstUpdate) {
        firstUpdate = 0;
        repaint();
    }
}

void CPoorDlgII::reject()
{
    // QDialog::reject() hides the dialog without deleting it, so the flag can still be read
    // through AbortRequested until the dialog is closed by the sink.
    abortRequested = 1;
    QDialog::reject();
}

void CPoorDlgII::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Redraws at once the part of the parent that the moving dialog uncovers, without waiting for
    // the event loop.
    if (parentWindow)
        parentWindow->repaint();
}

void RefreshInsertionDialog()
{
    if (InsertionDialog)
        InsertionDialog->Refresh();
}

void CInsertionDialogSink::OpenInsertion(int32_t layout, const std::string& title, int timerSwitch, int16_t countdown,
                                         uint16_t socketPins)
{
    CloseInsertion();
    QWidget* owner = qv::dialogs::ModelessDialogOwner(mainWindow_);
    InsertionDialog = new CPoorDlgII(layout, title, timerSwitch, countdown, socketPins, owner);
    InsertionDialog->ShowModeless(owner);
}

void CInsertionDialogSink::ShowCountdown(int16_t value)
{
    if (InsertionDialog)
        InsertionDialog->timerText->setText(QString::number(value));
}

void CInsertionDialogSink::CloseInsertion()
{
    delete InsertionDialog; // the destructor records the place and clears the pointer
    InsertionDialog = nullptr;
}

int& CInsertionDialogSink::AbortRequested() { return InsertionDialog ? InsertionDialog->abortRequested : spareAbort_; }

int& CInsertionDialogSink::ContinueRequested()
{
    return InsertionDialog ? InsertionDialog->continueRequested : spareContinue_;
}

int& CInsertionDialogSink::IgnoreRequested()
{
    return InsertionDialog ? InsertionDialog->ignoreRequested : spareIgnore_;
}

int& CInsertionDialogSink::TabLatch() { return InsertionDialog ? InsertionDialog->tabLatch : spareTab_; }

InsertionSink::Button CInsertionDialogSink::FocusedButton()
{
    // The focus child of the window, which it keeps while another window is active.
    const QWidget* focus = InsertionDialog ? InsertionDialog->focusWidget() : nullptr;
    if (focus && focus == InsertionDialog->ignoreButton)
        return IgnoreButton;
    if (focus && focus == InsertionDialog->abortButton)
        return AbortButton;
    // Also the answer when there is no dialog, when nothing has the focus or when another child
    // has it. It agrees with ShowModeless, which puts the focus on Continue.
    return ContinueButton;
}

void CInsertionDialogSink::FocusButton(Button button)
{
    if (!InsertionDialog)
        return;
    switch (button) {
    case ContinueButton: InsertionDialog->continueButton->setFocus(); break;
    case IgnoreButton: InsertionDialog->ignoreButton->setFocus(); break;
    case AbortButton: InsertionDialog->abortButton->setFocus(); break;
    }
}
