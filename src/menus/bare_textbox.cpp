// A plain box of wrapped text on a page, drawn without slices: error screens
// and notifications use it, so it must work with nothing of a game loaded.
//
// The box is the box style's fill and its one-pixel edge. Its border sprites
// need the sprite sets, which do not exist yet; a box style with a border
// set therefore gets the edge line, which is what the box drawing does when
// a border fails to load.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "gfx/vpages.h"

namespace {

constexpr int kUiText = 13;          // UI colour "Text"
constexpr int kTextBoxStyle = 2;
constexpr int kMeasureFont = 1;

// The one-pixel outline of a rectangle already resolved to pixels.
void outline(Frame* page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  if (w <= 0 || h <= 0) return;
  rectangle(page, x, y, w, 1, colour);
  if (h > 1) rectangle(page, x, y + h - 1, w, 1, colour);
  rectangle(page, x, y, 1, h, colour);
  if (w > 1) rectangle(page, x + w - 1, y, 1, h, colour);
}

// A solid box in box style `style` with its edge; all four coordinates may
// be relative codes.
void style_box(int32_t x, int32_t y, int32_t width, int32_t height, int style, Frame* page) {
  const BoxStyle& look = boxlook[style];
  const int32_t w = resolve_rel_coord(width, page->w, 0);
  const int32_t h = resolve_rel_coord(height, page->h, 0);
  const int32_t px = resolve_rel_coord(x, page->w, w);
  const int32_t py = resolve_rel_coord(y, page->h, h);
  rectangle(page, px, py, w, h, look.bgcol);
  outline(page, px, py, w, h, look.edgecol);
}

}  // namespace

int bare_textbox(const std::string& text, int colour, int page, int y, int wrap_width,
                 bool fit_to_text, [[maybe_unused]] bool no_border, int font) {
  Frame* dest = vpage_frame(page);
  if (!dest) return y;
  if (colour == -1) colour = uilook[kUiText];
  if (wrap_width == -1) wrap_width = std::min(dest->w - 20, 450);

  const XYPair size = textsize(text, wrap_width, kMeasureFont, true, page);
  const int32_t top = std::max(resolve_rel_coord(y, dest->h, size.h), 6);
  int32_t box_w;
  int32_t text_x;
  if (fit_to_text) {
    box_w = size.w;
    text_x = rel_centre;
  } else {
    box_w = resolve_rel_coord(wrap_width, dest->w, 0);
    text_x = rel_centre_start - box_w / 2;
  }
  // no_border only drops the border sprites, which cannot be drawn yet:
  // with or without it the box is its fill and edge line.
  style_box(rel_centre, top - 5, box_w + 10, size.h + 10, kTextBoxStyle, dest);

  TextRenderState state;
  state.font = font_or_default(font);
  state.fgcolor = colour;
  state.bgcolor = 0;
  render_text(dest, state, text, 999999, text_x, top, wrap_width, true, true);
  palette16_unload(&state.localpal);
  return top + size.h + 10;
}
