// Outlines and composite boxes: marching ants, highlight boxes and the
// styled rectangles of rectangle slices.
#include <algorithm>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/primitives_internal.h"

// Draws marching ants outlines and boxes built from the simpler rectangle calls. The ants are
// written pixel by pixel, left and right edges first, then top and bottom, with a pattern taken
// from position plus tick count, so it moves one pixel up or left per tick. Highlight and styled
// boxes only choose which rectangle primitives to call and with what arguments.
void drawants(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  if (!fr) return;
  const PixelWriter out(fr);
  if (!out.ok()) return;
  w = resolve_rel_coord(w, fr->w, 0);
  h = resolve_rel_coord(h, fr->h, 0);
  x = resolve_rel_coord(x, fr->w, w);
  y = resolve_rel_coord(y, fr->h, h);
  if (w < 0) {
    x += w + 1;
    // A negative width keeps the starting pixel as the right end: x 10 with w -4 becomes x 7 with
    // w 4, covering 7 to 10.
    w = -w;
  }
  if (h < 0) {
    y += h + 1;
    h = -h;
  }
  // k = 0 gap, 1 the colour, 2 UI colour 0. The sum is taken modulo 3 the
  // mathematical way, so the pattern continues past the left and top edges.
  const uint32_t colours[3] = {0, out.convert(colour == -1 ? uilook[13] : colour),
                               out.convert(uilook[0])};
  const int64_t t = get_tickcount();
  // In C++ -1 % 3 is -1; adding 3 before the second modulo makes it 2.
  auto pattern = [&](int64_t sum) { return int(((sum % 3) + 3) % 3); };

  // Only the rows and columns inside the Frame can show anything.
  const int64_t rows = std::max(h, 1);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(y));
  // Keeps a huge box from looping over rows that cannot show: with a Frame 200 high, y 190 and h
  // 20, the last i is 9.
  const int64_t i1 = std::min<int64_t>(rows - 1, int64_t(fr->h) - 1 - y);
  for (int64_t i = i0; i <= i1; ++i) {
    const int k = pattern(int64_t(x) + y + i + t);
    if (k == 0) continue;
    out.put(x, y + i, colours[k]);
    // The right edge reuses the left edge's colour. A zero width skips it and leaves a single
    // column.
    if (w > 0) out.put(int64_t(x) + w - 1, y + i, colours[k]);
  }
  const int64_t cols = std::max(w, 1);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(x));
  const int64_t j1 = std::min<int64_t>(cols - 1, int64_t(fr->w) - 1 - x);
  for (int64_t j = j0; j <= j1; ++j) {
    const int k = pattern(int64_t(x) + j + y + t);
    if (k == 0) continue;
    out.put(x + j, y, colours[k]);
    if (h > 0) out.put(x + j, int64_t(y) + h - 1, colours[k]);
  }
}

void drawhighlightbox(Frame* fr, int32_t colour, int32_t& ticks, int32_t x, int32_t y,
                      int32_t w, int32_t h) {
  if (colour >= 0) {
    rectangle(fr, x, y, w, h, colour);
    return;
  }
  rectangle(fr, x, y, w, h, uilook[0]);
  // Drawn after the solid box so that the pattern lies on top. The offset moves one step every 4
  // ticks; below -1 the pattern stands still.
  fuzzyrect(fr, x, y, w, h, uilook[2], 25, false, 3, colour == -1 ? ticks / 4 : 0);
}

void drawstyledrect(Frame* fr, XYPair pos, XYPair size, int32_t style, int32_t colour,
                    int32_t percent, bool stationary, int32_t zoom) {
  switch (style) {
    case 0:
      rectangle(fr, pos.x, pos.y, size.w, size.h, colour);
      break;
    case 1:
      fuzzyrect(fr, pos.x, pos.y, size.w, size.h, colour, percent, stationary, zoom, 0);
      break;
    case 3:
      // trans_rectangle takes an RGB colour, so the index is looked up first; percent 50 becomes
      // opacity 0.5.
      trans_rectangle(fr, pos.x, pos.y, size.w, size.h, draw_palette[colour & 0xFF],
                      percent / 100.0);
      break;
    default:
      break;
  }
}
