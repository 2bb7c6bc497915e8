// The toolbar images: the desktop theme's where its standard icon means the same as the
// command, else drawn here.
#pragma once
#include <QIcon>

#include <cstdint>

QIcon ToolbarIcon(uint16_t commandId);

// The drawn picture alone, as pixmaps of 16 to 96 pixels; null for a command without one.
QIcon DrawnToolbarIcon(uint16_t commandId);
