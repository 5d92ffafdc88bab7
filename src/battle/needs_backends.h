// What battles need of the display back ends, declared without their
// headers (whose RectType is the one of core/needs_menus.h).
#pragma once
#include "core/needs_menus.h"

// The visible screen in 320 x 200 coordinates: x1, y1, x2, y2 in x, y,
// wide, high.
void get_game_view_offset(RectType* rect);
