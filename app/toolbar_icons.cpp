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

// The style's disabled picture, faded, so that a grey picture (a theme's gear) still looks
// disabled.
QIcon WithPaleDisabledMode(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    QIcon shown;
    for (int size : kSizes) {
        const QPixmap normal = icon.pixmap(QSize(size, size));
        if (normal.isNull())
            continue;
        shown.addPixmap(normal, QIcon::Normal);
        const QImage grey = icon.pixmap(QSize(size, size), QIcon::Disabled).toImage();
        QImage pale(grey.size(), QImage::Format_ARGB32_Premultiplied);
        pale.setDevicePixelRatio(grey.devicePixelRatio());
        pale.fill(Qt::transparent);
        QPainter p(&pale);
        p.setOpacity(0.4);
        p.drawImage(0, 0, grey);
        p.end();
        shown.addPixmap(QPixmap::fromImage(pale), QIcon::Disabled);
    }
    return shown;
}

} // namespace

QIcon ToolbarIcon(uint16_t commandId)
{
    for (const auto& t : kThemeNames)
        if (t.id == commandId)
            return WithPaleDisabledMode(QIcon::fromTheme(QString::fromLatin1(t.name), DrawnToolbarIcon(commandId)));
    return WithPaleDisabledMode(DrawnToolbarIcon(commandId));
}

QIcon DrawnToolbarIcon(uint16_t commandId)
{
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
