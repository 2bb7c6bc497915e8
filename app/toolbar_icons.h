// The 32 x 32 toolbar images, drawn at run time.
#pragma once
#include <QIcon>

#include <cstdint>

QIcon ToolbarIcon(uint16_t commandId);
