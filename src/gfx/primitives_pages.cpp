// The page-number forms of the primitives, and the primitives that only ever
// draw on a page.
#include <string>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/blit.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"

// Turns a page number into its Frame and hands the work to the Frame overload of the same name,
// which does the clipping and drawing. The tile and mouse markers at the end are built from these
// page forms. Where page stands among the arguments differs between functions, and most neighbours
// are int32_t too, so a swapped pair still compiles.
void putpixel(int32_t x, int32_t y, int32_t value, int32_t page) {
  putpixel(vpage_frame(page), x, y, value);
}

// A dash_cycle of 0 gives a solid line; a cycle of 4 with a length of 2 draws two points and skips
// two. Dashes are counted from the first visible point of the upper end, not from x1, y1.
void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, int32_t page,
              int32_t dash_cycle, int32_t dash_len) {
  drawline(vpage_frame(page), x1, y1, x2, y2, colour, dash_cycle, dash_len);
}

void rectangle(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t page) {
  rectangle(vpage_frame(page), x, y, w, h, colour);
}

void fuzzyrect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t page,
               int32_t percent, bool stationary, int32_t zoom, int32_t offset) {
  fuzzyrect(vpage_frame(page), x, y, w, h, colour, percent, stationary, zoom, offset);
}

void trans_rectangle(int32_t x, int32_t y, int32_t w, int32_t h, RGBcolor color,
                     double opacity, int32_t page) {
  trans_rectangle(vpage_frame(page), x, y, w, h, color, opacity);
}

// The colour comes last so that calls such as those in drawants_for_tile can leave it at its
// default.
void drawants(int32_t x, int32_t y, int32_t w, int32_t h, int32_t page, int32_t colour) {
  drawants(vpage_frame(page), x, y, w, h, colour);
}

void drawhighlightbox(int32_t page, int32_t colour, int32_t& ticks, int32_t x, int32_t y,
                      int32_t w, int32_t h) {
  drawhighlightbox(vpage_frame(page), colour, ticks, x, y, w, h);
}

void drawstyledrect(int32_t page, XYPair pos, XYPair size, int32_t style, int32_t colour,
                    int32_t percent, bool stationary, int32_t zoom) {
  drawstyledrect(vpage_frame(page), pos, size, style, colour, percent, stationary, zoom);
}

// Marks one edge of a map tile with a strip one pixel thick: 0 top, 1 right, 2 bottom, 3 left. For
// a tile at screen 100, 60, direction 1 covers x 119, y 60..79. A tile with no screen position
// draws nothing.
void drawants_for_tile(XYPair tile, int32_t direction) {
  constexpr int32_t kTile = 20;
  const int32_t wrap = gmap.size() > 5 ? gmap[5] : 0;
  XYPair s;
  if (!framewrap_map_to_screen(tile.x * kTile, tile.y * kTile, s, mapsizetiles.x * kTile,
                               mapsizetiles.y * kTile, wrap, 0))
    return;
  switch (direction) {
    case 0: drawants(s.x, s.y, kTile, 1, dpage); break;
    case 1: drawants(s.x + kTile - 1, s.y, 1, kTile, dpage); break;
    case 2: drawants(s.x, s.y + kTile - 1, kTile, 1, dpage); break;
    case 3: drawants(s.x, s.y, 1, kTile, dpage); break;
    default:
      debugline("drawants_for_tile: " + std::to_string(tile.x) + " " + std::to_string(tile.y) +
                " invalid direction " + std::to_string(direction));
  }
}

void drawmousecrosshair(int32_t page) {
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  const int32_t mx = mouse->x, my = mouse->y;
  // Frame pacing toggles the colour every frame, in step with the tick count.
  const int32_t colour = uilook[get_tickcount() % 2 == 0 ? 3 : 4];
  rectangle(mx - 4, my, 9, 1, colour, page);
  rectangle(mx, my - 4, 1, 9, colour, page);
  // The button squares sit in the corners above the centre, at mx - 3..mx - 1 and mx + 1..mx + 3,
  // so they leave the arms uncovered.
  if (mouse->buttons & 1) rectangle(mx - 3, my - 3, 3, 3, colour, page);
  if (mouse->buttons & 2) rectangle(mx + 1, my - 3, 3, 3, colour, page);
}
