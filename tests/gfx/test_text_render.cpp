// Text rendering: the pixels that render_text puts down for tags, fonts,
// clipping and pages, and the enginetool subcommand that draws a text.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/text.h"
#include "gfx/support_text.h"
#include "support/log_capture.h"

namespace {

using namespace text_test;

// ---- Rendering ---------------------------------------------------------------------------

TEST_F(TextTest, ColourTags) {
  Frame* f = page(80, 10);
  draw(f, "a${K15}b${K-1}c", 7);
  expect_glyph(f, 'a', 0, 0, 7, 0);
  expect_glyph(f, 'b', 8, 0, 15, 0);
  expect_glyph(f, 'c', 16, 0, 7, 0);

  // The tenth argument of draw turns tags off. All seven characters after the "a" then take 8
  // pixels each, which puts the closing brace at 48 and "b" at 56.
  Frame* literal = page(120, 10);
  draw(literal, "a${K15}b", 7, 0, false, 0, 0, 0, 999999, false);
  expect_glyph(literal, 'a', 0, 0, 7, 0);
  expect_glyph(literal, '$', 8, 0, 7, 0);
  expect_glyph(literal, '{', 16, 0, 7, 0);
  expect_glyph(literal, '}', 48, 0, 7, 0);
  expect_glyph(literal, 'b', 56, 0, 7, 0);

  // 300 isn't a valid colour, so the tag is drawn as text even with tags turned on, and the "3" is
  // its fourth character, at 3 * 8 = 24.
  Frame* invalid = page(120, 10);
  draw(invalid, "${K300}b", 7);
  expect_glyph(invalid, '$', 0, 0, 7, 0);
  expect_glyph(invalid, '3', 24, 0, 7, 0);
  expect_glyph(invalid, 'b', 56, 0, 7, 0);

  // -1 means the initial colour, not the colour before the last tag. KI replaces that initial
  // colour, so "c" comes out in 9 and not in the 7 that was passed to draw.
  Frame* initial = page(40, 10);
  draw(initial, "${KI9}a${K3}b${K-1}c", 7);
  expect_glyph(initial, 'a', 0, 0, 9, 0);
  expect_glyph(initial, 'c', 16, 0, 9, 0);   // KI made 9 the initial colour
}

TEST_F(TextTest, BackgroundTags) {
  // The page is filled with 9 so that a transparent background can be told from a drawn one. After
  // KB-1 the text is transparent again and 9 shows behind "c".
  Frame* f = page(40, 10, 9);
  draw(f, "a${KB4}b${KB-1}c", 7);
  expect_glyph(f, 'a', 0, 0, 7, 9);
  expect_glyph(f, 'b', 8, 0, 7, 4);
  expect_glyph(f, 'c', 16, 0, 7, 9);

  Frame* opaque = page(40, 10, 9);
  // In opaque mode with background 2, KB-1 has to bring back both the colour 2 and the opaque
  // drawing.
  draw(opaque, "a${KB4}b${KB-1}c", 7, 2, true);
  expect_glyph(opaque, 'a', 0, 0, 7, 2);
  expect_glyph(opaque, 'b', 8, 0, 7, 4);
  expect_glyph(opaque, 'c', 16, 0, 7, 2);   // the initial background and its setting
}

TEST_F(TextTest, PaletteTags) {
  Palette16* pal = palette16_new();
  pal->palnum = 0;
  pal->col[1] = 44;
  // Putting the palette into the cache beforehand lets the KP0 tag find it there. The cache entry
  // holds the one reference that is expected to be left after drawing.
  palette16_cache.push_back(pal);
  // With gen[38] at 0, KP0 is still accepted, while KP1 further down is out of range and drawn as
  // text.
  gen[38] = 0;
  Frame* f = page(40, 10);
  draw(f, "a${KP0}b${K-1}c", 7);
  expect_glyph(f, 'a', 0, 0, 7, 0);
  expect_glyph(f, 'b', 8, 0, 44, 0);   // glyph colour 1 through palette 0
  expect_glyph(f, 'c', 16, 0, 7, 0);
  EXPECT_EQ(pal->refcount, 1) << "the renderer gives its reference back";

  Frame* out_of_range = page(80, 10);
  draw(out_of_range, "${KP1}", 7);
  expect_glyph(out_of_range, '$', 0, 0, 7, 0);
}

TEST_F(TextTest, EdgedAndShadowedFonts) {
  for (int fontnum : {1, 2}) {
    Frame* f = page(12, 12);
    draw(f, "A", 7, 0, false, fontnum);
    // Glyph pixel (gx, gy) lands at (ox + gx, oy + gy); the decoration is
    // the outline around it, or the glyph shape moved by (1, 2).
    int ox = fontnum == 1 ? 1 : 0, oy = ox;
    // The range check is needed because the neighbour tests below ask for positions outside the 8
    // x 8 cell, which count as blank.
    auto glyph = [&](int x, int y) {
      int gx = x - ox, gy = y - oy;
      return gx >= 0 && gx < 8 && gy >= 0 && gy < 8 && glyph_bit('A', gx, gy);
    };
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 12; x++) {
        bool deco = fontnum == 1
                        ? glyph(x - 1, y) || glyph(x + 1, y) || glyph(x, y - 1) || glyph(x, y + 1)
                        : glyph(x - 1, y - 2);
        // The order matters: a pixel that belongs to both the glyph and its decoration must show
        // the text colour 7, not the decoration colour 20. Anything else is still the page's 0.
        int expect = glyph(x, y) ? 7 : deco ? 20 : 0;
        ASSERT_EQ(pixel(f, x, y), expect) << "font " << fontnum << " at " << x << "," << y;
      }
  }
}

