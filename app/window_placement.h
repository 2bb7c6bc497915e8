// Where the main window opens: its placement is stored as "Rect", "icon" and "max" in the
// profile section WindowPlacementSection ("Window size" without a programmer). A stored
// rectangle is used only for a section whose name begins with 'A'; every other section
// opens at 0, 0 with 720 x 560.
#pragma once
#include "core/system_state.h"

#include <string>
#include <vector>

class QSettings;

// The profile section of the placement: the machine serial, or "Window size".
extern char WindowPlacementSection[256];

struct WindowPlacement {
    ScreenRect normal{0, 0, 720, 560}; // the restored rectangle
    int icon = 0;                      // 1 when minimised
    int max = 0;                       // 1 when maximised, or minimised from maximised
};

enum class WindowShow { Normal, Maximized, MinimizedNoActivate };

// "%04d %04d %04d %04d" of left, top, right, bottom.
std::string FormatPlacementRect(const ScreenRect& r);
// Reads four blank-separated integers, negative and wider ones included; returns 0 (and
// leaves r alone) on anything else.
int ParsePlacementRect(const std::string& text, ScreenRect& r);
// The rectangle to open with: the stored one only for an 'A' section with a readable text.
ScreenRect ChoosePlacementRect(const std::string& section, const std::string& rectText);
// How to show the window for the stored flags, and whether it restores to maximised.
WindowShow PlacementShowCommand(int icon, int max, bool* restoreToMaximized);
// The flags to store for the window's state when it is destroyed.
void PlacementFlags(bool minimized, bool maximized, bool restoresToMaximized, int* icon, int* max);
// Moves (and if need be shrinks) the rectangle onto the available area it overlaps most,
// or onto the first area when it overlaps none. No areas: unchanged.
ScreenRect ClampToScreens(const ScreenRect& r, const std::vector<ScreenRect>& availableAreas);

// The section in use: WindowPlacementSection, set to "Window size" when empty.
std::string PlacementSection();
// Reads the placement of a section (absent values give the defaults).
WindowPlacement ReadWindowPlacement(QSettings& settings, const std::string& section);
void WriteWindowPlacement(QSettings& settings, const std::string& section, const WindowPlacement& p);
