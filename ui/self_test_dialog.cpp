#include "ui/self_test_dialog.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "hardware/self_test.h"
#include "ui/color_static.h"
#include "ui/dialog_common.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

// The open dialog, or null. CloseSelfTestDialog deletes it, and the destructor clears the pointer
// if it still refers to the dialog being destroyed.
CSTestDlg* SelfTestDialog = nullptr;

namespace {

// Indexed like the cell states, so the order here must follow theirs.
const char* const kCellLabels[9] = {"General",  "RAM",      "BOOT",     "Driver Pin", "Calibration",
                                    "Module 0", "Module 1", "Module 2", "Module 3"};
constexpr int kShownCells = 4; // Calibration and the modules stay hidden

QPushButton* Button(const char* text, int id)
{
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::number(id));
    return b;
}

} // namespace

QString SelfTestCellText(int32_t state)
{
    switch (state) {
    case CellTest: return QStringLiteral("Test");
    case CellPass: return QStringLiteral("Pass");
    case CellFail: return QStringLiteral("Fail");
    case CellAbort: return QStringLiteral("Abort");
    default: return QString();
    }
}

// The colours as the dialog was drawn: 0x00FFFF, 0x008000, 0x0000FF and 0x80FFFF in
// blue-green-red order.
QColor SelfTestCellColour(int32_t state)
{
    switch (state) {
    case CellTest: return QColor(0xFF, 0xFF, 0x00);
    case CellPass: return QColor(0x00, 0x80, 0x00);
    case CellFail: return QColor(0xFF, 0x00, 0x00);
    // In blue-green-red order 0x80FFFF has blue 80, green FF and red FF, hence the swapped
    // arguments.
    case CellAbort: return QColor(0xFF, 0xFF, 0x80);
    default: return QColor(Qt::black);
    }
}

CSTestDlg::CSTestDlg(const int32_t* cellStates, QWidget* parent)
    : QDialog(parent), parentWindow(parent), cellStates(cellStates)
{
    setObjectName(QStringLiteral("151"));
    qv::dialogs::SetPopupFlags(this);
    // Between passes the command takes only this dialog's input.
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout;
    for (int i = 0; i < kSelfTestCells; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kCellLabels[i]));
        cells[i] = new CColorStatic;
        cells[i]->setObjectName(QString::number(kCellIds[i]));
        cells[i]->setAlignment(Qt::AlignCenter);
        cells[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        cells[i]->setMinimumWidth(80);
        grid->addWidget(label, i, 0);
        grid->addWidget(cells[i], i, 1);
        label->setVisible(i < kShownCells);
        cells[i]->setVisible(i < kShownCells);
    }

    repeatButton = Button("Repeat", 1248);
    auto* exitButton = Button("Exit", 2);
    nextButton = Button("Next", 1000);
    connect(repeatButton, &QPushButton::clicked, this, [this] { repeatRequested = 1; });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitRequested = 1; });
    connect(nextButton, &QPushButton::clicked, this, [this] { nextRequested = 1; });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(repeatButton);
    buttons->addWidget(exitButton);
    buttons->addWidget(nextButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    adjustSize();
}

// DestroyWindow does nothing the second time, so a dialog already closed by CloseSelfTestDialog
// does not save its rectangle again.
CSTestDlg::~CSTestDlg()
{
    DestroyWindow();
    if (SelfTestDialog == this)
        SelfTestDialog = nullptr;
}

// The order matters: the first placement precedes show(), while the size is applied again
// afterwards with the real frame. With a parent, the centring decides the final position and only
// the saved size remains in effect.
int CSTestDlg::Create(QWidget* parent)
{
    parentWindow = parent;
    OnInitDialog();
    created_ = true;
    show();
    // The frame is known once shown: the saved rectangle's size, then centred on the parent.
    ApplySavedSize();
    if (parent) {
        QRect frame = frameGeometry();
        frame.moveCenter(parent->frameGeometry().center());
        move(frame.topLeft());
    }
    setWindowTitle(QString::fromStdString(caption));
    return 1;
}