TEST_F(TextTest, DecorationOfALineNeverCoversTheLineAbove) {
  // An edged font with lines closer than its cells: the outline of line 2
  // reaches into line 1's bottom row.
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  Font* tight = own_font(font_load_from_bits(bits));
  // The line height is lowered before the edged font is made from this one. The second line then
  // starts at y = 8, and with the edged offset of 1 its glyph begins at y = 9.
  tight->line_h = 8;
  Font* edged = own_font(font_create_edged(tight));
  Frame* f = page(12, 20);
  // The state is filled in by hand because this font isn't in the fonts table, so it has no number
  // to pass to draw.
  TextRenderState st;
  st.font = edged;
  st.fgcolor = 7;
  render_text(f, st, "_\nA", 999999, 0, 0, 999999, false, true);
  palette16_unload(&st.localpal);
  // '_' fills glyph row 7 (y = 8); A's top pixel is at (4, 9), so its
  // outline reaches (4, 8) and (3, 9).
  EXPECT_EQ(pixel(f, 4, 8), 7);
  EXPECT_EQ(pixel(f, 4, 9), 7);
  EXPECT_EQ(pixel(f, 3, 9), 20) << "the outline itself is there";
}

TEST_F(TextTest, EndcharKeepsTheLineBreaks) {
  // "abc defghij" in 40 pixels: "abc " and "defgh" and "ij".
  Frame* full = page(40, 30);
  Frame* part = page(40, 30);
  draw(full, "abc defghij", 7, 0, false, 0, 0, 0, 40);
  // The last argument stops drawing after five characters, "abc d". On its own that would fit in
  // 40 pixels on one line, so finding "d" at (0, 10) shows that the wrap was worked out from the
  // whole text.
  draw(part, "abc defghij", 7, 0, false, 0, 0, 0, 40, true, 5);
  expect_glyph(part, 'c', 16, 0, 7, 0);
  expect_glyph(part, 'd', 0, 10, 7, 0);
  // A space has no glyph pixels, so this checks that the cell is empty.
  expect_glyph(part, ' ', 8, 10, 0, 0);
  expect_glyph(part, ' ', 0, 20, 0, 0);
  expect_glyph(full, 'e', 8, 10, 7, 0);
  expect_glyph(full, 'i', 0, 20, 7, 0);
}

TEST_F(TextTest, ClippedText) {
  Frame* f = page(40, 40, 3);
  // Both corners of the clip are inclusive: columns 4 to 30 and rows 12 to 25 may change. The
  // edges cut through the second line, rows 10 to 17, and the third, rows 20 to 27.
  setclip(4, 12, 30, 25, f);
  draw(f, "aaaaa\nbbbbb\nccccc\nddddd", 7);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      if (x < 4 || x > 30 || y < 12 || y > 25) {
        ASSERT_EQ(pixel(f, x, y), 3) << x << "," << y;
      }
  // Without this count the test would also pass if nothing were drawn at all.
  int inside = 0;
  for (int y = 12; y <= 25; y++)
    for (int x = 4; x <= 30; x++) inside += pixel(f, x, y) == 7;
  EXPECT_GT(inside, 0);
}

int printed_chars = 0;
void count_printchar(int32_t, int32_t, int32_t, int32_t) { printed_chars++; }

