/*
 * Draws a label's text itself on a plainly filled background, with whatever the public colour
 * members hold when it is painted.
 */
#include "ui/color_static.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPalette>

CColorStatic::CColorStatic(QWidget* parent)
    : QLabel(parent), textColour(Qt::black), backColour(palette().color(QPalette::Button)), backBrush(backColour)
{
}

void CColorStatic::SetBackColour(const QColor& colour)
{
    backColour = colour;
    backBrush = QBrush(colour);
    update();
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill reads backBrush, not backColour, so a change to backColour alone leaves the old
    // background.
    painter.fillRect(rect(), backBrush);
    painter.setPen(textColour);
    painter.setFont(font());
    int flags = static_cast<int>(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags, text());
}
