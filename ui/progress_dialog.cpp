/*
 * Shows the progress of a long operation in one shared window and collects the request to stop it.
 * The operation talks to CProgressDialogSink, which creates the dialog on the first message, sets
 * the scale for a total, and adds each advance to the stored position; SetProgress turns that into
 * a percentage and a colour taken from theSystemState. Cancel only raises a flag that the
 * operation has to poll. The global ProgressDialog ties these together and is null between
 * operations.
 */
#include "ui/progress_dialog.h"

#include "core/system_state.h"
#include "ui/color_static.h"
#include "ui/dialog_common.h"
#include "ui/dialog_owner.h"
#include "ui/socket_picture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CWorkDlgII* ProgressDialog = nullptr;

// States 7, 8 and 9 look the same in ApplyColourCode, but they stay distinct codes: a change
// between them still repaints the picture and is stored in theSystemState.
uint8_t ProgressColourCode(uint8_t errorState)
{
    switch (errorState) {
    case ERR_None: return 5;
    case ERR_Failure:
    case ERR_Failure2: return 6;
    case ERR_Standby: return 7;
    case ERR_Aborted: return 9;
    default: return 8;
    }
}

// The four counters are copied from theSystemState here, once; a later change there does not reach
// an open dialog.
CWorkDlgII::CWorkDlgII(const std::string& caption, uint16_t socketPins, QWidget* parent)
    : QDialog(parent), currentCount(theSystemState.currentCount), targetCount(theSystemState.targetCount),
      failureCount(theSystemState.failureCount), maxFailures(theSystemState.maxFailures), caption(caption),
      parentWindow(parent), socketPins(socketPins)
{
    setObjectName(QStringLiteral("190"));
    qv::dialogs::SetPopupFlags(this);
    setAttribute(Qt::WA_ShowWithoutActivating);

    percentText = new CColorStatic;
    percentText->setObjectName(QStringLiteral("1006"));
    percentText->setAlignment(Qt::AlignCenter);
    percentText->setText(QStringLiteral("0%"));

    picture = new CSocketBmp;
    picture->setObjectName(QStringLiteral("1217"));
    picture->leftMask = picture->rightMask = SocketPinMask(socketPins);
    // Without socket pins the picture area stays empty.
    picture->setVisible(socketPins != 0);

    auto* left = new QVBoxLayout;
    left->addWidget(percentText);
    left->addWidget(picture, 0, Qt::AlignHCenter);
    left->addStretch();

    auto* group = new QGroupBox;
    auto* grid = new QGridLayout(group);
    const char* labels[4] = {"Current Qty", "Target Qty", "Total Fail", "Max. Fail"};
    const int ids[4] = {1033, 1035, 1037, 1038};
    for (int i = 0; i < 4; ++i)
        counterFields_[i] = qv::dialogs::AddCounterField(grid, 2 * i, labels[i], ids[i], false);

    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    cancelButton->setObjectName(QStringLiteral("2"));
    connect(cancelButton, &QPushButton::clicked, this, &CWorkDlgII::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addWidget(cancelButton);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("1020"));
    bar->setRange(0, 100);
    bar->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bar);
}

// DestroyWindow does nothing on a second call, so this also fits a dialog that CloseProgressDialog
// has already taken down. The pointer is cleared here for a deletion by another route, such as by
// the parent widget.
CWorkDlgII::~CWorkDlgII()
{
    DestroyWindow();
    if (ProgressDialog == this)
        ProgressDialog = nullptr;
}

void CWorkDlgII::SetCaption(const std::string& text)
{
    caption = text;
    setWindowTitle(QString::fromStdString(caption));
    repaint();
}

int CWorkDlgII::ShowModeless()
{
    OnInitDialog();
    created_ = true;
    qv::dialogs::CentreOn(this, parentWindow);
    show();
    setWindowTitle(QString::fromStdString(caption));
    return 1;
}

void CWorkDlgII::OnInitDialog()
{
    if (socketPins)
        qv::dialogs::ShowCounters(this, currentCount, targetCount, failureCount, maxFailures);
    setWindowTitle(QString::fromStdString(caption));
    // Any value but 0 serves here: SetProgress returns early on an unchanged percentage, so with 0
    // the first SetProgress(0) would draw nothing.
    lastPercent = 1;
    step = 1;
    scale = 1.0f;
    bar->setRange(0, 100);
    SetProgress(0);
}

