// Boxes in the game's box styles: solid or dithered fills, the edge line and
// the border sprites, centred boxes, and the walking-cycle length that menus
// use to loop a hero's walkabout.
#pragma once
#include <cstdint>

#include "core/needs_menus.h"

struct Slice;

// A box in box style `style` (0..14) on video page `page`; x, y, width and
// height may be relative codes. translucent fills with a 50% dither;
// no_border draws the plain edge line instead of the border sprites. A style
// outside the table is reported once per style number (non-fatal error
// screen "edgeboxstyle: invalid boxstyle N") and no box is drawn.
void edgeboxstyle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style, int32_t page,
                  bool translucent = false, bool no_border = false);
void edgeboxstyle(const RectType& rect, int32_t style, int32_t page, bool translucent = false,
                  bool no_border = false);

// The box with explicit colours. fill_mode: 0 solid, 1 dithered 50%, 2 no
// fill and no edge line (border sprites only), 3 blended at opacity 0.5.
// border_style is a box style whose border set is used, or a negative value
// passed through (-1 the plain edge line, other negatives nothing).
void edgebox_colors(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fill,
                    int32_t edge, int32_t page, int32_t fill_mode, int32_t border_style);

// A box centred on (cx, cy) in box style style_plus_one - 1.
void centered_box(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style_plus_one,
                  int32_t page);
void centered_box_translucent(int32_t cx, int32_t cy, int32_t width, int32_t height,
                              int32_t style_plus_one, int32_t page);
// As edgeboxstyle, centred on (cx, cy); the style counts from 0.
void center_edgeboxstyle(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style,
                         int32_t page, bool translucent = false, bool no_border = false);

// True when style is a row of the box style table; otherwise reports it once.
bool check_box_style(int32_t style);

// Ticks, minus one, of one walking cycle of the walkabout sprite (lookup
// code -100013) under container in frame group frame_group; 0 without one.
int32_t special_slice_ticks(Slice* container, int32_t frame_group);
