// Bitmap fonts and the font table.
//
// A font is built from 1,024 words of packed 8x8 glyph bits (the game's font
// lump, or one of the engine's built-in fonts). Each word holds two glyph
// columns, the low byte column 2k and the high byte column 2k + 1 of its
// character (4 words per character, characters 0..255); bit y of a column is
// the pixel in row y, bit 0 the top row. Word 0 doubles as the font type
// (character 0 is never drawn): 0 = 7-bit ASCII, 1 = Latin-1.
//
// A Font is drawn as up to two layers: layer 0 is the decoration (outline or
// drop shadow, null for a plain font) drawn first, layer 1 the glyphs. Layers
// are shared between a font and the decorated copies made from it and are
// reference counted; fonts themselves are owned by whoever holds the pointer
// (normally the font table).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/xypair.h"

struct Frame;
struct Palette16;

// One glyph's place in its layer's sheet.
struct FontChar {
  int32_t offset = 0;   // index of the glyph's first pixel in the sheet's pixels
  int8_t offx = 0;      // glyph image position relative to the pen
  int8_t offy = 0;      // ... and to the line top
  uint8_t w = 0;        // glyph image size; its rows are w bytes, stored contiguously
  uint8_t h = 0;
};

struct FontLayer {
  Frame* spr = nullptr;     // 8-bit glyph sheet: 0 transparent, else a font colour number
  int32_t refcount = 0;     // fonts using this layer
  FontChar chdata[256];
};

struct Font {
  FontLayer* layers[2] = {nullptr, nullptr};
  int32_t w[256] = {};      // advance of each character
  int32_t h = 0;            // glyph cell height including decoration
  int32_t line_h = 0;       // distance between lines
  XYPair offset;            // glyph origin relative to the pen: (1, 1) for edged fonts
  int32_t cols = 0;         // font colours used by the sheets
  Palette16* pal = nullptr; // own palette of a multi-colour font, or null
  int32_t outline_col = 0;  // font colour of the back layer; 0 = none
};

// ---- The font table ---------------------------------------------------------------

// Slots by font number: 0 the game font, 1 its edged copy, 2 its shadowed copy,
// 3 the built-in font, 4 its edged copy. Empty slots hold null.
// Never destroyed: the fonts live until the process ends, whichever way it
// ends (the early options end it without the orderly exit), and a table
// torn down by static destruction would leave them unreachable.
extern std::vector<Font*>& fonts;
constexpr int font_table_slots = 5;

// Replaces slots 0..2 with the font made from bits and its edged and shadowed
// (drop 1, 2) copies.
void setfont(std::span<const int32_t> bits);
// The same for slots 3 (plain) and 4 (edged).
void set_fallback_font(std::span<const int32_t> bits);
// line_h of fonts[fontnum]; a bad number or empty slot is reported as a bug
// ("invalid font num ") and gives font 0's.
int font_line_height(int fontnum);
// fonts[fontnum] when that slot is loaded, else fonts[0] (possibly null).
// For the callers that fall back to font 0 silently.
Font* font_or_default(int fontnum);
// Unloads every slot (the table keeps its length, all null).
void unload_all_fonts();

// ---- Making and freeing fonts ------------------------------------------------------

// A plain font: one 8 x 2048 sheet (glyph c at rows 8c..8c+7), every advance
// 8, h 8, line_h 10. bits must hold 1,024 words (missing words read as 0).
Font* font_load_from_bits(std::span<const int32_t> bits);
// An outlined copy sharing basefont's glyph layer: cells 2 pixels larger,
// offset (1, 1), outline in font colour outline_col (or cols + 1).
Font* font_create_edged(Font* basefont);
// A copy whose back layer is the glyph layer moved by (xdrop, ydrop) and
// recoloured to outline_col (or cols + 1).
Font* font_create_shadowed(Font* basefont, int xdrop, int ydrop);
// Releases the font in *font (its layers when no other font uses them, its
// palette) and nulls *font. A null pointer is a bug; a null font is ignored.
void font_unload(Font** font);

// ---- Font bits ---------------------------------------------------------------------

constexpr int font_bits_length = 1024;
// The font type stored in word 0: 0 ASCII, 1 Latin-1; other values are
// reported ("Unknown font type ID ") and read as 0.
int get_font_type(std::span<const int32_t> bits);
// Keeps the characters the game font can draw: 32..126, and 161..255 with a
// Latin-1 game font (game_font_bits).
std::string remove_unprintable_chars(const std::string& text);

// The engine's built-in fonts, in the packed layout (type 1, Latin-1). The
// default game font is what a game without a font gets; the browser's font
// differs from it only in a few symbol glyphs.
// Both fill bits (resized to 1,024 words when shorter).
void get_default_game_font(std::vector<int32_t>& bits);
void get_builtin_font(std::vector<int32_t>& bits);   // the browser's font
