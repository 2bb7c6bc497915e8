// CEditRect: a self-drawn pane of character cells in a fixed-pitch 10 pt font (normal
// and bold) with its own blinking caret. The cell is the size of "W" in the bold font;
// the fonts and the cell size are measured once for every pane. The panes of the buffer
// editor and of its search dialog derive from it.
#pragma once
#include "buffer/mem_edit_rules.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace qv::editcolors {
inline const QColor kBlack(0, 0, 0);
inline const QColor kGrey(192, 192, 192);
inline const QColor kYellow(255, 255, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kGreen(0, 255, 0);
} // namespace qv::editcolors

struct CellStyle {
    QColor text;
    QColor background;
    bool bold = false;
    bool operator==(const CellStyle&) const = default;
};

class CEditRect : public QWidget {
    Q_OBJECT
public:
    // A grid of columns x rows cells; 0 takes as many as fit (at InitGrid). The control
    // id becomes the object name.
    CEditRect(int id, int columns, int rows, QWidget* parent = nullptr);

    // Cells and margins: the grid is centred in the pane.
    void InitGrid();
    void SetCaretCell(int column, int row);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    int caretColumn = 0;
    int caretRow = 0;
    int columns;
    int rows;
    int leftMargin = 0;
    int topMargin = 0;
    int cellWidth = 0;
    int cellHeight = 0;

signals:
    // The pane changed what it shows (the editor's refresh).
    void changed();

protected:
    // Input in cell terms; true when the pane took it (the pane then reports changed).
    virtual bool OnKeyDown(EditKey key, bool ctrl, int repeat);
    virtual bool OnChar(uint32_t code);
    virtual void OnLButtonDown(int column, int row);
    // Draws the cells; the caret is placed afterwards at the cell SetCaretCell stored.
    virtual void OnPaint(QPainter& painter) = 0;

    // Fills the cells from (column, row) on with `text`, one character a cell.
    void DrawCells(QPainter& painter, int column, int row, const QString& text, const CellStyle& style) const;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect CaretRect() const;
    QTimer blink_;
    bool caretShown_ = false;
    bool painting_ = false;
    int fixedColumns_;
    int fixedRows_;
};

// The character a byte shows as: blank for 0 and for codes without a glyph.
QChar ByteGlyph(uint8_t byte);
// Two upper-case hexadecimal digits.
QString HexByteText(uint8_t byte);
