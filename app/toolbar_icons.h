// The 32 x 32 toolbar images: the desktop theme's where it has one for the command, else
// drawn at run time.
#pragma once
#include <QIcon>

#include <cstdint>

QIcon ToolbarIcon(uint16_t commandId);
