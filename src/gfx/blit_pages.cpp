// The page-number forms of drawing Frames, and what places map sprites and
// text on the current screen.
#include <algorithm>

#include "core/errors.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

void frame_draw_to_page(Frame* src, Palette16* pal16, int32_t x, int32_t y, bool trans,
                        int32_t page, DrawOptions* opts) {
  frame_draw(src, pal16, x, y, trans, vpage_frame(page), opts);
}

void copy_between_pages(int32_t srcpage, int32_t destpage) {
  frame_draw(vpage_frame(srcpage), nullptr, 0, 0, false, vpage_frame(destpage),
             &def_drawoptions);
}

namespace {

// One axis of a wrapping map: of the two copies of the position (one left of
// the screen's origin, one right of it), the one nearer to the screen.
int32_t wrap_axis(int32_t mapcoord, int32_t camera, int32_t mapsize, int32_t pagesize) {
  if (mapsize == 0) return mapcoord - camera;
  // The 10-pixel bias keeps a sprite straddling the left edge on this side.
  const int32_t d = (mapcoord - camera) % mapsize + 10;
  const int32_t negative = d >= 0 ? d - mapsize : d;
  const int32_t positive = d >= 0 ? d : d + mapsize;
  const int32_t chosen = -negative <= positive - pagesize ? negative : positive;
  return chosen - 10;
}

}  // namespace

bool framewrap_map_to_screen(int32_t mapx, int32_t mapy, XYPair& screenpos, int32_t mapwidth,
                             int32_t mapheight, int32_t wrap, int32_t margin) {
  const Frame* page = vpage_frame(vpage);
  const int32_t pagew = page ? page->w : 0;
  const int32_t pageh = page ? page->h : 0;
  if (wrap != 1) {
    screenpos = XYPair{mapx - camera_x, mapy - camera_y};
  } else {
    screenpos = XYPair{wrap_axis(mapx, camera_x, mapwidth, pagew),
                       wrap_axis(mapy, camera_y, mapheight, pageh)};
  }
  if (margin == -1) return true;
  const RectType area{-20 - margin, -20 - margin, pagew + 20 + 2 * margin,
                      pageh + 20 + 2 * margin};
  return rect_contains_point(area, screenpos);
}

void wrapped_text_draw(const std::string& text, int32_t x, int32_t y, int32_t colour,
                       int32_t page, int32_t wide, bool withnewlines, int32_t font) {
  Frame* dest = vpage_frame(page);
  TextRenderState state;
  state.font = font_or_default(font);
  if (colour == -1) {
    // The global colours; a non-zero second colour is drawn behind the text,
    // as printstr does.
    state.fgcolor = text_colors.fg;
    state.bgcolor = text_colors.bg;
    state.not_transparent = text_colors.bg != 0 ? -1 : 0;
  } else {
    state.fgcolor = colour;
  }
  render_text(dest, state, text, 999999, x, y, wide, false, withnewlines);
  palette16_unload(&state.localpal);
}
