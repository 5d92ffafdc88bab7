// Fonts: glyph sheets from font bits, the edged and shadowed copies, shared
// layers, the font table and the built-in fonts.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

// Font bits with the given glyphs set, each as 8 rows of 8 pixels.
std::vector<int32_t> bits_with(const std::vector<std::pair<int, std::vector<const char*>>>& glyphs,
                               int type = 1) {
  // A glyph takes four entries and each entry holds two pixel columns: the even column in the low
  // byte, the odd one in bits 8 to 15, with bit n standing for row n. Column 7, row 7 of 'A' (65)
  // is therefore bit 15 of bits[65 * 4 + 3].
  std::vector<int32_t> bits(font_bits_length, 0);
  // Missing rows and rows shorter than 8 characters leave their pixels clear, so {"#"} is a
  // complete glyph with one pixel.
  for (const auto& [ch, rows] : glyphs)
    for (int row = 0; row < int(rows.size()); row++)
      for (int col = 0; col < 8 && rows[row][col]; col++)
        if (rows[row][col] == '#') bits[ch * 4 + col / 2] |= (1 << row) << (col % 2 ? 8 : 0);
  // The type is written last and replaces columns 0 and 1 of character 0, so a shape passed for
  // character 0 would lose those columns.
  bits[0] = type;
  return bits;
}

// The pixels of glyph ch of a font layer, row by row.
std::vector<int> glyph_pixels(const FontLayer* layer, int ch) {
  // A glyph's pixels lie in one unbroken run from its offset, so w * h consecutive bytes are the
  // whole cell, whatever the shape of the sheet.
  const FontChar& fc = layer->chdata[ch];
  std::vector<int> px;
  for (int i = 0; i < fc.w * fc.h; i++) px.push_back(layer->spr->image[fc.offset + i]);
  return px;
}

// Rows are fc.w apart, not the sheet's width apart. Nothing checks the range: x and y must lie
// inside the glyph's cell, or a neighbouring glyph is read.
int glyph_pixel(const FontLayer* layer, int ch, int x, int y) {
  const FontChar& fc = layer->chdata[ch];
  return layer->spr->image[fc.offset + y * fc.w + x];
}

// Compares the number of live frame records before and after each test, so a test has to unload
// the fonts it created itself.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { start_frames_ = live_frame_record_count(); }
  void TearDown() override {
    // FontTableSlots leaves its fonts in the table, so the module is reset before the records are
    // counted.
    reset_font_module();
    EXPECT_EQ(live_frame_record_count(), start_frames_) << "a glyph sheet was leaked";
  }
  int64_t start_frames_ = 0;
};

TEST_F(FontTest, PlainFontFromBits) {
  auto bits = bits_with({{'A', {"#.......", ".#......", "........", "........", "........",
                                "........", "........", "#......#"}}});
  Font* font = font_load_from_bits(bits);
  ASSERT_NE(font, nullptr);
  // A plain font fills only layer 1; layer 0 is where the edged and shadowed fonts keep their
  // outline or shadow.
  EXPECT_EQ(font->layers[0], nullptr);
  ASSERT_NE(font->layers[1], nullptr);
  const FontLayer* layer = font->layers[1];
  // The sheet is a single column of 256 glyphs of 8 x 8 pixels: 256 * 8 = 2048 rows, with glyph n
  // starting at 64 * n.
  EXPECT_EQ(layer->spr->w, 8);
  EXPECT_EQ(layer->spr->h, 2048);
  EXPECT_EQ(layer->chdata['A'].offset, 64 * 'A');
  EXPECT_EQ(layer->chdata['A'].w, 8);
  EXPECT_EQ(layer->chdata['A'].h, 8);
  // The pixels cover both bytes of an entry, the first and last columns and the highest row bit.
  // (0, 7) is set in the glyph while (7, 0) is not, so swapped axes would fail.
  EXPECT_EQ(glyph_pixel(layer, 'A', 0, 0), 1);
  EXPECT_EQ(glyph_pixel(layer, 'A', 1, 1), 1);
  EXPECT_EQ(glyph_pixel(layer, 'A', 0, 7), 1);
  EXPECT_EQ(glyph_pixel(layer, 'A', 7, 7), 1);
  EXPECT_EQ(glyph_pixel(layer, 'A', 1, 0), 0);
  EXPECT_EQ(font->w['A'], 8);
  EXPECT_EQ(font->h, 8);
  EXPECT_EQ(font->line_h, 10);
  EXPECT_EQ(font->offset, (XYPair{0, 0}));
  EXPECT_EQ(font->cols, 1);
  EXPECT_EQ(font->outline_col, 0);
  // Character 0 carries the font type in its first column: it is not a
  // glyph anyone draws, but its bits are loaded like the others.
  EXPECT_EQ(glyph_pixel(layer, 0, 0, 0), 1);
  font_unload(&font);
  EXPECT_EQ(font, nullptr);
}