TEST_F(TextTest, LinesBelowTheClipAreNotDrawn) {
  std::string text;
  for (int i = 0; i < 100; i++) text += "abcd\n";
  Frame* f = page(40, 200);
  setclip(0, 0, 39, 19, f);
  // The hook is put back before anything is checked, so that later tests draw with the real
  // routine.
  auto saved = gfx_printchar;
  gfx_printchar = count_printchar;
  printed_chars = 0;
  draw(f, text, 7);
  gfx_printchar = saved;
  // Lines whose top is above the clip bottom plus a glyph's height: 0, 10, 20.
  EXPECT_EQ(printed_chars, 3 * 4);
}

TEST_F(TextTest, RelativePositions) {
  Frame* f = page(80, 20);
  // rel_centre centres the text's own box on the page: (80 - 16) / 2 = 32 and (20 - 10) / 2 = 5.
  // The height used is the line's 10, not the glyph's 8.
  draw(f, "ab", 7, 0, false, 0, rel_centre, rel_centre);
  // 16 x 10 centred on 80 x 20.
  expect_glyph(f, 'a', 32, 5, 7, 0);
  expect_glyph(f, 'b', 40, 5, 7, 0);
}

TEST_F(TextTest, ThirtyTwoBitPagesGetPaletteColours) {
  set_gfxio_defaults();
  RGBcolor saved[256];
  std::copy(draw_palette, draw_palette + 256, saved);
  // The components differ from each other, so a swapped channel would be noticed.
  draw_palette[7] = RGBcolor{10, 20, 30, 255};
  draw_palette[4] = RGBcolor{40, 50, 60, 255};
  Frame* f = frame_new(16, 10, 1, true, false, true);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->surf, nullptr);
  frames_.push_back(f);
  // The large limits open the clip to the whole frame.
  setclip(0, 0, 999999, 999999, f);
  draw(f, "A${KB4}B", 7);
  const Surface* s = f->surf;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 16; x++) {
      RGBcolor c = s->colors32()[y * s->pitch + x];
      bool on = glyph_bit(x < 8 ? 'A' : 'B', x % 8, y);
      // Pixels off the glyph are untouched under "A", which is drawn without a background, and
      // have palette colour 4 under "B", whose background comes from the KB4 tag.
      RGBcolor want = on ? draw_palette[7] : x < 8 ? RGBcolor{} : draw_palette[4];
      ASSERT_EQ((std::array<int, 3>{c.b, c.g, c.r}), (std::array<int, 3>{want.b, want.g, want.r}))
          << x << "," << y;
    }
  std::copy(saved, saved + 256, draw_palette);
}

TEST_F(TextTest, RenderingProblemsAreReported) {
  LogCapture log;
  TextRenderState st;
  st.font = fonts[0];
  render_text(nullptr, st, "a", 999999, 0, 0, 999999, true, true);
  EXPECT_TRUE(log.contains("RENDER_TEXT: NULL dest"));

  Frame* f = page(20, 10);
  // A foreground of -1 asks for no single colour, and the state has no palette either, so there is
  // nothing to draw with.
  st.fgcolor = -1;
  render_text(f, st, "a", 999999, 0, 0, 999999, true, true);
  EXPECT_TRUE(log.contains("render_text: Drawing a font without a palette or foreground colour!"));

  // A font unloaded between layout and drawing.
  TextRenderState lay;
  lay.font = lay.initial_font = fonts[0];
  lay.rightmargin = 999999;
  int w = 0, h = 0;
  std::string line = layout_line_fragment("${F4}a", 999999, lay, w, h, 999999, true, true);
  // The tag was accepted while slot 4 was loaded. Unloading it now means the drawing step is the
  // first to find the font gone.
  font_unload(&fonts[4]);
  TextRenderState drawst;
  drawst.font = drawst.initial_font = fonts[0];
  drawst.fgcolor = 7;
  draw_line_fragment(f, drawst, 1, line, true);
  EXPECT_TRUE(log.contains("draw_line_fragment: NULL font!"));
  EXPECT_EQ(drawst.font, fonts[0]) << "the font stays";
  // Drawing can leave a palette reference in the state, and whoever owns the state has to release
  // it.
  palette16_unload(&st.localpal);
  palette16_unload(&drawst.localpal);
}

// ---- Printing on video pages ----------------------------------------------------------------

