// The "Programming Parameters" sheet: the family variables marked as shown, in up to three
// boxes "Voltages", "Timmings" and "Constants" with a numbered label and an edit field
// each, two per row. OK writes the raw values only when every field has passed its check;
// a refused field leaves every variable as it was.
#pragma once
#include "ui/sheet_dialog.h"

#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class TFamVar;
class TVarName;
struct KernelTables;

// Index of the next parameter page; EditProgrammingParameters sets it to 0.
extern int NextParaPageIndex;
constexpr int kParaPageTemplate = 174;

class CParaPage : public CSheetPage {
    Q_OBJECT
public:
    // `count` variables of `tables` (null entries allowed); names by slot.
    CParaPage(int count, KernelTables* tables, const TVarName* names, QWidget* parent = nullptr);

    bool DoDataExchange(bool save) override;

    int PageIndex() const { return pageIndex_; }
    // Box of kind 0, 1 or 2; the edit and label of variable j; null where there is none.
    QGroupBox* KindBox(int kind) const { return kind >= 0 && kind < 3 ? boxes_[static_cast<size_t>(kind)] : nullptr; }
    QLineEdit* Edit(int j) const;
    QLabel* Label(int j) const;

private:
    struct Field {
        TFamVar* var;
        QLineEdit* edit;
    };
    TFamVar* Variable(int j) const;
    void Build();
    std::vector<Field> FieldsInOrder() const;

    int pageIndex_;
    int count_;
    KernelTables* tables_;
    const TVarName* names_;
    std::vector<QLineEdit*> edits_;
    std::vector<QLabel*> labels_;
    std::array<QGroupBox*, 3> boxes_{};
};

class CParaDialog : public COptionsDialog {
    Q_OBJECT
public:
    explicit CParaDialog(QWidget* parent) : COptionsDialog(QStringLiteral("Programming Parameters"), parent) {}
};

// Runs the sheet over the kernel's family-variable table; 1 after OK, 0 after Cancel.
int EditProgrammingParameters(QWidget* parent, int count, KernelTables* tables, const TVarName* names);