TEST_F(FontTest, EdgedFontOutlinesEachPixel) {
  auto bits = bits_with({{'.', {"#......."}}});
  Font* base = font_load_from_bits(bits);
  Font* edged = font_create_edged(base);
  ASSERT_NE(edged, nullptr);
  // The glyph layer is shared, not copied. Each font holds one reference to it, hence the count of
  // 2, and both fonts must be unloaded.
  EXPECT_EQ(edged->layers[1], base->layers[1]);
  EXPECT_EQ(base->layers[1]->refcount, 2);
  // The outline needs one more pixel on every side, so the height grows from 8 to 10 while the
  // line height stays at the plain font's 10.
  EXPECT_EQ(edged->h, 10);
  EXPECT_EQ(edged->line_h, 10);
  EXPECT_EQ(edged->offset, (XYPair{1, 1}));
  EXPECT_EQ(edged->outline_col, 2);
  EXPECT_EQ(edged->cols, 2);

  const FontLayer* edge = edged->layers[0];
  // Unlike the plain sheet, this one is a single row of pixels with the 100-pixel cells end to
  // end, so '.' (46) starts at 4600.
  EXPECT_EQ(edge->spr->h, 1);
  EXPECT_EQ(edge->spr->w, 256 * 100);
  EXPECT_EQ(edge->chdata['.'].offset, 100 * '.');
  EXPECT_EQ(edge->chdata['.'].offx, -1);
  EXPECT_EQ(edge->chdata['.'].offy, -1);
  EXPECT_EQ(edge->chdata['.'].w, 10);
  // The one pixel at (0, 0) sits at (1, 1) of the edged cell; its four
  // orthogonal neighbours are the outline.
  std::vector<int> expect(100, 0);
  // These are indices 1, 10, 12 and 21 of the cell. Index 11, under the glyph pixel itself, stays
  // 0 because no set pixel is next to it.
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}}) expect[y * 10 + x] = 2;
  EXPECT_EQ(glyph_pixels(edge, '.'), expect);
  // A blank glyph gives a blank 10 x 10 cell.
  EXPECT_EQ(glyph_pixels(edge, 'x'), std::vector<int>(100, 0));
  font_unload(&edged);
  font_unload(&base);
}

TEST_F(FontTest, EdgedOutlineOfAShape) {
  auto bits = bits_with({{'L', {"#.......", "##......"}}});
  Font* base = font_load_from_bits(bits);
  Font* edged = font_create_edged(base);
  const FontLayer* edge = edged->layers[0];
  // Glyph pixels land at (1,1), (1,2) and (2,2) of the edged cell; the back
  // layer holds all their orthogonal neighbours, the glyph positions
  // included where a neighbour falls on one.
  const char* expect[] = {
      ".#........",
      "###.......",
      "####......",
      ".##.......",
  };
  // Row 2 shows how neighbours merge: the pixel at (1,2) adds x = 0 and 2, the one at (2,2) adds x
  // = 1 and 3, so x = 0 to 3 are all set.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 10; x++)
      EXPECT_EQ(glyph_pixel(edge, 'L', x, y), expect[y][x] == '#' ? 2 : 0) << x << "," << y;
  font_unload(&edged);
  font_unload(&base);
}

TEST_F(FontTest, ShadowedFontDropsAndRecolours) {
  auto bits = bits_with({{'o', {"##......", "#......."}}});
  Font* base = font_load_from_bits(bits);
  // The shadow's distance, 1 right and 2 down, is kept in the back layer's offx and offy. The
  // pixels do not move within the sheet, so glyph offsets match the base font's.
  Font* shadow = font_create_shadowed(base, 1, 2);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->layers[1], base->layers[1]);
  EXPECT_EQ(shadow->outline_col, 2);
  EXPECT_EQ(shadow->cols, 2);
  EXPECT_EQ(shadow->h, base->h);
  EXPECT_EQ(shadow->line_h, base->line_h);
  EXPECT_EQ(shadow->offset, (XYPair{0, 0}));
  const FontLayer* back = shadow->layers[0];
  // Recolouring 1 to 2 in a shared sheet would change the base font's glyphs as well, so the back
  // layer needs a copy.
  EXPECT_NE(back->spr, base->layers[1]->spr) << "the shadow has its own sheet";
  EXPECT_EQ(back->chdata['o'].offx, 1);
  EXPECT_EQ(back->chdata['o'].offy, 2);
  EXPECT_EQ(back->chdata['o'].offset, base->layers[1]->chdata['o'].offset);
  EXPECT_EQ(glyph_pixel(back, 'o', 0, 0), 2);
  EXPECT_EQ(glyph_pixel(back, 'o', 1, 0), 2);
  EXPECT_EQ(glyph_pixel(back, 'o', 0, 1), 2);
  EXPECT_EQ(glyph_pixel(back, 'o', 1, 1), 0);
  // The glyph layer itself keeps colour 1.
  EXPECT_EQ(glyph_pixel(base->layers[1], 'o', 0, 0), 1);
  font_unload(&shadow);
  font_unload(&base);
}

