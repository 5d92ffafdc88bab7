// The fixture of the text tests: the built-in font in every slot, a
// palette-number limit for "KP" tags, and pages that are released after
// each test; with helpers that draw text and compare glyph cells.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "support/gfx_state_hooks.h"

namespace text_test {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<int32_t> bits;
    get_default_game_font(bits);
    setfont(bits);
    set_fallback_font(bits);
    reset_text_module();
    saved_gen38_ = gen.at(38);
    gen[38] = 2;
    uilook[14] = 20;
  }
  void TearDown() override {
    for (Frame*& page : frames_) frame_unload(&page);
    for (Font*& font : extra_fonts_) font_unload(&font);
    reset_font_module();
    palette16_empty_cache();
    gen[38] = saved_gen38_;
  }

  Frame* page(int w, int h, int colour = 0) {
    Frame* f = frame_new(w, h, 1, true);
    frame_clear(f, colour);
    frames_.push_back(f);
    setclip(0, 0, 999999, 999999, f);
    return f;
  }
  // Slot n of the font table holds a copy of font 0 with another line height.
  Font* add_font(int slot, int line_h) {
    std::vector<int32_t> bits;
    get_default_game_font(bits);
    Font* font = font_load_from_bits(bits);
    font->line_h = line_h;
    if (fonts.size() <= size_t(slot)) fonts.resize(size_t(slot) + 1, nullptr);
    fonts[slot] = font;
    return font;
  }
  Font* own_font(Font* font) {
    extra_fonts_.push_back(font);
    return font;
  }

  std::vector<Frame*> frames_;
  std::vector<Font*> extra_fonts_;
  int32_t saved_gen38_ = 0;
};

inline int pixel(Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }

inline bool glyph_bit(int ch, int gx, int gy) {
  const FontLayer* layer = fonts[0]->layers[1];
  return layer->spr->image[layer->chdata[ch].offset + gy * 8 + gx] != 0;
}

// The 8x8 cell at (x0, y0) shows glyph ch in colour, the rest being back.
inline void expect_glyph(Frame* f, int ch, int x0, int y0, int colour, int back) {
  for (int gy = 0; gy < 8; gy++)
    for (int gx = 0; gx < 8; gx++)
      ASSERT_EQ(pixel(f, x0 + gx, y0 + gy), glyph_bit(ch, gx, gy) ? colour : back)
          << "glyph '" << char(ch) << "' pixel " << gx << "," << gy;
}

inline void draw(Frame* dest, const std::string& text, int fg = 7, int bg = 0, bool opaque = false,
          int fontnum = 0, int x = 0, int y = 0, int wide = 999999, bool withtags = true,
          int endchar = 999999) {
  TextRenderState st;
  st.font = fonts[fontnum];
  st.fgcolor = fg;
  st.bgcolor = bg;
  st.not_transparent = opaque ? -1 : 0;
  render_text(dest, st, text, endchar, x, y, wide, withtags, true);
  palette16_unload(&st.localpal);
}

// The lines a text is laid out into, as slices of the text (a consumed space
// or newline stays at the end of its line), joined by "|".
inline std::string wrap(const std::string& text, int wide, bool newlines = true) {
  std::string result;
  int start = 0;
  for (int lines = 1; start < int(text.size()) && lines < 100; lines++) {
    TextSize size;
    text_layout_measure(size, text, 999999, lines, wide, fonts[0], true, newlines);
    if (!result.empty()) result += "|";
    result += text.substr(size_t(start), size_t(size.endchar - start));
    start = size.endchar;
  }
  return result;
}

}  // namespace text_test
