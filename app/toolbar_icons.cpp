#include "app/toolbar_icons.h"

#include "app/commands.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

struct IconLook {
    uint16_t id;
    const char* label;
    QRgb colour;
};

const IconLook kLooks[] = {
    {ID_FILE_SAVE, "SV", qRgb(40, 90, 170)},        {ID_FILE_LOAD, "LD", qRgb(40, 90, 170)},
    {ID_DEVICE_CHANGE, "DEV", qRgb(30, 120, 60)},   {ID_DEVICE_SELECT, "SEL", qRgb(30, 120, 60)},
    {ID_DEVICE_EDIT, "ED", qRgb(120, 80, 20)},      {ID_DEVICE_EDIT_VIEW, "VW", qRgb(120, 80, 20)},
    {ID_DEVICE_MASS_PRODUCTION, "MP", qRgb(150, 30, 120)},
    {ID_DEVICE_READ, "R", qRgb(170, 40, 40)},       {ID_DEVICE_BLANK_CHECK, "B", qRgb(170, 40, 40)},
    {ID_DEVICE_PROGRAM, "P", qRgb(170, 40, 40)},    {ID_DEVICE_VERIFY, "V", qRgb(170, 40, 40)},
    {ID_DEVICE_ERASE, "E", qRgb(170, 40, 40)},      {ID_DEVICE_PROTECT, "MY", qRgb(170, 40, 40)},
    {ID_DEVICE_CONFIGURATION, "CF", qRgb(90, 90, 110)}, {ID_OPTIONS_OPERATION, "OP", qRgb(90, 90, 110)},
};

// Commands with an icon of their own in the freedesktop naming scheme.
const struct {
    uint16_t id;
    const char* name;
} kThemeNames[] = {
    {ID_FILE_SAVE, "document-save"},        {ID_FILE_LOAD, "document-open"},
    {ID_DEVICE_EDIT, "accessories-text-editor"}, {ID_DEVICE_ERASE, "edit-clear"},
    {ID_OPTIONS_OPERATION, "preferences-system"},
};

QIcon DrawnIcon(uint16_t commandId);

} // namespace

QIcon ToolbarIcon(uint16_t commandId) {
    for (const auto& t : kThemeNames)
        if (t.id == commandId)
            return QIcon::fromTheme(QString::fromLatin1(t.name), DrawnIcon(commandId));
    return DrawnIcon(commandId);
}

namespace {

QIcon DrawnIcon(uint16_t commandId) {
    const char* label = "?";
    QRgb colour = qRgb(100, 100, 100);
    for (const auto& l : kLooks) {
        if (l.id == commandId) {
            label = l.label;
            colour = l.colour;
        }
    }
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(colour).darker(150), 1.5));
    p.setBrush(QColor(colour));
    p.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 5, 5);
    QFont font;
    font.setBold(true);
    font.setPixelSize(label[1] && label[2] ? 10 : 13);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QString::fromLatin1(label));
    p.end();
    return QIcon(pixmap);
}

} // namespace