void CWorkDlgII::SetProgress(int64_t value)
{
    // Stored before the early return below, so that steps too small to change the percentage still
    // add up in AdvanceProgress.
    position = value;
    // Held to 0..100 and safe for any scale, so a huge value or a zero total cannot overflow.
    int p = ProgressPercent(value, scale);
    if (p == lastPercent)
        return;
    lastPercent = std::min(p, 100);
    QString text = QString::number(lastPercent) + QLatin1Char('%');
    bar->setValue(p);
    if (!socketPins) {
        percentText->setText(text);
    } else {
        uint8_t code = ProgressColourCode(theSystemState.errorState);
        theSystemState.progressColourCode = code;
        // Only the passing look takes the new percentage text. With a failure the text keeps its
        // last percentage and turns red, and with the other codes it is disabled; the bar moves on
        // in each case.
        if (code == 5) {
            percentText->setText(text);
            percentText->textColour = QColor(0, 128, 0);
            percentText->setEnabled(true);
        } else if (code == 6) {
            percentText->textColour = QColor(255, 0, 0);
            percentText->setEnabled(true);
        } else {
            percentText->setEnabled(false);
        }
        // firstUpdate forces the first colouring even when the code equals the initial
        // lastColourCode of 8. After that the picture is repainted only when the code changes, not
        // at each percent.
        if (firstUpdate || code != lastColourCode) {
            ApplyColourCode(code);
            picture->redraw = 1;
            picture->repaint();
            lastColourCode = code;
        }
        firstUpdate = 0;
    }
    percentText->repaint();
}

void CWorkDlgII::ApplyColourCode(uint8_t code)
{
    if (code == 5)
        picture->SetColours(QColor(0, 128, 0), Qt::white);
    else if (code == 6)
        picture->SetColours(QColor(255, 0, 0), Qt::white);
    else
        picture->SetGreyEtched();
}

// Runs once, guarded by destroyed_. The rectangle is taken before hide(), and only if ShowModeless
// has placed the window, so a dialog that was never shown does not overwrite the stored placement.
void CWorkDlgII::DestroyWindow()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (created_ && socketPins)
        theSystemState.progressDialogRect = qv::dialogs::WindowRect(this);
    hide();
}

// QDialog sends Escape and the close button here as well as Cancel. The base reject() is left out
// on purpose, as it would hide the window while the operation still runs.
void CWorkDlgII::reject()
{
    // The window stays open until the operation closes it.
    abortRequested = 1;
}

void CWorkDlgII::moveEvent(QMoveEvent* event)
{
    // repaint() draws the uncovered parent at once instead of waiting for the event loop, which a
    // running operation may not reach soon.
    QDialog::moveEvent(event);
    if (parentWindow)
        parentWindow->repaint();
}

void CloseProgressDialog()
{
    if (!ProgressDialog)
        return;
    CWorkDlgII* dialog = ProgressDialog;
    // Cleared before the teardown, so that code reached from DestroyWindow or the destructor sees
    // no open dialog.
    ProgressDialog = nullptr;
    dialog->DestroyWindow();
    delete dialog;
}

void CProgressDialogSink::ShowProgressMessage(const std::string& caption, uint16_t socketPins)
{
    if (!ProgressDialog) {
        ProgressDialog = new CWorkDlgII(caption, socketPins, qv::dialogs::ModelessDialogOwner(mainWindow_));
        ProgressDialog->ShowModeless();
    } else {
        ProgressDialog->setWindowTitle(QString::fromStdString(caption));
    }
}

void CProgressDialogSink::SetProgressTotal(int64_t total, int step)
{
    if (!ProgressDialog)
        return;
    // A new total restarts the display: the scale has to be set before SetProgress(0), which also
    // resets the position that AdvanceProgress adds to.
    ProgressDialog->step = step;
    ProgressDialog->scale = ProgressScale(total);
    ProgressDialog->bar->setRange(0, 100);
    ProgressDialog->SetProgress(0);
}

void CProgressDialogSink::AdvanceProgress(int64_t n)
{
    if (ProgressDialog)
        ProgressDialog->SetProgress(ProgressDialog->position + n);
}

int CProgressDialogSink::ProgressShowsSocket() { return ProgressDialog && ProgressDialog->socketPins != 0 ? 1 : 0; }

int CProgressDialogSink::AbortRequested() { return ProgressDialog ? ProgressDialog->abortRequested : 0; }

void CProgressDialogSink::RequestAbort()
{
    if (ProgressDialog)
        ProgressDialog->abortRequested = 1;
}