TEST_F(FontTest, SharedLayerOutlivesThePlainFont) {
  auto bits = bits_with({{'A', {"#"}}});
  Font* base = font_load_from_bits(bits);
  Font* edged = font_create_edged(base);
  // Unloading sets base to null, so the layer pointer is kept here first. It stays valid as long
  // as the edged font holds its reference.
  FontLayer* shared = base->layers[1];
  int64_t frames = live_frame_record_count();
  font_unload(&base);
  EXPECT_EQ(shared->refcount, 1);
  EXPECT_EQ(live_frame_record_count(), frames) << "the glyph sheet must stay";
  EXPECT_EQ(glyph_pixel(edged->layers[1], 'A', 0, 0), 1);
  font_unload(&edged);
  // The last unload frees two records: the glyph sheet, now without holders, and the edged font's
  // own outline sheet.
  EXPECT_EQ(live_frame_record_count(), frames - 2);
}

TEST_F(FontTest, MisuseIsReported) {
  LogCapture log;
  EXPECT_EQ(font_create_edged(nullptr), nullptr);
  EXPECT_TRUE(log.contains("FONT_CREATE_EDGED: NULL font"));
  EXPECT_EQ(font_create_shadowed(nullptr, 1, 2), nullptr);
  EXPECT_TRUE(log.contains("FONT_CREATE_SHADOWED: NULL font"));
  Font blank;
  EXPECT_EQ(font_create_edged(&blank), nullptr);
  EXPECT_TRUE(log.contains("FONT_CREATE_EDGED: blank font"));
  EXPECT_EQ(font_create_shadowed(&blank, 1, 1), nullptr);
  EXPECT_TRUE(log.contains("FONT_CREATE_SHADOWED: blank font"));
  // With a layer 1 in place the blank-font check is passed, and the next check, for a sprite with
  // pixels, is reached.
  FontLayer no_pixels;
  no_pixels.refcount = 1;
  blank.layers[1] = &no_pixels;
  EXPECT_EQ(font_create_edged(&blank), nullptr);
  EXPECT_TRUE(log.contains("FONT_CREATE_EDGED:  NULL Frame.image"));
  // A refused call must not keep a reference to the layer it would have shared.
  EXPECT_EQ(no_pixels.refcount, 1);

  font_unload(nullptr);
  EXPECT_TRUE(log.contains("FONT_UNLOAD: NULL font"));
  Font* none = nullptr;
  // The message for the null address is already in the log, so the count is compared; contains()
  // could not show that nothing was added.
  int before = log.count("FONT_UNLOAD");
  font_unload(&none);
  EXPECT_EQ(log.count("FONT_UNLOAD"), before) << "an empty variable is left alone";
}

TEST_F(FontTest, FontTypes) {
  LogCapture log;
  std::vector<int32_t> bits(font_bits_length, 0);
  EXPECT_EQ(get_font_type(bits), 0);
  bits[0] = 1;
  EXPECT_EQ(get_font_type(bits), 1);
  EXPECT_FALSE(log.contains("Unknown font type"));
  // Types 0 and 1 are accepted silently. Another value is reported and treated as type 0.
  bits[0] = 2;
  EXPECT_EQ(get_font_type(bits), 0);
  EXPECT_TRUE(log.contains("Unknown font type ID 2"));
}

TEST_F(FontTest, UnprintableCharactersDependOnTheFontType) {
  // The function reads the global font bits, so they are put back at the end. Only EXPECTs lie
  // between, so a failed check does not skip that.
  std::vector<int32_t> saved = game_font_bits;
  const std::string text = std::string("a\xE9") + '\xA0' + "\x7F\x01z\xFF";
  game_font_bits.assign(font_bits_length, 0);
  // Type 0 keeps just 'a' and 'z'. Type 1 also keeps 0xE9 and 0xFF, but still drops 0xA0, 0x7F and
  // 0x01.
  EXPECT_EQ(remove_unprintable_chars(text), "az");
  game_font_bits[0] = 1;
  EXPECT_EQ(remove_unprintable_chars(text), "a\xE9z\xFF");
  game_font_bits = saved;
}

