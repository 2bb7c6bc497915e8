#include "ui/edit_rect.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Both fonts with the cell they share, measured once, and the glyph of every Latin-1
// character in each: cells are drawn as glyph runs at the cell positions, with no text
// layout per paint.
struct CellFonts {
    QRawFont normal;
    QRawFont bold;
    quint32 normalGlyphs[256] = {};
    quint32 boldGlyphs[256] = {};
    int width = 0;
    int height = 0;
    int ascent = 0;
};

void GlyphTable(const QRawFont& font, quint32* glyphs)
{
    QString latin1(256, QLatin1Char(' '));
    for (int c = 0; c < 256; ++c)
        latin1[c] = QChar(static_cast<char16_t>(c));
    const QList<quint32> indexes = font.glyphIndexesForString(latin1);
    // Bounded by the list as well, so entries stay 0 if the font returns no indexes.
    for (int c = 0; c < 256 && c < indexes.size(); ++c)
        glyphs[c] = indexes[c];
}

const CellFonts& Fonts()
{
    // Built on the first call, which must come after the application object exists because it
    // measures fonts.
    static const CellFonts fonts = [] {
        CellFonts f;
        QFont normal(QStringLiteral("Courier New"), 10);
        normal.setStyleHint(QFont::TypeWriter);
        normal.setFixedPitch(true);
        QFont bold = normal;
        bold.setBold(true);
        const QFontMetricsF boldMetrics(bold);
        // The bold measures, rounded up to whole pixels, serve both weights, so normal and bold
        // text share the same columns.
        f.width = static_cast<int>(std::ceil(boldMetrics.horizontalAdvance(QLatin1Char('W'))));
        f.height = static_cast<int>(std::ceil(boldMetrics.height()));
        f.ascent = static_cast<int>(std::ceil(boldMetrics.ascent()));
        f.normal = QRawFont::fromFont(normal);
        f.bold = QRawFont::fromFont(bold);
        GlyphTable(f.normal, f.normalGlyphs);
        GlyphTable(f.bold, f.boldGlyphs);
        return f;
    }();
    return fonts;
}

std::optional<EditKey> MapKey(int key)
{
    switch (key) {
    case Qt::Key_Left: return EditKey::Left;
    case Qt::Key_Right: return EditKey::Right;
    case Qt::Key_Up: return EditKey::Up;
    case Qt::Key_Down: return EditKey::Down;
    case Qt::Key_Home: return EditKey::Home;
    case Qt::Key_End: return EditKey::End;
    case Qt::Key_PageUp: return EditKey::PageUp;
    case Qt::Key_PageDown: return EditKey::PageDown;
    case Qt::Key_Backspace: return EditKey::Backspace;
    case Qt::Key_Delete: return EditKey::Delete;
    default: return std::nullopt;
    }
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

QChar ByteGlyph(uint8_t byte)
{
    const QChar c(static_cast<char16_t>(byte));
    // The byte is taken as a Latin-1 code: 0x41 shows as A, the control code 0x0A as a blank.
    return byte != 0 && c.isPrint() ? c : QLatin1Char(' ');
}

QString HexByteText(uint8_t byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString text(2, QLatin1Char('0'));
    text[0] = QLatin1Char(kDigits[byte >> 4]);
    text[1] = QLatin1Char(kDigits[byte & 15]);
    return text;
}

CEditRect::CEditRect(int id, int columns_, int rows_, QWidget* parent)
    : QWidget(parent), columns(columns_), rows(rows_), fixedColumns_(columns_), fixedRows_(rows_)
{
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the pane before painting, so paintEvent must cover all of it; its grey
    // fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    blink_.setInterval(300);
    connect(&blink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        update(CaretRect());
    });
    InitGrid();
}

void CEditRect::InitGrid()
{
    const CellFonts& f = Fonts();
    cellWidth = f.width;
    cellHeight = f.height;
    leftMargin = 0;
    topMargin = 0;
    // Without a fixed count, as many whole cells as fit, but at least 1. A width of 104 with cells
    // 10 wide gives 10 columns, and the 4 pixels left over give a left margin of 2.
    columns = fixedColumns_ > 0 ? fixedColumns_ : std::max(1, width() / cellWidth);
    rows = fixedRows_ > 0 ? fixedRows_ : std::max(1, height() / cellHeight);
    leftMargin = std::max(0, (width() - columns * cellWidth) / 2);
    topMargin = std::max(0, (height() - rows * cellHeight) / 2);
}

