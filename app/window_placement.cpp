/*
 * Converts the main window's placement between its stored form and the rectangle and show state to
 * open with. ReadWindowPlacement passes the stored text through ChoosePlacementRect, which falls
 * back to a default rectangle; PlacementShowCommand and ClampToScreens turn a placement into
 * something to show. PlacementFlags derives the two flags that WriteWindowPlacement stores.
 * PlacementSection supplies the section name from a shared buffer.
 */
#include "app/window_placement.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char WindowPlacementSection[256] = {};

namespace {

int32_t Width(const ScreenRect& r) { return r.right - r.left; }
int32_t Height(const ScreenRect& r) { return r.bottom - r.top; }

int64_t OverlapArea(const ScreenRect& a, const ScreenRect& b)
{
    int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    // Both sides are tested because two negative ones would multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

QString Key(const std::string& section, const char* value) { return QString::fromStdString(section) + "/" + value; }

} // namespace

std::string FormatPlacementRect(const ScreenRect& r)
{
    char buf[64];
    // The width of 4 is a minimum: -5 becomes "-005" and 12345 keeps its five digits. Four numbers
    // of up to 11 characters and three blanks fit the buffer.
    std::snprintf(buf, sizeof buf, "%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
    return buf;
}

int ParsePlacementRect(const std::string& text, ScreenRect& r)
{
    long v[4];
    const char* p = text.c_str();
    for (long& x : v) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            return 0;
        char* end = nullptr;
        errno = 0;
        x = std::strtol(p, &end, 10);
        // Half the 32-bit range is the limit so that Width and Height cannot overflow: 1073741823
        // - (-1073741824) is exactly INT32_MAX.
        if (end == p || errno == ERANGE || x < INT32_MIN / 2 || x > INT32_MAX / 2)
            return 0;
        if (*end && *end != ' ' && *end != '\t')
            return 0;
        p = end;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    ScreenRect parsed{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
    if (Width(parsed) <= 0 || Height(parsed) <= 0)
        return 0;
    // Assigned only after every check; ChoosePlacementRect ignores the return value and counts on
    // its default surviving a failed parse.
    r = parsed;
    return 1;
}

ScreenRect ChoosePlacementRect(const std::string& section, const std::string& rectText)
{
    ScreenRect r{0, 0, 720, 560};
    if (!rectText.empty() && !section.empty() && section[0] == 'A')
        ParsePlacementRect(rectText, r);
    return r;
}

WindowShow PlacementShowCommand(int icon, int max, bool* restoreToMaximized)
{
    bool restore = false;
    WindowShow show = WindowShow::Normal;
    // Minimised wins over maximised: with both flags set the window opens minimised and max only
    // decides what it restores to.
    if (icon) {
        show = WindowShow::MinimizedNoActivate;
        restore = max != 0;
    } else if (max) {
        show = WindowShow::Maximized;
        restore = true;
    }
    if (restoreToMaximized)
        *restoreToMaximized = restore;
    return show;
}

void PlacementFlags(bool minimized, bool maximized, bool restoresToMaximized, int* icon, int* max)
{
    if (minimized) {
        *icon = 1;
        *max = restoresToMaximized ? 1 : 0;
    } else {
        *icon = 0;
        *max = maximized ? 1 : 0;
    }
}

ScreenRect ClampToScreens(const ScreenRect& r, const std::vector<ScreenRect>& availableAreas)
{
    if (availableAreas.empty())
        return r;
    const ScreenRect* best = &availableAreas.front();
    int64_t bestArea = 0;
    for (const auto& a : availableAreas) {
        int64_t o = OverlapArea(r, a);
        // The strict comparison keeps the earlier area on a tie, and the first one when nothing
        // overlaps.
        if (o > bestArea) {
            bestArea = o;
            best = &a;
        }
    }
    const ScreenRect& a = *best;
    int32_t w = std::max(1, std::min(Width(r), Width(a)));
    int32_t h = std::max(1, std::min(Height(r), Height(a)));
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    // In an area from 0 to 1920, a 720-wide window at 1500 moves to 1200.
    int32_t left = std::clamp(r.left, a.left, std::max(a.left, a.right - w));
    int32_t top = std::clamp(r.top, a.top, std::max(a.top, a.bottom - h));
    return ScreenRect{left, top, left + w, top + h};
}

std::string PlacementSection()
{
    // The default is written into the shared buffer, so later readers of it see the same name.
    if (!WindowPlacementSection[0])
        std::snprintf(WindowPlacementSection, sizeof WindowPlacementSection, "%s", "Window size");
    return WindowPlacementSection;
}

WindowPlacement ReadWindowPlacement(QSettings& settings, const std::string& section)
{
    WindowPlacement p;
    std::string text = settings.value(Key(section, "Rect"), QString()).toString().toStdString();
    p.normal = ChoosePlacementRect(section, text);
    p.icon = settings.value(Key(section, "icon"), 0).toInt();
    p.max = settings.value(Key(section, "max"), 0).toInt();
    return p;
}

void WriteWindowPlacement(QSettings& settings, const std::string& section, const WindowPlacement& p)
{
    settings.setValue(Key(section, "Rect"), QString::fromStdString(FormatPlacementRect(p.normal)));
    settings.setValue(Key(section, "icon"), p.icon);
    settings.setValue(Key(section, "max"), p.max);
}
