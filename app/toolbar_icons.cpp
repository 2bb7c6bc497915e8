#include "app/toolbar_icons.h"

#include "app/commands.h"
#include "app/toolbar_pictures.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// Commands whose meaning a freedesktop standard icon has; the device commands keep their
// drawn chips whatever the theme offers.
const struct {
    uint16_t id;
    const char* name;
} kThemeNames[] = {
    {ID_FILE_SAVE, "document-save"},
    {ID_FILE_LOAD, "document-open"},
    {ID_OPTIONS_OPERATION, "preferences-system"},
};

// The toolbar's 32 and the sizes small views and high-density screens ask for.
const int kSizes[] = {16, 24, 32, 48, 64, 96};

} // namespace

QIcon ToolbarIcon(uint16_t commandId) {
    for (const auto& t : kThemeNames)
        if (t.id == commandId)
            return QIcon::fromTheme(QString::fromLatin1(t.name), DrawnToolbarIcon(commandId));
    return DrawnToolbarIcon(commandId);
}

QIcon DrawnToolbarIcon(uint16_t commandId) {
    QIcon icon;
    for (int size : kSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        const bool drawn = PaintToolbarPicture(p, commandId);
        p.end();
        if (!drawn)
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
