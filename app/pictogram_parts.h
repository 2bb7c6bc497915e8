// The shapes the drawn toolbar pictures are made of, in a 32 x 32 grid. Most fills sit on even
// coordinates and 2-unit outlines on odd ones, so they stay sharp at 16, 32 and 64 pixels.
#pragma once
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

class QPainter;

namespace qv::pictogram {

inline const QColor kChipBody{0x3b, 0x45, 0x52};
inline const QColor kChipRim{0x5c, 0x68, 0x77};
inline const QColor kPin{0x8c, 0x96, 0xa2};
inline const QColor kInk{0x2b, 0x32, 0x3b};
inline const QColor kPaper{0xff, 0xff, 0xff};
inline const QColor kTextLine{0x8a, 0x99, 0xac};
inline const QColor kBlue{0x23, 0x6a, 0xd3};
inline const QColor kDarkBlue{0x16, 0x46, 0x91};
inline const QColor kGreen{0x2d, 0x9c, 0x48};
inline const QColor kRed{0xd9, 0x3f, 0x3f};
inline const QColor kAmber{0xf2, 0xaa, 0x1c};
inline const QColor kDarkAmber{0xa0, 0x66, 0x00};
inline const QColor kGrey{0x6a, 0x75, 0x82};

QPen Stroke(const QColor& colour, qreal width);

// Straight lines through the points; Outline also closes the shape.
QPainterPath Polyline(std::initializer_list<QPointF> points);
QPainterPath Outline(std::initializer_list<QPointF> points);

// Clears the picture under a filled shape and a margin round it, so what comes next stands
// apart from what it covers.
void ClearUnder(QPainter& p, const QPainterPath& shape, qreal margin);
// The same for a stroked line of the given width.
void ClearUnderLine(QPainter& p, const QPainterPath& line, qreal width, qreal margin);

// An IC package seen from above: the body, and pins of the given length on its left and right.
void Chip(QPainter& p, const QRectF& body, int pinsPerSide, qreal pinLength);
// The outline of a chip with its pins.
QPainterPath ChipShape(const QRectF& body, qreal pinLength);

// A sheet with its top right corner folded; the rectangle is the outline's centre line.
QPainterPath PageShape(const QRectF& r, qreal fold);
void Page(QPainter& p, const QRectF& r, qreal fold);

// A straight arrow as one filled shape: a shaft of the given width and a head.
QPainterPath Arrow(QPointF from, QPointF to, qreal width, qreal headLength, qreal headWidth);

// Rows of short dashes like hex bytes, inside the rectangle.
void HexRows(QPainter& p, const QRectF& area, int rows);

} // namespace qv::pictogram
