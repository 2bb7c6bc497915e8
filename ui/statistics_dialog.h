// CSConfig: the "Statistic Configuration" dialog (106) that edits the statistics counters
// and the statistics alarm switch, and the function the hardware link's statistics
// seam runs.
#pragma once
#include "hardware/link_checks.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QRadioButton;
class QToolButton;

// Largest counter the dialog accepts, and the range of its up-down arrows.
constexpr uint32_t kStatisticsMaxCount = 500000;
constexpr int kUpDownMax = 16959;

// An up-down control bound to a number field (its buddy): the arrows step the field's
// integer within 0..upper.
class CUpDown : public QWidget {
    Q_OBJECT
public:
    explicit CUpDown(QWidget* parent = nullptr);
    void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
    void SetRange(int lower, int upper);
    // One arrow press: +1 up, -1 down.
    void Step(int delta);

private:
    QLineEdit* buddy_ = nullptr;
    int lower_ = 0;
    int upper_ = 100;
};

class CSConfig : public QDialog {
    Q_OBJECT
public:
    explicit CSConfig(QWidget* parent = nullptr);

    // Loading fills the fields; saving reads them and returns false on a refused field
    // (that field has the focus).
    bool DoDataExchange(bool save);
    // Current count and failures to 0, all four members back into their fields.
    void OnReset();
    void accept() override; // OK: exchange, and close only when every field is accepted

    uint32_t currentCount = 0;
    uint32_t targetCount = 0;
    uint32_t failureCount = 0;
    uint32_t maxFailures = 0;
    int alarm = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    QRadioButton* disable_ = nullptr;
    QRadioButton* enable_ = nullptr;
    bool initialised_ = false;
};

// Runs CSConfig on the values; on OK copies them back and returns 1, else 0. Matches
// SetStatisticsDialog.
int RunStatisticsDialog(StatisticsValues& values);
