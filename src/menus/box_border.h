// The border of a box: a one-pixel edge line and, for a box style with a
// border sprite set, the sixteen 16 x 16 pieces of that set straddling the
// box's edge. Rectangle slices, the box styles of the menus and text boxes
// all draw their borders here.
#pragma once
#include <cstdint>

#include "core/xypair.h"

struct Frame;

// The border sprite set of box style `style`: its stored border minus one,
// so -1 for a style without border sprites. A negative style is returned as
// it is; a style past the table logs "bad box border N" and gives 0.
int32_t box_style_border_set(int32_t style);

// The border of the box at pos with size (a negative width or height covers
// the same pixels toward the left or top) on frame: border_set -1 the
// one-pixel outline in colour edge; 0..the game's box-border limit (general
// data word 83) that sprite set, drawn over the outline unless fill_mode is
// 2 (hollow); anything else nothing at all. A set that cannot be loaded
// leaves the outline only.
void draw_box_border(Frame* frame, XYPair pos, XYPair size, int32_t edge, int32_t border_set,
                     int32_t fill_mode);

// The outline of a rectangle made of bands `thickness` pixels thick. x, y,
// width and height may be relative codes (core/needs_menus.h); a negative
// size covers the same pixels toward the left or top; a zero size draws
// nothing.
void draw_thick_rect_outline(Frame* frame, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t colour, int32_t thickness);
void draw_thick_rect_outline(int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t colour, int32_t thickness, int32_t page);
