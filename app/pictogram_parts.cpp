#include "app/pictogram_parts.h"

#include <QPainter>

#include <cmath>

namespace qv::pictogram {

QPen Stroke(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

namespace {

// Clears what a stroke of `width` and, with `fill`, the inside of the path would cover.
void Clear(QPainter& p, const QPainterPath& path, qreal width, bool fill)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Stroke(Qt::black, width));
    p.setBrush(fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    p.drawPath(path);
    p.restore();
}

} // namespace

// A stroke is centred on its path, so half of the doubled width reaches the margin outside and the
// other half falls on the filled inside.
void ClearUnder(QPainter& p, const QPainterPath& shape, qreal margin) { Clear(p, shape, 2 * margin, true); }

void ClearUnderLine(QPainter& p, const QPainterPath& line, qreal width, qreal margin)
{
    Clear(p, line, width + 2 * margin, false);
}

QPainterPath Polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& at : points) {
        if (first)
            path.moveTo(at);
        else
            path.lineTo(at);
        first = false;
    }
    return path;
}

QPainterPath Outline(std::initializer_list<QPointF> points)
{
    QPainterPath path = Polyline(points);
    path.closeSubpath();
    return path;
}

void Chip(QPainter& p, const QRectF& body, int pinsPerSide, qreal pinLength)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kPin);
    // Pins 2 high with 2 between them, centred on the side.
    const qreal first = body.top() + (body.height() - 4 * pinsPerSide + 2) / 2;
    for (int i = 0; i < pinsPerSide; ++i)
        p.drawRect(QRectF(body.left() - pinLength, first + 4 * i, body.width() + 2 * pinLength, 2));
    p.setBrush(kChipBody);
    p.drawRoundedRect(body, 1.5, 1.5);
    // A lighter rim keeps the body apart from a dark background.
    p.setPen(QPen(kChipRim, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), 0.5, 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kPin);
    if (body.width() >= 14)
        p.drawEllipse(QPointF(body.left() + 4.5, body.top() + 4.5), 1.5, 1.5);
    p.restore();
}

QPainterPath ChipShape(const QRectF& body, qreal pinLength)
{
    QPainterPath shape;
    shape.addRect(body.adjusted(-pinLength, 0, pinLength, 0));
    return shape;
}

QPainterPath PageShape(const QRectF& r, qreal fold)
{
    QPainterPath shape;
    shape.moveTo(r.topLeft());
    shape.lineTo(r.right() - fold, r.top());
    shape.lineTo(r.right(), r.top() + fold);
    shape.lineTo(r.bottomRight());
    shape.lineTo(r.bottomLeft());
    shape.closeSubpath();
    return shape;
}

void Page(QPainter& p, const QRectF& r, qreal fold)
{
    p.save();
    p.setPen(Stroke(kInk, 2));
    p.setBrush(kPaper);
    p.drawPath(PageShape(r, fold));
    QPainterPath flap;
    flap.moveTo(r.right() - fold, r.top());
    flap.lineTo(r.right() - fold, r.top() + fold);
    flap.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xd6, 0xdc, 0xe3));
    p.drawPath(flap);
    p.restore();
}

QPainterPath Arrow(QPointF from, QPointF to, qreal width, qreal headLength, qreal headWidth)
{
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPointF base = to - u * headLength;
    QPainterPath shape;
    shape.moveTo(from + n * (width / 2));
    shape.lineTo(base + n * (width / 2));
    shape.lineTo(base + n * (headWidth / 2));
    shape.lineTo(to);
    shape.lineTo(base - n * (headWidth / 2));
    shape.lineTo(base - n * (width / 2));
    shape.lineTo(from - n * (width / 2));
    shape.closeSubpath();
    return shape;
}

void HexRows(QPainter& p, const QRectF& area, int rows)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kTextLine);
    for (int row = 0; row < rows; ++row) {
        const qreal y = area.top() + 4 * row;
        // Pairs of digits: dashes 4 wide, 2 apart, the last row shorter.
        const int dashes = row == rows - 1 ? 1 : 3;
        for (int i = 0; i < dashes; ++i) {
            const qreal x = area.left() + 6 * i;
            if (x + 4 <= area.right())
                p.drawRect(QRectF(x, y, 4, 2));
        }
    }
    p.restore();
}

} // namespace qv::pictogram
