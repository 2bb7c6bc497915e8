// The property sheets built at run time: a modal dialog of tabbed pages whose controls
// are placed from the positions of their page template, with OK and Cancel centred and no
// Apply or Help. A page builds its controls on its first exchange (when it is first
// shown); leaving a page and OK save its fields, and a refused field keeps its page open.
#pragma once
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <vector>

class QTabWidget;

// A control's place in a page template, in dialog units.
struct TemplateRect {
    int x, y, width, height;
};
// The font of every page template: "System" 10.
QFont SheetPageFont();
// Dialog units to pixels with the font's base units (average character width / 4
// across, height / 8 down).
QRect MapDialogRect(const QFont& font, TemplateRect rect);

class CSheetPage : public QWidget {
    Q_OBJECT
public:
    explicit CSheetPage(QWidget* parent = nullptr) : QWidget(parent) {}
    // Loading fills the fields (building them on the first call); saving reads them back
    // and returns false at the first refused field.
    virtual bool DoDataExchange(bool save) = 0;
    bool Built() const { return built_; }
    // The field the last refused exchange stopped at, or null.
    QWidget* FailedField() const { return failedField_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Creates the controls once and sizes the page to hold them.
    bool TakeFirstExchange();
    // At least the template's size, and large enough for every created control.
    void FitContents(QSize templateSize, int margin);

    QWidget* failedField_ = nullptr;

private:
    bool built_ = false;
};

class COptionsDialog : public QDialog {
    Q_OBJECT
public:
    COptionsDialog(const QString& caption, QWidget* parent);
    void AddPage(CSheetPage* page, const QString& tabText);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CSheetPage* Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    QTabWidget* Tabs() const { return tabs_; }
    // OK: the shown page's fields are saved; the sheet closes only when they pass.
    void accept() override;

private:
    void OnPageChanged(int index);
    QTabWidget* tabs_;
    std::vector<CSheetPage*> pages_;
    int shownIndex_ = 0;
};