// The saved rectangle includes the window frame but resize() takes the inner size, so the frame's
// share is subtracted: a saved width of 300 with 16 pixels of frame gives 284. An empty or
// inverted rectangle counts as none saved.
void CSTestDlg::ApplySavedSize()
{
    const ScreenRect& saved = theSystemState.selfTestDialogRect;
    if (saved.right > saved.left && saved.bottom > saved.top)
        resize(saved.right - saved.left - (frameGeometry().width() - width()),
               saved.bottom - saved.top - (frameGeometry().height() - height()));
}

void CSTestDlg::OnInitDialog()
{
    const ScreenRect& saved = theSystemState.selfTestDialogRect;
    if (saved.right > saved.left && saved.bottom > saved.top) {
        move(saved.left, saved.top);
        ApplySavedSize();
    } else if (parentWindow) {
        const QRect owner = parentWindow->frameGeometry();
        move((owner.left() + owner.width() - frameGeometry().width()) / 2,
             (owner.top() + owner.height() - frameGeometry().height()) / 2);
    }
}

void CSTestDlg::DrawCells()
{
    for (int i = 0; i < kSelfTestCells; ++i) {
        const int32_t state = cellStates ? cellStates[i] : CellBlank;
        cells[i]->setText(SelfTestCellText(state));
        cells[i]->textColour = SelfTestCellColour(state);
    }
    // repaint() draws at once instead of queueing, so a change shows even while the running pass
    // is not returning to the event loop.
    repaint();
}

void CSTestDlg::DestroyWindow()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (created_)
        theSystemState.selfTestDialogRect = qv::dialogs::WindowRect(this);
    hide();
}

// Escape ends up here. The base class would hide the dialog; this leaves closing it to the loop in
// RunHardwareSelfTest.
void CSTestDlg::reject() { exitRequested = 1; }

void CSTestDlg::closeEvent(QCloseEvent* event)
{
    exitRequested = 1;
    // Ignoring the event keeps the window open until the loop sees the request and closes it in
    // order.
    event->ignore();
}

void CSTestDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Redraws the parent immediately, so the area uncovered by the moved dialog does not wait for
    // a queued paint.
    if (parentWindow)
        parentWindow->repaint();
}

void CloseSelfTestDialog()
{
    if (!SelfTestDialog)
        return;
    CSTestDlg* dialog = SelfTestDialog;
    // Cleared before the deletion, so nothing that runs during closing can reach the dying dialog
    // through the global.
    SelfTestDialog = nullptr;
    dialog->DestroyWindow();
    delete dialog;
}

namespace {

void RunPass(CSTestDlg* dialog)
{
    // Repeat stays disabled during the pass, so the operator cannot request another one while the
    // script runs; Exit stays enabled.
    dialog->repeatButton->setEnabled(false);
    RunSelfTestScript();
    dialog->repeatButton->setEnabled(true);
}

} // namespace

int RunHardwareSelfTest(QWidget* mainWindow)
{
    ShowInfo("Please remove the device from the adapter !");
    CloseSelfTestDialog();
    auto* dialog = new CSTestDlg(theSelfTest.cellStates, mainWindow);
    SelfTestDialog = dialog;
    dialog->Create(mainWindow);
    dialog->nextButton->hide();
    dialog->DrawCells();
    theSelfTest.onCellsChanged = [dialog] { dialog->DrawCells(); };

    RunPass(dialog);
    QCoreApplication::processEvents();
    // The report is named only when this pass wrote it.
    const SystemState& s = theSystemState;
    if (theSelfTest.reportWritten) {
        LogMessage(LOG_Info, "Report file path: %.*s", static_cast<int>(strnlen(s.dataDir, sizeof s.dataDir)),
                   s.dataDir);
        LogMessage(LOG_Info, "Report file: %.*s.rep",
                   static_cast<int>(strnlen(s.machineSerial, sizeof s.machineSerial)), s.machineSerial);
    }
    for (;;) {
        if (dialog->exitRequested) {
            dialog->exitRequested = 0;
            break;
        }
        if (dialog->repeatRequested) {
            dialog->repeatRequested = 0;
            RunPass(dialog);
            continue;
        }
        // Nothing to do until the operator presses a button: wait for the next event.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    theSelfTest.onCellsChanged = nullptr;
    CloseSelfTestDialog();
    return 1;
}