TEST_F(FontTest, FontTableSlots) {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  setfont(bits);
  set_fallback_font(bits);
  ASSERT_GE(fonts.size(), 5u);
  for (int slot = 0; slot < 5; slot++) EXPECT_NE(fonts[slot], nullptr) << slot;
  // setfont fills slots 0 to 2 with the plain, edged and shadowed game font; set_fallback_font
  // fills slot 3 and its edged form in slot 4.
  EXPECT_EQ(fonts[1]->offset, (XYPair{1, 1}));
  EXPECT_EQ(fonts[2]->layers[0]->chdata['A'].offx, 1);
  EXPECT_EQ(fonts[2]->layers[0]->chdata['A'].offy, 2);
  EXPECT_EQ(fonts[4]->offset, (XYPair{1, 1}));
  EXPECT_EQ(fonts[1]->layers[1], fonts[0]->layers[1]);
  // The fonts in slots 0, 1 and 2 each hold one reference to the same glyph layer.
  EXPECT_EQ(fonts[0]->layers[1]->refcount, 3);

  // Replacing the game font leaves the built-in slots alone.
  Font* builtin = fonts[3];
  setfont(bits);
  EXPECT_EQ(fonts[3], builtin);

  LogCapture log;
  EXPECT_EQ(font_line_height(2), 10);
  EXPECT_FALSE(log.contains("invalid font num"));
  // The fallback height is also 10, so only the log message tells this case from the valid one
  // above.
  EXPECT_EQ(font_line_height(9), 10);
  EXPECT_TRUE(log.contains("invalid font num 9"));
  EXPECT_EQ(font_or_default(7), fonts[0]);
  EXPECT_EQ(font_or_default(-1), fonts[0]);
}

// ---- The built-in fonts ----------------------------------------------------------------------

TEST(BuiltinFont, KeepsTheGivenCapitalA) {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  ASSERT_EQ(bits.size(), size_t(font_bits_length));
  const int a = 'A' * 4;
  // The low byte is column 0 (0x78, rows 3 to 6), the high byte column 1 (0x7C, rows 2 to 6).
  // Columns 4 to 6 mirror columns 2 to 0, and bit 4, set in columns 0 to 6, is the crossbar.
  EXPECT_EQ(bits[a + 0], 0x7C78);
  EXPECT_EQ(bits[a + 1], 0x1316);
  EXPECT_EQ(bits[a + 2], 0x7C16);
  EXPECT_EQ(bits[a + 3], 0x0078);
  EXPECT_EQ(get_font_type(bits), 1);
}

TEST(BuiltinFont, CoversLatin1) {
  std::vector<int32_t> bits;
  get_default_game_font(bits);
  auto glyph = [&](int ch) {
    return std::vector<int32_t>(bits.begin() + ch * 4, bits.begin() + ch * 4 + 4);
  };
  auto blank = [&](int ch) { return glyph(ch) == std::vector<int32_t>(4, 0); };
  // A set keeps equal shapes once, so its size falls short of the number of characters as soon as
  // two glyphs look alike.
  std::set<std::vector<int32_t>> shapes;
  for (int ch = 33; ch <= 126; ch++) {
    EXPECT_FALSE(blank(ch)) << "character " << ch;
    shapes.insert(glyph(ch));
  }
  EXPECT_EQ(shapes.size(), 94u) << "every printable ASCII glyph is its own";
  EXPECT_TRUE(blank(' '));
  EXPECT_TRUE(blank(160)) << "no-break space";
  for (int ch = 161; ch <= 255; ch++) {
    EXPECT_FALSE(blank(ch)) << "character " << ch;
    shapes.insert(glyph(ch));
  }
  EXPECT_EQ(shapes.size(), 94u + 95u) << "and so is every Latin-1 glyph";
  // Accented letters keep their base letter below the accent.
  for (int ch : {0xE0, 0xE1, 0xE2, 0xE4})   // a with marks: rows 2..6 as a
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(bits[ch * 4 + k] & 0x7C7C, bits['a' * 4 + k] & 0x7C7C) << ch;
}

TEST(BuiltinFont, BrowserFontDiffersOnlyInSymbols) {
  std::vector<int32_t> game, browser;
  get_default_game_font(game);
  get_builtin_font(browser);
  const std::set<int> symbols = {11, 12, 28, 29, 130, 133, 134, 157, 160};
  for (int ch = 0; ch < 256; ch++) {
    bool same = std::equal(game.begin() + ch * 4, game.begin() + ch * 4 + 4,
                           browser.begin() + ch * 4);
    // This checks both directions: an unlisted character must match in both fonts, and a listed
    // one must differ.
    EXPECT_EQ(same, !symbols.count(ch)) << "character " << ch;
  }
  // A shorter array is grown to the full font.
  std::vector<int32_t> small(10, 7);
  get_builtin_font(small);
  // The ten old values of 7 must be overwritten too, not just the missing entries added.
  EXPECT_EQ(small, browser);
}

}  // namespace
