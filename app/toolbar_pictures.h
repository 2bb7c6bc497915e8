// The drawn pictures of the toolbar commands, in a 32 x 32 grid.
#pragma once
#include <cstdint>

class QPainter;

// Paints the command's picture; false, painting nothing, when it has none.
bool PaintToolbarPicture(QPainter& p, uint16_t commandId);
