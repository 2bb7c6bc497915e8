#include "ui/mem_edit_panes.h"

#include <QPainter>

#include <functional>

using namespace qv::editcolors;

namespace {

const CellStyle kPlain{kBlack, kGrey, false};
const CellStyle kCursorRow{kYellow, kBlack, false};

// Collects the cells of one row into runs of one style, each drawn as one text.
class RowRuns {
public:
    using Draw = std::function<void(int column, const QString& text, const CellStyle& style)>;
    explicit RowRuns(Draw draw) : draw_(std::move(draw)) {}
    // Draws the last run of a row, so the object must live inside the row loop, while the row its
    // callback captured is still current.
    ~RowRuns() { Flush(); }
    void Add(int column, const QString& text, const CellStyle& style)
    {
        // A run goes on only if the style matches and the column follows its last character:
        // three-character hex cells at columns 0 and 3 join.
        if (!text_.isEmpty() && (style != style_ || column != column_ + text_.size()))
            Flush();
        if (text_.isEmpty()) {
            column_ = column;
            style_ = style;
        }
        text_ += text;
    }
    void Flush()
    {
        if (!text_.isEmpty())
            draw_(column_, text_, style_);
        text_.clear();
    }

private:
    Draw draw_;
    QString text_;
    int column_ = 0;
    CellStyle style_;
};

// The colours of page byte i in the hex and text panes.
CellStyle ByteStyle(const CMemEditData& data, int i, bool focused)
{
    if (i >= data.valid)
        return kPlain;
    CellStyle s = kPlain;
    // A highlight anywhere on show turns the cursor row off. With cursor 37 that row is 2, bytes
    // 32 to 47.
    if (data.Highlighted(i))
        s = {kBlack, kGreen, false};
    else if (!data.highlight && focused && i / 16 == data.cursor / 16)
        s = kCursorRow;
    // Comes last and leaves the background alone: a changed byte is bold white on green in a
    // highlight, on black in the cursor row.
    if (data.Changed(i)) {
        s.text = kWhite;
        s.bold = true;
    }
    return s;
}

QString AddressText(uint64_t address, int radix) { return QString::fromStdString(EditorAddressText(address, radix)); }

} // namespace

CellStyle CMemEditRect::RowStyle(int row) const { return hasFocus() && row == data.cursor / 16 ? kCursorRow : kPlain; }

CMemEditAddress::CMemEditAddress(CMemEditData& d, QWidget* parent) : CMemEditRect(1200, 16, 16, d, parent), rules(d) {}

void CMemEditAddress::OnPaint(QPainter& painter)
{
    for (int row = 0; row < 16; ++row) {
        const uint64_t address = data.PageAddress() + 16 * static_cast<uint64_t>(row);
        // Rows at or past the size are drawn as blanks: with size 1000h and the page at F80h, row
        // 7 shows FF0h and row 8 is empty.
        const QString text = address < data.size ? AddressText(address, data.radix) : QString(16, QLatin1Char(' '));
        DrawCells(painter, 0, row, text, RowStyle(row));
    }
    SetCaretCell(rules.Caret().column, rules.Caret().row);
}

CMemEditHexData::CMemEditHexData(CMemEditData& d, QWidget* parent) : CMemEditRect(1201, 47, 16, d, parent), rules(d) {}

void CMemEditHexData::OnPaint(QPainter& painter)
{
    const bool focused = hasFocus();
    for (int row = 0; row < 16; ++row) {
        RowRuns runs([&](int column, const QString& text, const CellStyle& style) {
            DrawCells(painter, column, row, text, style);
        });
        for (int col = 0; col < 16; ++col) {
            const int i = row * 16 + col;
            // A cell past the valid bytes is blank but keeps its width, so the columns after it
            // stay in place.
            QString cell = i < data.valid ? HexByteText(data.page[i]) : QStringLiteral("  ");
            if (col < 15)
                cell += QLatin1Char(col == 7 && i < data.valid ? '-' : ' ');
            runs.Add(col * 3, cell, ByteStyle(data, i, focused));
        }
    }
    SetCaretCell(rules.Caret().column, rules.Caret().row);
}

CMemEditText::CMemEditText(CMemEditData& d, QWidget* parent) : CMemEditRect(1202, 16, 16, d, parent), rules(d) {}

void CMemEditText::OnPaint(QPainter& painter)
{
    const bool focused = hasFocus();
    for (int row = 0; row < 16; ++row) {
        RowRuns runs([&](int column, const QString& text, const CellStyle& style) {
            DrawCells(painter, column, row, text, style);
        });
        for (int col = 0; col < 16; ++col) {
            const int i = row * 16 + col;
            const QChar glyph = i < data.valid ? ByteGlyph(data.page[i]) : QLatin1Char(' ');
            runs.Add(col, QString(glyph), ByteStyle(data, i, focused));
        }
    }
    SetCaretCell(rules.Caret().column, rules.Caret().row);
}

CMemEditCurAddr::CMemEditCurAddr(CMemEditData& d, QWidget* parent) : CMemEditRect(1203, 16, 1, d, parent)
{
    // Clicks and Tab thus leave the focus in the pane being edited.
    setFocusPolicy(Qt::NoFocus);
}

void CMemEditCurAddr::OnPaint(QPainter& painter)
{
    DrawCells(painter, 0, 0, AddressText(data.CursorAddress(), data.radix), {kYellow, kGrey, true});
}
