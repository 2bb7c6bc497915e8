/*
 * Paints a toolbar command's picture with QPainter calls on a 32-unit grid. PaintToolbarPicture
 * finds the command in kPictures, puts down the shared chip if the entry asks for it, and then
 * runs the entry's drawing function on top. Painting order is stacking order: a shape that lies
 * over earlier ones first goes to ClearUnder or ClearUnderLine and is painted afterwards. The
 * drawing functions leave pen and brush changed; PaintToolbarPicture saves and restores the
 * painter around them.
 */
#include "app/toolbar_pictures.h"

#include "app/commands.h"
#include "app/pictogram_parts.h"

#include <QPainter>

#include <cmath>
#include <numbers>

using namespace qv::pictogram;

namespace {

// The chip the device commands share; their emblem sits at the bottom right.
const QRectF kDeviceChip(6, 4, 16, 18);

void FloppyDisk(QPainter& p)
{
    const QPainterPath body = Outline({{5, 5}, {23, 5}, {27, 9}, {27, 27}, {5, 27}});
    p.setPen(Stroke(kDarkBlue, 2));
    p.setBrush(kBlue);
    p.drawPath(body);
    // With the body's pen still set, each rectangle below would gain a dark blue border wider than
    // the 1.5-unit text lines themselves.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd6, 0xdc, 0xe3));
    p.drawRect(QRectF(10, 6, 12, 8));
    p.setBrush(kDarkBlue);
    p.drawRect(QRectF(17, 8, 3, 4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 18, 16, 8));
    p.setBrush(kTextLine);
    p.drawRect(QRectF(10, 20, 12, 1.5));
    p.drawRect(QRectF(10, 23, 8, 1.5));
}

void OpenFolder(QPainter& p)
{
    // The back goes first so that the front flap covers its lower part. Both start from the same
    // bottom left corner (5, 25), and the flap's top edge is shifted right to look tilted. The pen
    // set here also outlines the flap.
    const QPainterPath back = Outline({{5, 7}, {12, 7}, {14, 9}, {27, 9}, {27, 25}, {5, 25}});
    p.setPen(Stroke(kDarkAmber, 2));
    p.setBrush(QColor(0xd9, 0x92, 0x0f));
    p.drawPath(back);
    const QPainterPath front = Outline({{10, 13}, {30, 13}, {26, 25}, {5, 25}});
    p.setBrush(kAmber);
    p.drawPath(front);
}

// A square plate for a small drawing at the bottom right; returns its inside.
QRectF EmblemPlate(QPainter& p)
{
    const QRectF plate(15, 15, 14, 14);
    QPainterPath shape;
    shape.addRoundedRect(plate, 1.5, 1.5);
    ClearUnder(p, shape, 2);
    p.setPen(Stroke(kInk, 2));
    p.setBrush(kPaper);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    // Inset by 1, half the 2-wide border, so the result is 16 to 28 both ways. The pen is off on
    // return, and ListWithSelection relies on that for its bars.
    return plate.adjusted(1, 1, -1, -1);
}

void SwapArrows(QPainter& p)
{
    const QPainterPath there = Arrow({16, 19}, {30, 19}, 2.5, 5, 8);
    const QPainterPath back = Arrow({30, 27}, {16, 27}, 2.5, 5, 8);
    // Both arrows are cleared for before either is painted, so that making room for the second
    // cannot cut into the first.
    ClearUnder(p, there, 1.5);
    ClearUnder(p, back, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(there);
    p.drawPath(back);
}

void ListWithSelection(QPainter& p)
{
    const QRectF inside = EmblemPlate(p);
    p.setBrush(kBlue);
    p.drawRect(QRectF(inside.left(), 20, inside.width(), 4));
    // The rows are 2 high. The middle one, 21 to 23, lies inside the selection bar, 20 to 24, and
    // takes the paper colour to stand out with one unit of blue above and below it.
    for (int y : {17, 21, 25}) {
        p.setBrush(y == 21 ? kPaper : kTextLine);
        p.drawRect(QRectF(inside.left() + 2, y, inside.width() - 4, 2));
    }
}

void Pencil(QPainter& p)
{
    p.save();
    // The pencil is laid out along the x axis with its point at the origin. Moving before rotating
    // pins the point at (16, 29); the turn of -45 degrees then sends the far end up and right, 17
    // units away, to about (28, 17).
    p.translate(16, 29);
    p.rotate(-45);
    const qreal length = 17;
    const QPainterPath shape = Outline({{0, 0}, {5, -3}, {length, -3}, {length, 3}, {5, 3}});
    ClearUnder(p, shape, 1.5);
    p.setPen(Stroke(kDarkAmber, 1));
    p.setBrush(kAmber);
    p.drawPath(shape);
    const QPainterPath wood = Outline({{0, 0}, {5, -3}, {5, 3}});
    p.setBrush(QColor(0xf3, 0xd9, 0xa6));
    p.drawPath(wood);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    const QPainterPath lead = Outline({{0, 0}, {2, -1.2}, {2, 1.2}});
    p.drawPath(lead);
    p.setBrush(kRed);
    p.drawRect(QRectF(length - 3, -3, 3, 6));
    p.restore();
}

void Eye(QPainter& p)
{
    QPainterPath almond;
    almond.moveTo(16, 23);
    // A quadratic curve reaches only halfway to its control point: from y 23 with the control at
    // 13 the lid peaks at 18, and the lower one at 28. The iris, 19.5 to 26.5, fits between them.
    almond.quadTo(23, 13, 30, 23);
    almond.quadTo(23, 33, 16, 23);
    almond.closeSubpath();
    ClearUnder(p, almond, 2);
    p.setPen(Stroke(kInk, 2));
    p.setBrush(kPaper);
    p.drawPath(almond);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(23, 23), 3.5, 3.5);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(23, 23), 1.5, 1.5);
}

