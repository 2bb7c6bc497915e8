#include "app/persistent_frame.h"

#include "app/window_placement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

// QRect's right() is left + width - 1, while ScreenRect holds the edge after the last pixel: a
// width of 800 at 0 has right() 799 and becomes 800.
ScreenRect ToScreenRect(const QRect& r) { return ScreenRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect ToQRect(const ScreenRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

} // namespace

QSettings* NewProfileSettings(QObject* parent)
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, "Veltronix Dedozuvod Corp.", "XQVR720", parent);
}

CPersistentFrame::CPersistentFrame(QWidget* parent) : QMainWindow(parent) {}

void CPersistentFrame::ActivateFrame()
{
    if (!firstActivation) {
        show();
        return;
    }
    firstActivation = 0;
    std::string section = PlacementSection();
    QSettings* settings = NewProfileSettings();
    WindowPlacement placement = ReadWindowPlacement(*settings, section);
    restoreState(settings->value("Toolbar/State").toByteArray());
    delete settings;

    std::vector<ScreenRect> areas;
    for (QScreen* s : QGuiApplication::screens())
        areas.push_back(ToScreenRect(s->availableGeometry()));
    if (QScreen* primary = QGuiApplication::primaryScreen()) // the fallback comes first
        areas.insert(areas.begin(), ToScreenRect(primary->availableGeometry()));
    setGeometry(ToQRect(ClampToScreens(placement.normal, areas)));

    bool restoreToMaximized = false;
    switch (PlacementShowCommand(placement.icon, placement.max, &restoreToMaximized)) {
    case WindowShow::MinimizedNoActivate:
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowState(restoreToMaximized ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized);
        show();
        break;
    case WindowShow::Maximized: showMaximized(); break;
    case WindowShow::Normal: show(); break;
    }
}

void CPersistentFrame::SavePlacement()
{
    WindowPlacement placement;
    QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.normal = ToScreenRect(normal);
    PlacementFlags(isMinimized(), isMaximized(), windowState().testFlag(Qt::WindowMaximized), &placement.icon,
                   &placement.max);
    QSettings* settings = NewProfileSettings();
    WriteWindowPlacement(*settings, PlacementSection(), placement);
    settings->setValue("Toolbar/State", saveState());
    settings->sync();
    delete settings;
}

void CPersistentFrame::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        SavePlacement();
}