TEST_F(TextTest, PrintingOnPages) {
  Frame* f = page(80, 30, 9);
  int p = register_page(f);
  // With a background of 0 printstr leaves the page showing through, here 9. The background of 3
  // set further down is drawn.
  textcolor(7, 0);
  printstr("a${K4}b", 0, 0, p, true);
  expect_glyph(f, 'a', 0, 0, 7, 9);
  expect_glyph(f, 'b', 8, 0, 4, 9);
  textcolor(7, 3);
  printstr("a\nb", 0, 10, p);   // no newlines, and the background is drawn
  expect_glyph(f, 'a', 0, 10, 7, 3);
  expect_glyph(f, '\n', 8, 10, 7, 3);
  expect_glyph(f, 'b', 16, 10, 7, 3);
  printstr("c", 40, 10, p, false, 9);   // a bad font number: font 0
  expect_glyph(f, 'c', 40, 10, 7, 3);

  // edgeprint leaves its colours set in text_colors afterwards.
  edgeprint("x", 50, 0, 5, p);
  EXPECT_EQ(text_colors.fg, 5);
  EXPECT_EQ(text_colors.bg, 0);
  EXPECT_EQ(pixel(f, 51 + 0, 1 + 2), 5) << "x's top-left pixel, moved by the edged offset";
  free_page(p);
}

TEST_F(TextTest, TextOnABox) {
  Frame* f = page(60, 30, 9);
  int p = register_page(f);
  draw_text_on_box("ab\nc", 10, 5, 7, p, true);
  // The box covers the text's 16 x 20 at (10, 5): its blank pixels changed.
  EXPECT_NE(pixel(f, 10 + 15, 5 + 12), 9);
  EXPECT_EQ(pixel(f, 9, 5), 9);
  EXPECT_EQ(pixel(f, 10 + 16, 5), 9);
  EXPECT_EQ(pixel(f, 10, 5 + 20), 9);
  // The test doesn't fix the box's colour but reads it from a blank pixel to the right of "c", and
  // expects the same colour behind the letter.
  expect_glyph(f, 'c', 10, 15, 7, pixel(f, 10 + 15, 5 + 12));

  Frame* g = page(60, 30, 9);
  int q = register_page(g);
  textcolor(6, 0);
  // A colour of -1 takes the current text colour, 6. The last argument turns the box off, so the
  // page's 9 stays visible.
  draw_text_on_box("d", 0, 0, -1, q, false);
  expect_glyph(g, 'd', 0, 0, 6, 9);
  // A relative wrap width resolves against the page.
  EXPECT_EQ(textsize("aaaaaaaaaa", rel_end, 0, true, q), (XYPair{56, 20}));
  free_page(p);
  free_page(q);
}

// ---- The enginetool subcommand ----------------------------------------------------------------

TEST_F(TextTest, EnginetoolRendersTextToABmp) {
  namespace fs = std::filesystem;
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_NE(tool, nullptr);
  std::random_device rd;
  fs::path out = fs::temp_directory_path() / ("qnd_render_text_" + std::to_string(rd()) + ".bmp");
  const std::string text = "ab ${K4}cd${K-1} ${KB2}ef${KB-1}\ngh ${K300}";
  // The text is in single quotes so that the shell passes "${K4}" and the newline on unchanged
  // instead of expanding them.
  std::string command = std::string("\"") + tool + "\" render-text 64 40 '" + text + "' '" +
                        out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Frame* written = frame_import_bmp_raw(out.string());
  ASSERT_NE(written, nullptr);
  frames_.push_back(written);
  ASSERT_EQ(written->w, 64);
  ASSERT_EQ(written->h, 40);

  // The same text is drawn in this process with colour 15 and a wrap at 64, and has to match the
  // tool's picture pixel for pixel.
  Frame* expect = page(64, 40);
  draw(expect, text, 15, 0, false, 0, 0, 0, 64);
  int drawn = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 64; x++) {
      ASSERT_EQ(pixel(written, x, y), pixel(expect, x, y)) << x << "," << y;
      drawn += pixel(expect, x, y) != 0;
    }
  // Two blank pictures would also match, so a minimum number of drawn pixels is required.
  EXPECT_GT(drawn, 100);
  fs::remove(out);

  // A width of 0 must make the tool fail with a non-zero exit status. Its error output is
  // discarded to keep the test log readable.
  EXPECT_NE(std::system((std::string("\"") + tool + "\" render-text 0 5 x '" + out.string() +
                         "' 2>/dev/null").c_str()),
            0);
}

}  // namespace