void BufferPage(QPainter& p)
{
    Page(p, QRectF(5, 3, 20, 26), 6);
    HexRows(p, QRectF(8, 10, 16, 18), 5);
}

void EditPage(QPainter& p)
{
    BufferPage(p);
    Pencil(p);
}

void ViewPage(QPainter& p)
{
    BufferPage(p);
    Eye(p);
}

void ChipStack(QPainter& p)
{
    // From back to front: each chip is 6 units further left and down and covers part of the one
    // before. Clearing inside the loop affects the chips already painted, not those still to come.
    const QPointF corners[] = {{16, 4}, {10, 10}, {4, 16}};
    for (const QPointF& c : corners) {
        const QRectF body(c, QSizeF(12, 14));
        ClearUnder(p, ChipShape(body, 3), 1.5);
        Chip(p, body, 3, 3);
    }
}

void PageWithArrow(QPainter& p)
{
    const QRectF page(17, 13, 12, 16);
    ClearUnder(p, PageShape(page, 4), 2);
    Page(p, page, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kTextLine);
    p.drawRect(QRectF(20, 22, 6, 1.5));
    p.drawRect(QRectF(20, 25, 6, 1.5));
    // The arrow runs from the chip into the page, so its room is cleared only after the page is
    // complete.
    const QPainterPath arrow = Arrow({9, 9}, {22, 20}, 3, 6, 8);
    ClearUnder(p, arrow, 1.5);
    p.setBrush(kBlue);
    p.drawPath(arrow);
}

void Magnifier(QPainter& p)
{
    const QPointF centre(21, 21);
    const qreal radius = 6;
    const QPainterPath handle = Polyline({{25.5, 25.5}, {28, 28}});
    QPainterPath lens;
    // The radius is enlarged by 1.25, half of the ring's 2.5 pen, so that the cleared shape
    // includes the whole stroke.
    lens.addEllipse(centre, radius + 1.25, radius + 1.25);
    ClearUnder(p, lens, 1.5);
    ClearUnderLine(p, handle, 4, 1.5);
    p.setPen(Stroke(kGrey, 4));
    // The handle starts about 6.4 from the lens centre, on the ring itself. Painting the lens
    // afterwards hides that end.
    p.drawPath(handle);
    p.setPen(Stroke(kGrey, 2.5));
    p.setBrush(kPaper);
    p.drawEllipse(centre, radius, radius);
}

void LightningBolt(QPainter& p)
{
    const QPainterPath bolt = Outline({{24, 12}, {16, 23}, {22, 23}, {19, 31}, {29, 19}, {23, 19}, {27, 12}});
    ClearUnder(p, bolt, 1.5);
    p.setPen(Stroke(kDarkAmber, 1.5));
    p.setBrush(kAmber);
    p.drawPath(bolt);
}

