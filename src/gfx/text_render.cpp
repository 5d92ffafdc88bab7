// Drawing laid-out text: render_text's line loop, the walk of one laid-out
// line, and the glyph colours of a text.
#include <algorithm>
#include <climits>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/blit.h"
#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/text_internal.h"
#include "gfx/text_layout_internal.h"

namespace {

using namespace textcmd;

// Draws glyph ch of a font layer at (x, y) through pal. The glyph is a
// Frame view of its cell, made on the stack: it is drawn and gone at once,
// so neither it nor the sheet needs a reference.
void draw_glyph(Frame* dest, const FontLayer& layer, unsigned char ch, int x, int y,
                Palette16* pal, bool trans) {
  const FontChar& fc = layer.chdata[ch];
  if (!layer.spr || !layer.spr->image || fc.w == 0 || fc.h == 0) return;
  Frame glyph;
  glyph.w = fc.w;
  glyph.h = fc.h;
  glyph.pitch = fc.w;
  glyph.image = layer.spr->image + fc.offset;
  glyph.refcount = FRAME_NOT_COUNTED;
  glyph.arraylen = 1;
  frame_draw_internal(&glyph, draw_palette, pal, x + fc.offx, y + fc.offy, trans, dest,
                      &def_drawoptions);
}

Palette16* copy_palette(const Palette16* pal) {
  if (!pal) return nullptr;
  Palette16* copy = palette16_new();
  if (!copy) return nullptr;
  copy->numcolors = pal->numcolors;
  std::copy(std::begin(pal->col), std::end(pal->col), copy->col);
  return copy;
}

}  // namespace

void textcmd::apply_field(TextRenderState& st, int16_t field, int32_t value) {
  switch (field) {
    case kFgColor: st.fgcolor = value; break;
    case kBgColor: st.bgcolor = value; break;
    case kNotTransparent: st.not_transparent = value; break;
    case kLeftMargin: st.leftmargin = value; break;
    case kRightMargin: st.rightmargin = value; break;
    case kX: st.x = value; break;
    case kCharnum: st.charnum = value; break;
    case kInitialFgColor: st.initial_fgcolor = value; break;
  }
}

void build_text_palette(TextRenderState& st, Palette16* pal) {
  if (!st.localpal) st.localpal = palette16_new();
  if (!st.localpal) return;
  Palette16* source = pal ? pal : (st.font ? st.font->pal : nullptr);
  if (source) {
    st.localpal->numcolors = source->numcolors;
    std::copy(std::begin(source->col), std::end(source->col), st.localpal->col);
  } else if (st.fgcolor == -1) {
    debug("render_text: Drawing a font without a palette or foreground colour!");
  }
  st.localpal->col[0] = uint8_t(st.bgcolor);
  if (st.fgcolor >= 0) st.localpal->col[1] = uint8_t(st.fgcolor);
  if (st.font && st.font->outline_col > 0 && st.font->outline_col < 256)
    st.localpal->col[st.font->outline_col] = uint8_t(uilook[14]);
}

