// CWorkDlgII: the shared modeless progress dialog (190) that device operations and file
// conversions keep open and poll, and the ProgressSink that opens it.
#pragma once
#include "core/messages.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>

class CColorStatic;
class CSocketBmp;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Colour code of the progress dialog for an errorState: 5 passing, 6 failing, 7 to 9
// disabled looks.
uint8_t ProgressColourCode(uint8_t errorState);

class CWorkDlgII : public QDialog {
    Q_OBJECT
public:
    CWorkDlgII(const std::string& caption, uint16_t socketPins, QWidget* parent);
    ~CWorkDlgII() override;

    // Stores a new caption and shows it.
    virtual void SetCaption(const std::string& text);
    // Builds the controls, centres the dialog on its owner without activating it, shows it.
    virtual int ShowModeless();
    // Shows a value on the scale; an unchanged percentage redraws nothing.
    void SetProgress(int64_t value);
    // Records the placement (with socket pins) and closes the window; the object stays.
    void DestroyWindow();

    CSocketBmp* picture = nullptr;
    QProgressBar* bar = nullptr;
    CColorStatic* percentText = nullptr;
    QPushButton* cancelButton = nullptr;
    int32_t currentCount = 0;
    int32_t targetCount = 0;
    int32_t failureCount = 0;
    int32_t maxFailures = 0;
    std::string caption;
    uint8_t lastColourCode = 8;
    int firstUpdate = 1;
    int abortRequested = 0;
    int lastPercent = 0;
    int64_t position = 0;
    int step = 1;
    float scale = 1.0f;
    QPointer<QWidget> parentWindow;
    uint16_t socketPins = 0;

    void reject() override; // Cancel and Esc: ask the operation to stop

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void OnInitDialog();
    void ApplyColourCode(uint8_t code);
    QLineEdit* counterFields_[4] = {};
    bool created_ = false;
    bool destroyed_ = false;
};

// Null while no progress dialog is open.
extern CWorkDlgII* ProgressDialog;

// The end of an operation: destroys the window, deletes the dialog, ProgressDialog = null.
void CloseProgressDialog();

// The progress entry points on ProgressDialog, opened on the open modal dialog, else the
// main window (qv::dialogs::ModelessDialogOwner). While no dialog is open they do nothing and
// report no socket and no stop request.
class CProgressDialogSink : public ProgressSink {
public:
    explicit CProgressDialogSink(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    void ShowProgressMessage(const std::string& caption, uint16_t socketPins) override;
    void SetProgressTotal(int64_t total, int step) override;
    void CloseProgress() override { CloseProgressDialog(); }
    // SetProgress(position + n).
    void AdvanceProgress(int64_t n) override;
    int ProgressShowsSocket() override;
    int AbortRequested() override;
    void RequestAbort() override;

private:
    QPointer<QWidget> mainWindow_;
};