void CheckMark(QPainter& p)
{
    const QPainterPath tick = Polyline({{17, 23}, {21, 27}, {29, 17}});
    ClearUnderLine(p, tick, 4, 2);
    p.setPen(Stroke(kGreen, 4));
    // drawPath fills an open path as if it were closed, so a leftover brush would fill the angle
    // of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void Eraser(QPainter& p)
{
    p.save();
    // The origin becomes the eraser's centre, and the rotation turns it in place. The left half, x
    // from -7 to 0, ends up at the lower left and gets the red tip.
    p.translate(22, 22);
    p.rotate(-45);
    const QRectF whole(-7, -4, 14, 8);
    QPainterPath shape;
    shape.addRoundedRect(whole, 1.5, 1.5);
    ClearUnder(p, shape, 2);
    p.setPen(Stroke(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPath(shape);
    QPainterPath tip;
    tip.addRoundedRect(QRectF(-7, -4, 7, 8), 1.5, 1.5);
    p.setBrush(kRed);
    p.drawPath(tip);
    p.restore();
}

void Padlock(QPainter& p)
{
    QPainterPath shackle;
    shackle.moveTo(19, 22);
    shackle.lineTo(19, 18);
    // Qt counts angles anticlockwise, so starting at 180 and sweeping -180 goes from (19, 18) over
    // the top to (27, 18). The legs end at y 22, below the body's top edge at 21, and the body is
    // painted later to hide their ends.
    shackle.arcTo(QRectF(19, 14, 8, 8), 180, -180);
    shackle.lineTo(27, 22);
    QPainterPath body;
    body.addRoundedRect(QRectF(17, 21, 12, 9), 1, 1);
    ClearUnderLine(p, shackle, 2.5, 1.5);
    ClearUnder(p, body, 1.5);
    p.setPen(Stroke(kGrey, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(Stroke(kDarkAmber, 2));
    p.setBrush(kAmber);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(23, 24.5), 1.5, 1.5);
    p.drawRect(QRectF(22.25, 25, 1.5, 3));
}

void Sliders(QPainter& p)
{
    const qreal tracks[] = {19, 27};
    // Knob i sits on track i, at (20, 19) and (26, 27).
    const qreal knobs[] = {20, 26};
    QPainterPath lines;
    for (qreal y : tracks) {
        lines.moveTo(16, y);
        lines.lineTo(30, y);
    }
    ClearUnderLine(p, lines, 2, 3);
    for (int i = 0; i < 2; ++i) {
        QPainterPath knob;
        knob.addEllipse(QPointF(knobs[i], tracks[i]), 3, 3);
        // The knobs' room is cleared before the tracks are painted; done later, it would break the
        // tracks beside each knob.
        ClearUnder(p, knob, 1.5);
    }
    p.setPen(Stroke(kGrey, 2));
    p.drawPath(lines);
    p.setPen(Stroke(kDarkBlue, 1));
    p.setBrush(kBlue);
    for (int i = 0; i < 2; ++i)
        p.drawEllipse(QPointF(knobs[i], tracks[i]), 3, 3);
}

void Gear(QPainter& p)
{
    const QPointF centre(16, 16);
    const int teeth = 8;
    const qreal outer = 13, root = 10;
    auto at = [&](qreal radius, qreal degrees) {
        const qreal a = degrees * std::numbers::pi / 180;
        return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    };
    QPainterPath gear;
    for (int k = 0; k < teeth; ++k) {
        const qreal a = k * 360.0 / teeth;
        // Each of the 8 teeth owns 45 degrees. The tooth at 0 has its foot at -14 and 14 and its
        // tip from -8 to 8; the next foot starts at 31, which leaves a 17-degree gap along the
        // root.
        const QPointF start = at(root, a - 14);
        if (k == 0)
            gear.moveTo(start);
        else
            gear.lineTo(start);
        gear.lineTo(at(outer, a - 8));
        gear.lineTo(at(outer, a + 8));
        gear.lineTo(at(root, a + 14));
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 4.5, 4.5);
    // The centre lies inside both the outline and the circle, an even count, so it stays unfilled
    // as the axle hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Stroke(kInk, 1.5));
    p.setBrush(kGrey);
    p.drawPath(gear);
}

// Each command's drawing, on the shared chip or on its own.
const struct {
    uint16_t id;
    // When set, the chip is already painted by the time draw runs, so draw adds only the emblem.
    bool onChip;
    void (*draw)(QPainter&);
} kPictures[] = {
    {ID_FILE_SAVE, false, FloppyDisk},
    {ID_FILE_LOAD, false, OpenFolder},
    {ID_DEVICE_CHANGE, true, SwapArrows},
    {ID_DEVICE_SELECT, true, ListWithSelection},
    {ID_DEVICE_EDIT, false, EditPage},
    {ID_DEVICE_EDIT_VIEW, false, ViewPage},
    {ID_DEVICE_MASS_PRODUCTION, false, ChipStack},
    {ID_DEVICE_READ, true, PageWithArrow},
    {ID_DEVICE_BLANK_CHECK, true, Magnifier},
    {ID_DEVICE_PROGRAM, true, LightningBolt},
    {ID_DEVICE_VERIFY, true, CheckMark},
    {ID_DEVICE_ERASE, true, Eraser},
    {ID_DEVICE_PROTECT, true, Padlock},
    {ID_DEVICE_CONFIGURATION, true, Sliders},
    {ID_OPTIONS_OPERATION, false, Gear},
};

} // namespace

// The painter must already map the grid to the target: DrawnToolbarIcon scales by 3 for a 96-pixel
// image. The save comes after the match, so an unknown id leaves the painter untouched, and
// DrawnToolbarIcon turns the false into a null icon.
bool PaintToolbarPicture(QPainter& p, uint16_t commandId)
{
    for (const auto& picture : kPictures) {
        if (picture.id != commandId)
            continue;
        p.save();
        if (picture.onChip)
            Chip(p, kDeviceChip, 4, 4);
        picture.draw(p);
        p.restore();
        return true;
    }
    return false;
}
