// CSTestDlg: the modeless self-test dialog (151, "Self Test") with its nine status cells
// (four shown) and the Repeat (1248), Exit (2) and hidden Next (1000) buttons, and
// RunHardwareSelfTest, the Self Test command: the passes of the self test
// (hardware/self_test.h) with the dialog open between them until Exit.
#pragma once
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>

class CColorStatic;
class QPushButton;

// Text and text colour of a cell in a state (blank for 0 and any unknown state).
QString SelfTestCellText(int32_t state);
QColor SelfTestCellColour(int32_t state);

class CSTestDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCellIds[9] = {1240, 1231, 1232, 1233, 1238, 1234, 1235, 1236, 1237};

    // cellStates: the nine states the cells show (theSelfTest.cellStates).
    CSTestDlg(const int32_t* cellStates, QWidget* parent);
    ~CSTestDlg() override;

    // Modeless: placed, centred on the parent with its size kept, shown and captioned.
    virtual int Create(QWidget* parent);
    // Writes the nine cells from the states and repaints the dialog at once.
    void DrawCells();
    // Saves the rectangle in selfTestDialogRect and hides the window; the object stays.
    void DestroyWindow();

    QPushButton* repeatButton = nullptr;
    QPushButton* nextButton = nullptr;
    CColorStatic* cells[9] = {};
    int exitRequested = 0;
    int nextRequested = 0; // set by Next, read by nothing
    int repeatRequested = 0;
    std::string caption = "Self Test";
    QPointer<QWidget> parentWindow;
    const int32_t* cellStates = nullptr;

    // Esc and Exit ask to leave; the dialog stays open until the command closes it.
    void reject() override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The saved rectangle, or left = (parent right - width) / 2, top = (parent bottom - height) / 2.
    void OnInitDialog();
    void ApplySavedSize();
    bool created_ = false;
    bool destroyed_ = false;
};

// Null while no self-test dialog exists.
extern CSTestDlg* SelfTestDialog;

// Destroys the window and deletes SelfTestDialog.
void CloseSelfTestDialog();

// The Self Test command: the box "Please remove the device from the adapter !", the dialog,
// one pass, then a pass per Repeat until Exit. Between passes only the dialog takes input
// and the command waits for it. Returns 1.
int RunHardwareSelfTest(QWidget* mainWindow);
