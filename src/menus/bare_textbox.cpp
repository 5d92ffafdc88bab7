// A plain box of wrapped text on a page, drawn without slices: error screens
// and notifications use it, so it must work with nothing of a game loaded
// (a border set that cannot be loaded leaves the edge line).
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
#include "menus/box_styles.h"

namespace {

constexpr int kUiText = 13;          // UI colour "Text"
constexpr int kTextBoxStyle = 2;
constexpr int kMeasureFont = 1;

}  // namespace

int bare_textbox(const std::string& text, int colour, int page, int y, int wrap_width,
                 bool fit_to_text, bool no_border, int font) {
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
  edgeboxstyle(rel_centre, top - 5, box_w + 10, size.h + 10, kTextBoxStyle, page, false,
               no_border);

  TextRenderState state;
  state.font = font_or_default(font);
  state.fgcolor = colour;
  state.bgcolor = 0;
  render_text(dest, state, text, 999999, text_x, top, wrap_width, true, true);
  palette16_unload(&state.localpal);
  return top + size.h + 10;
}

int bare_textbox_fullwidth(const std::string& text, int colour, int page, int y, bool shrink) {
  return bare_textbox(text, colour, page, y, -1, shrink, false, 1);
}
