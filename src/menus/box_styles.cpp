// Box styles applied to boxes on video pages.
#include "menus/box_styles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/box_border.h"

namespace {

// Every caller of an invalid style draws each frame; the report must not
// come back sixty times a second.
void report_bad_style(int32_t style) {
  report_once(errShowError, "edgeboxstyle: invalid boxstyle " + std::to_string(style));
}

}  // namespace

// Callers index boxlook as soon as this returns true, so it has to run before such a lookup.
// Negative styles are refused along with those past the end, and the table's own size sets the
// limit.
bool check_box_style(int32_t style) {
  if (style >= 0 && style < static_cast<int32_t>(boxlook.size())) return true;
  report_bad_style(style);
  return false;
}

void edgebox_colors(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fill,
                    int32_t edge, int32_t page, int32_t fill_mode, int32_t border_style) {
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  const int32_t border = box_style_border_set(border_style);
  // Width and height are resolved before the corner, because a relative x or y is worked out from
  // both the page dimension and the finished box size.
  const int32_t w = resolve_rel_coord(width, dest->w, 0);
  const int32_t h = resolve_rel_coord(height, dest->h, 0);
  const int32_t px = resolve_rel_coord(x, dest->w, w);
  const int32_t py = resolve_rel_coord(y, dest->h, h);
  switch (fill_mode) {
    case 0: rectangle(dest, px, py, w, h, fill); break;
    case 1: fuzzyrect(dest, px, py, w, h, fill, 50, false, 1, 0); break;
    // The blend takes a palette entry, not an index, so fill is looked up here; the clamp keeps
    // the lookup inside 0..255, so that 300, for example, reads entry 255.
    case 3: trans_rectangle(dest, px, py, w, h, master_palette[std::clamp(fill, 0, 255)], 0.5);
      break;
    default: break;
  }
  // The border goes on after the fill so that it lies on top, and it is reached for each
  // fill_mode, including the ones that fill nothing.
  draw_box_border(dest, XYPair{px, py}, XYPair{w, h}, edge, border, fill_mode);
}

void edgeboxstyle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style, int32_t page,
                  bool translucent, bool no_border) {
  if (!check_box_style(style)) return;
  const BoxStyle& look = boxlook[style];
  edgebox_colors(x, y, width, height, look.bgcol, look.edgecol, page, translucent ? 1 : 0,
                 no_border ? -1 : style);
}

void edgeboxstyle(const RectType& rect, int32_t style, int32_t page, bool translucent,
                  bool no_border) {
  edgeboxstyle(rect.x, rect.y, rect.wide, rect.high, style, page, translucent, no_border);
}

namespace {

void centred(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style, int32_t page,
             bool translucent, bool no_border) {
  if (!check_box_style(style)) return;
  Frame* dest = vpage_frame(page);
  if (!dest) return;
  // The size has to be resolved here, ahead of edgebox_colors, because half of it is taken off the
  // centre. Halves round down: a width of 101 around cx 160 puts the corner at 110.
  const int32_t w = resolve_rel_coord(width, dest->w, 0);
  const int32_t h = resolve_rel_coord(height, dest->h, 0);
  const BoxStyle& look = boxlook[style];
  // The corner stays relative to the page: edgebox_colors resolves it.
  edgebox_colors(cx - w / 2, cy - h / 2, w, h, look.bgcol, look.edgecol, page,
                 translucent ? 1 : 0, no_border ? -1 : style);
}

}  // namespace

void centered_box(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style_plus_one,
                  int32_t page) {
  // A style_plus_one of 0 becomes style -1, which check_box_style reports, so no box is drawn.
  centred(cx, cy, width, height, style_plus_one - 1, page, false, false);
}

void centered_box_translucent(int32_t cx, int32_t cy, int32_t width, int32_t height,
                              int32_t style_plus_one, int32_t page) {
  centred(cx, cy, width, height, style_plus_one - 1, page, true, false);
}

void center_edgeboxstyle(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style,
                         int32_t page, bool translucent, bool no_border) {
  centred(cx, cy, width, height, style, page, translucent, no_border);
}
