// CMemEditSrh: the "Buffer Search" dialog (145) of the buffer editor. The pattern is
// edited in two panes of 56 x 1 cells, as text (1204) and in hexadecimal (1205), both
// over the editor's BufferSearch; the radio group "Backward" (1154) / "Forward" (1155)
// is taken on OK.
#pragma once
#include "buffer/mem_edit_search.h"
#include "ui/edit_rect.h"

#include <QDialog>

class QRadioButton;

class CMemEditSrhPane : public CEditRect {
    Q_OBJECT
public:
    CMemEditSrhPane(int id, BufferSearch& search, bool hex, QWidget* parent = nullptr);
    TSearchPatternPane rules;

protected:
    bool OnKeyDown(EditKey key, bool, int) override { return rules.Key(key); }
    bool OnChar(uint32_t code) override { return rules.Char(code); }
    void OnLButtonDown(int column, int) override { rules.Click(column); }
    void OnPaint(QPainter& painter) override;
};

class CMemEditSrh : public QDialog {
    Q_OBJECT
public:
    CMemEditSrh(BufferSearch& search, QWidget* parent = nullptr);
    void accept() override; // takes the direction

    BufferSearch& search;
    CMemEditSrhPane* textPane;
    CMemEditSrhPane* hexPane;

private:
    QRadioButton* backward_;
    QRadioButton* forward_;
};
