/*
 * Paints a fixed-size socket picture and, over it, two columns of markers coloured from one bit
 * mask per column. The background is drawn once at construction and copied on each paint, while
 * the markers are worked out afresh from the masks and colours. The colour setters just change
 * fields, so their effect shows at the next paint.
 */
#include "ui/socket_picture.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMarkers = 24;

// The socket itself: a grey body with a lever at the top and two rows of contact slots.
QPixmap DrawSocket()
{
    QPixmap pixmap(33, 103);
    pixmap.fill(QColor(192, 192, 192));
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(96, 96, 96));
    p.drawRect(0, 0, 32, 102);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(2, 2, 28, 98);
    // The contact slots behind the markers.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 48, 48));
    for (int row = 0; row < kMarkers; ++row) {
        p.drawRect(3, 4 + 4 * row, 12, 4);
        p.drawRect(19, 4 + 4 * row, 12, 4);
    }
    // The centre channel between the columns.
    p.setBrush(QColor(112, 112, 112));
    p.drawRect(15, 3, 4, 97);
    return pixmap;
}

} // namespace

uint32_t SocketPinMask(int socketPins)
{
    // The clamp also keeps the shift below 32: 28 pins give 14 bits, 0x3FFF, and 60 pins give 24
    // bits, 0xFFFFFF.
    int bits = std::clamp(socketPins / 2, 0, kMarkers);
    return (1u << bits) - 1u;
}

CSocketBmp::CSocketBmp(QWidget* parent) : QWidget(parent), bitmap(DrawSocket()), bitmapSize(bitmap.size())
{
    setFixedSize(bitmapSize);
}

void CSocketBmp::SetColours(const QColor& on, const QColor& off)
{
    onColour = on;
    offColour = off;
    etched = 0;
}

void CSocketBmp::SetGreyEtched()
{
    onColour = offColour = QColor(127, 127, 127);
    etchOnColour = etchOffColour = Qt::white;
    etched = 1;
}

QColor CSocketBmp::MarkerColour(bool leftColumn, int bit, bool etchLayer) const
{
    bool set = ((leftColumn ? leftMask : rightMask) >> bit) & 1u;
    if (etchLayer)
        return set ? etchOnColour : etchOffColour;
    return set ? onColour : offColour;
}

void CSocketBmp::paintEvent(QPaintEvent*)
{
    // A widget keeps nothing between paints, so the socket is drawn every time.
    QPainter p(this);
    p.drawPixmap(QPoint(0, 0), bitmap, QRect(origin, bitmapSize));
    auto markers = [&](int dx, int dy, bool etchLayer) {
        for (int column = 0; column < 2; ++column) {
            bool left = column == 0;
            int x = (left ? 4 : 20) + dx;
            for (int row = 0; row < kMarkers; ++row) {
                // Row 0 is bit 23 at y = 5, and row 23 is bit 0 at y = 97.
                int bit = kMarkers - 1 - row;
                int y = 5 + 4 * row + dy;
                // A QRect from two corners includes both, here 10 by 3 pixels; the adjustment
                // trims it to 9 by 2.
                p.fillRect(QRect(QPoint(x, y), QPoint(x + 9, y + 2)).adjusted(0, 0, -1, -1),
                           MarkerColour(left, bit, etchLayer));
            }
        }
    };
    // Painted first, one pixel right and down, so the main markers leave only a rim of it visible.
    if (etched)
        markers(1, 1, true);
    markers(0, 0, false);
    redraw = 0;
}