void draw_line_fragment(Frame* dest, TextRenderState& st, int layer, const std::string& line,
                        bool visible) {
  const bool drawing = dest != nullptr;   // else only the state moves on
  const bool showing = drawing && visible;
  int clipr = INT_MAX;
  if (showing) clipr = get_clip_state(dest).clipr;
  for (size_t k = 0; k < line.size();) {
    unsigned char b = (unsigned char)line[k];
    if (is_command_byte(b)) {
      Command cmd = decode(line, k);
      k += cmd.length;
      if (cmd.kind == kSetField) {
        apply_field(st, cmd.field, cmd.value);
      } else if (cmd.kind == kPalette) {
        if (!drawing) continue;
        Palette16* pal = palette16_load(cmd.value, -2, 0, true);
        if (pal) {
          st.fgcolor = -1;
          build_text_palette(st, pal);
          palette16_unload(&pal);
        }
      } else if (cmd.kind == kFont) {
        if (cmd.value < -1 || int64_t(cmd.value) >= int64_t(fonts.size())) {
          showbug("draw_line_fragment: invalid font!");
          continue;
        }
        Font* font = cmd.value == -1 ? st.initial_font : fonts[cmd.value];
        if (!font) {
          showbug("draw_line_fragment: NULL font!");
          continue;
        }
        st.font = font;
        if (drawing) {
          if (st.fgcolor == -1) st.fgcolor = st.initial_fgcolor;
          build_text_palette(st);
        }
      } else if (cmd.kind == kColorsChanged) {
        if (drawing) build_text_palette(st);
      }
      continue;
    }
    k++;
    if (!st.font) continue;
    if (showing) {
      if (layer == 1 && gfx_printchar) gfx_printchar(b, st.x, st.y, st.fgcolor);
      const FontLayer* fl = st.font->layers[layer];
      if (fl && st.x <= clipr) {
        // Layer 1 with the background on is drawn opaque: colour 0 of the
        // glyph cell then shows the background colour.
        bool trans = !(layer == 1 && st.not_transparent);
        draw_glyph(dest, *fl, b, st.x, st.y - st.font->line_h, st.localpal, trans);
      }
    }
    st.x += st.font->w[b];
  }
}

void render_text(Frame* dest, TextRenderState& state, const std::string& text, int endchar,
                 int x, int y, int wide, bool withtags, bool withnewlines) {
  if (!dest) {
    debug_at_level(errShowBug, "RENDER_TEXT: NULL dest");
    return;
  }
  if (!state.font) {
    debug_at_level(errShowBug, "RENDER_TEXT: NULL font");
    return;
  }
  // 1. The wrap width and, when the position depends on it, the text's size.
  wide = resolve_rel_coord(wide, dest->w, 0);
  XYPair size{0, 0};
  int32_t off, anchor, xalign, yalign, xclamp, yclamp;
  decode_rel_pos(x, off, anchor, xalign, xclamp);
  decode_rel_pos(y, off, anchor, yalign, yclamp);
  if (xalign != 0 || yalign != 0 || xclamp != 1 || yclamp != 1) {
    TextSize measured;
    text_layout_measure(measured, text, endchar, 999999, wide, state.font, withtags,
                        withnewlines);
    size = XYPair{measured.w, measured.h};
  }
  // 2. Colours and the initial values that tags restore.
  state.charnum = 0;
  state.initial_font = state.font;
  state.initial_fgcolor = state.fgcolor;
  state.initial_bgcolor = state.bgcolor;
  state.initial_not_transparent = state.not_transparent;
  build_text_palette(state);
  // 3. Where the lines start.
  XYPair at = resolve_rel_pos(XYPair{x, y}, XYPair{dest->w, dest->h}, size);
  state.x = state.startx = at.x + state.font->offset.x;
  state.y = at.y + state.font->offset.y;
  state.leftmargin = 0;
  state.rightmargin = wide;
  // 4. A second state draws the glyphs, one line behind the back layer.
  TextRenderState front = state;
  front.localpal = copy_palette(state.localpal);
  endchar = std::min<int64_t>(endchar, int64_t(text.size()));

  // 5. Each line's back layer goes down before the glyphs of the line above
  // it, so outlines and shadows never cover glyphs.
  const ClipState clip = get_clip_state(dest);
  std::string previous;
  bool have_previous = false, previous_visible = false;
  while (true) {
    TextRenderState lay = state;
    LaidOutLine line = layout_line(text, endchar, lay, wide, withtags, withnewlines, false);
    int top = state.y;
    state.y += line.height;
    int font_h = state.font->h;
    bool visible = state.y > clip.clipt - font_h && top < clip.clipb + font_h;
    draw_line_fragment(dest, state, 0, line.line, visible);
    if (have_previous) {
      draw_line_fragment(dest, front, 1, previous, previous_visible);
      if (front.charnum >= endchar || front.y > clip.clipb + front.font->h) break;
    }
    previous = std::move(line.line);
    previous_visible = visible;
    have_previous = true;
    front.y += line.height;
  }
  palette16_unload(&front.localpal);
}
