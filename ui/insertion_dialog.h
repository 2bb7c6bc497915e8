// CPoorDlgII: the modeless insertion dialog (189) of the mass-production insertion wait,
// and the InsertionSink that opens it. The wait polls its three request flags; the dialog
// never calls back.
#pragma once
#include "core/insertion_sink.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>

class CColorStatic;
class CSocketBmp;
class QPushButton;

// Words of an insertion status (5 to 10); null for any other status.
const char* InsertionStatusText(uint8_t status);

class CPoorDlgII : public QDialog {
    Q_OBJECT
public:
    CPoorDlgII(int detailLayout, const std::string& caption, int countdownEnabled, int16_t timerStart,
               uint16_t socketPins, QWidget* parent);
    ~CPoorDlgII() override;

    // Centres on `parent` without activating, shows, gives Continue the focus.
    virtual int ShowModeless(QWidget* parent);
    // Shows theSystemState.insertionStatus; an unchanged status redraws nothing after the first.
    void Refresh();

    int32_t currentCount = 0;
    int32_t failureCount = 0;
    int32_t maxFailures = 0;
    int32_t targetCount = 0;
    int abortRequested = 0;
    int continueRequested = 0;
    int ignoreRequested = 0;
    int countdownEnabled = 0;
    int firstUpdate = 1;
    int tabLatch = 0;
    int detailLayout = 0;
    CColorStatic* statusText = nullptr;
    CColorStatic* timerText = nullptr;
    std::string caption;
    int16_t timerStart = 0;
    CSocketBmp* picture = nullptr;
    uint8_t lastStatus = 5;
    QPointer<QWidget> parentWindow;
    QPushButton* continueButton = nullptr;
    QPushButton* ignoreButton = nullptr;
    QPushButton* abortButton = nullptr;

    void reject() override; // Abort and Esc

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void DoDataExchange();
    void ApplyStatus(uint8_t status);
    bool created_ = false;
};

// Null while no insertion wait runs.
extern CPoorDlgII* InsertionDialog;

// Shows theSystemState.insertionStatus in InsertionDialog (nothing while it is null).
void RefreshInsertionDialog();

// The insertion wait's entry points on InsertionDialog, opened on the open modal dialog, else
// the main window (qv::dialogs::ModelessDialogOwner). While no dialog is open the request flags
// are spare ones and the focus stays on Continue.
class CInsertionDialogSink : public InsertionSink {
public:
    explicit CInsertionDialogSink(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    void OpenInsertion(int32_t layout, const std::string& title, int timerSwitch, int16_t countdown,
                       uint16_t socketPins) override;
    void ShowCountdown(int16_t value) override;
    void RefreshInsertion() override { RefreshInsertionDialog(); }
    // Destroys the window and the object; InsertionDialog = null.
    void CloseInsertion() override;
    int& AbortRequested() override;
    int& ContinueRequested() override;
    int& IgnoreRequested() override;
    int& TabLatch() override;
    Button FocusedButton() override;
    void FocusButton(Button button) override;

private:
    QPointer<QWidget> mainWindow_;
    int spareAbort_ = 0, spareContinue_ = 0, spareIgnore_ = 0, spareTab_ = 0;
};