QSize CEditRect::sizeHint() const
{
    const CellFonts& f = Fonts();
    // The 4 extra pixels become a margin of 2 on each side; a dimension without a fixed count asks
    // for one cell.
    return {std::max(fixedColumns_, 1) * f.width + 4, std::max(fixedRows_, 1) * f.height + 4};
}

void CEditRect::SetCaretCell(int column, int row)
{
    if (column == caretColumn && row == caretRow)
        return;
    // While painting, the caret is drawn at its new cell anyway.
    const bool repaint = hasFocus() && !painting_;
    // CaretRect() reads the caret fields, so the old place is marked before they change and the
    // new one after.
    if (repaint)
        update(CaretRect());
    caretColumn = column;
    caretRow = row;
    if (repaint)
        update(CaretRect());
}

QRect CEditRect::CaretRect() const
{
    // At the cell's lower edge, a third of its height.
    const int h = (cellHeight + 1) / 3;
    // A cell 16 high gives h = 17 / 3 = 5, so the caret covers the lowest 5 pixel rows of its
    // cell.
    return {leftMargin + caretColumn * cellWidth, topMargin + (caretRow + 1) * cellHeight - h, cellWidth - 1, h};
}

bool CEditRect::OnKeyDown(EditKey, bool, int) { return false; }
bool CEditRect::OnChar(uint32_t) { return false; }
void CEditRect::OnLButtonDown(int, int) {}

void CEditRect::DrawCells(QPainter& painter, int column, int row, const QString& text, const CellStyle& style) const
{
    const CellFonts& f = Fonts();
    const int x = leftMargin + column * cellWidth;
    const int y = topMargin + row * cellHeight;
    // Covers the whole text, including characters skipped below, so blanks still overwrite what
    // was in their cells.
    painter.fillRect(x, y, static_cast<int>(text.size()) * cellWidth, cellHeight, style.background);
    const quint32* table = style.bold ? f.boldGlyphs : f.normalGlyphs;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Keeps the index inside the 256-entry table. A skipped character still takes its cell,
        // because positions come from i.
        if (c == u' ' || c > 0xFF)
            continue;
        glyphs.push_back(table[c]);
        positions.push_back(QPointF(static_cast<qreal>(i * cellWidth), 0));
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(style.bold ? f.bold : f.normal);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.setPen(style.text);
    // The run's origin lies on the baseline, which is the ascent below the top of the cell.
    painter.drawGlyphRun(QPointF(x, y + f.ascent), run);
}

void CEditRect::keyPressEvent(QKeyEvent* event)
{
    if (std::optional<EditKey> key = MapKey(event->key())) {
        if (OnKeyDown(*key, event->modifiers() & Qt::ControlModifier, std::max(event->count(), 1))) {
            event->accept();
            emit changed();
            return;
        }
        // Backspace and Delete are keys only: their characters are not handled again.
        QWidget::keyPressEvent(event);
        return;
    }
    // UCS-4 makes a surrogate pair one code; empty text or several characters at once go to
    // QWidget.
    const QList<uint> codes = event->text().toUcs4();
    if (codes.size() == 1 && OnChar(codes[0])) {
        event->accept();
        emit changed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CEditRect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A pane that takes no focus ignores the click: neither the handler nor changed() runs.
    if (focusPolicy() == Qt::NoFocus)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    // The cell can be negative or beyond the last column or row, so overrides must check the range
    // themselves.
    OnLButtonDown(FloorDiv(p.x() - leftMargin, cellWidth), FloorDiv(p.y() - topMargin, cellHeight));
    emit changed();
}

void CEditRect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), qv::editcolors::kGrey);
    painting_ = true;
    OnPaint(painter);
    painting_ = false;
    if (hasFocus() && caretShown_) {
        // Inverted like a system caret.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(CaretRect(), Qt::white);
    }
}

void CEditRect::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Starts visible, so the focus shows at once and not only after the first 300 ms interval.
    caretShown_ = true;
    blink_.start();
    update();
}

void CEditRect::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    blink_.stop();
    caretShown_ = false;
    update();
}

void CEditRect::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    InitGrid();
}
