// The engine's two built-in fonts, packed from the drawings of
// font_glyph_art.h. Accented Latin-1 letters are composed here from a base
// letter and an accent mark, so that every accented form of one letter
// shares its shape.
#include <array>
#include <cstring>
#include <vector>

#include "gfx/font.h"
#include "gfx/font_glyph_art.h"

namespace {

using Rows = std::array<std::array<bool, 8>, 8>;   // [row][column]

void draw_rows(Rows& glyph, int top, const char* const* rows, int count) {
  for (int r = 0; r < count; r++) {
    const char* row = rows[r];
    for (int c = 0; c < 8 && row[c]; c++) glyph[top + r][c] = row[c] == '#';
  }
}

// Capitals pressed into rows 2..6, leaving rows 0..1 for the accent.
struct ShortCapital {
  char base;
  const char* rows[5];
};
constexpr ShortCapital kShortCapitals[] = {
    {'A', {"..###...", ".##.##..", "##...##.", "#######.", "##...##."}},
    {'E', {"#######.", "##......", "#####...", "##......", "#######."}},
    {'I', {".####...", "..##....", "..##....", "..##....", ".####..."}},
    {'N', {"##...##.", "###..##.", "##.#.##.", "##..###.", "##...##."}},
    {'O', {".#####..", "##...##.", "##...##.", "##...##.", ".#####.."}},
    {'U', {"##...##.", "##...##.", "##...##.", "##...##.", ".#####.."}},
    {'Y', {"##..##..", "##..##..", ".####...", "..##....", "..##...."}},
};

// The letters lower-case accents go on: the lower-case glyph's own rows 2..7
// (its x-height starts on row 2); 'i' loses its dot.
constexpr const char* kDotlessI[5] = {".###....", "..##....", "..##....", "..##....",
                                      ".####..."};

enum Accent { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing };
// Two rows each, over a 7-pixel capital and over a 6-pixel small letter.
constexpr const char* kCapitalAccents[][2] = {
    {"..##....", "...##..."},   // grave
    {"...##...", "..##...."},   // acute
    {"..###...", ".##.##.."},   // circumflex
    {".##..#..", "#..##..."},   // tilde
    {".##.##..", "........"},   // diaeresis
    {"..###...", "..#.#..."},   // ring; the letter's top closes it
};
constexpr const char* kSmallAccents[][2] = {
    {".##.....", "..##...."},
    {"...##...", "..##...."},
    {"..##....", ".####..."},
    {".##.#...", "#.##...."},
    {"##..##..", "........"},
    {".###....", ".#.#...."},
};

struct Composed {
  uint8_t code;
  char base;
  Accent accent;
};
constexpr Composed kComposed[] = {
    {192, 'A', kGrave}, {193, 'A', kAcute}, {194, 'A', kCircumflex}, {195, 'A', kTilde},
    {196, 'A', kDiaeresis}, {197, 'A', kRing},
    {200, 'E', kGrave}, {201, 'E', kAcute}, {202, 'E', kCircumflex}, {203, 'E', kDiaeresis},
    {204, 'I', kGrave}, {205, 'I', kAcute}, {206, 'I', kCircumflex}, {207, 'I', kDiaeresis},
    {209, 'N', kTilde},
    {210, 'O', kGrave}, {211, 'O', kAcute}, {212, 'O', kCircumflex}, {213, 'O', kTilde},
    {214, 'O', kDiaeresis},
    {217, 'U', kGrave}, {218, 'U', kAcute}, {219, 'U', kCircumflex}, {220, 'U', kDiaeresis},
    {221, 'Y', kAcute},
    {224, 'a', kGrave}, {225, 'a', kAcute}, {226, 'a', kCircumflex}, {227, 'a', kTilde},
    {228, 'a', kDiaeresis}, {229, 'a', kRing},
    {232, 'e', kGrave}, {233, 'e', kAcute}, {234, 'e', kCircumflex}, {235, 'e', kDiaeresis},
    {236, 'i', kGrave}, {237, 'i', kAcute}, {238, 'i', kCircumflex}, {239, 'i', kDiaeresis},
    {241, 'n', kTilde},
    {242, 'o', kGrave}, {243, 'o', kAcute}, {244, 'o', kCircumflex}, {245, 'o', kTilde},
    {246, 'o', kDiaeresis},
    {249, 'u', kGrave}, {250, 'u', kAcute}, {251, 'u', kCircumflex}, {252, 'u', kDiaeresis},
    {253, 'y', kAcute}, {255, 'y', kDiaeresis},
};

using Sheet = std::array<Rows, 256>;

void draw_art(Sheet& sheet, const builtin_font_art::GlyphArt* art, size_t count) {
  for (size_t i = 0; i < count; i++) {
    sheet[art[i].code] = Rows{};
    draw_rows(sheet[art[i].code], 0, art[i].rows, 8);
  }
}

void compose_letters(Sheet& sheet) {
  for (const Composed& c : kComposed) {
    Rows glyph{};
    if (c.base >= 'A' && c.base <= 'Z') {
      for (const ShortCapital& cap : kShortCapitals)
        if (cap.base == c.base) draw_rows(glyph, 2, cap.rows, 5);
      draw_rows(glyph, 0, kCapitalAccents[c.accent], 2);
    } else {
      if (c.base == 'i') {
        draw_rows(glyph, 2, kDotlessI, 5);
      } else {
        glyph = sheet[(unsigned char)c.base];
        glyph[0] = glyph[1] = {};
      }
      draw_rows(glyph, 0, kSmallAccents[c.accent], 2);
    }
    sheet[c.code] = glyph;
  }
  // The letters whose mark hangs below: C and c with a cedilla on row 7, and
  // the two symmetrical inverted marks.
  const char* cedilla[1] = {"..##...."};
  sheet[199] = sheet['C'];
  draw_rows(sheet[199], 7, cedilla, 1);
  sheet[231] = sheet['c'];
  draw_rows(sheet[231], 7, cedilla, 1);
  for (int r = 0; r < 7; r++)
    for (int col = 0; col < 7; col++) {
      sheet[161][r][col] = sheet['!'][6 - r][col];         // upside-down
      sheet[191][r][col] = sheet['?'][6 - r][6 - col];     // turned
    }
}

std::vector<int32_t> pack(const Sheet& sheet, int font_type) {
  std::vector<int32_t> bits(font_bits_length, 0);
  for (int ch = 0; ch < 256; ch++)
    for (int col = 0; col < 8; col++) {
      int32_t column = 0;
      for (int row = 0; row < 8; row++)
        if (sheet[ch][row][col]) column |= 1 << row;
      bits[ch * 4 + col / 2] |= column << (col % 2 ? 8 : 0);
    }
  // Character 0 is never drawn; its first word holds the font type.
  bits[0] = font_type;
  return bits;
}

std::vector<int32_t> make_font(bool browser) {
  Sheet sheet{};
  using namespace builtin_font_art;
  draw_art(sheet, kSharedGlyphs, std::size(kSharedGlyphs));
  compose_letters(sheet);
  if (browser)
    draw_art(sheet, kBrowserFontGlyphs, std::size(kBrowserFontGlyphs));
  else
    draw_art(sheet, kGameFontGlyphs, std::size(kGameFontGlyphs));
  return pack(sheet, 1);
}

void copy_font(std::vector<int32_t>& bits, const std::vector<int32_t>& font) {
  if (bits.size() < font.size()) bits.resize(font.size());
  std::copy(font.begin(), font.end(), bits.begin());
}

}  // namespace

void get_default_game_font(std::vector<int32_t>& bits) {
  static const std::vector<int32_t> font = make_font(false);
  copy_font(bits, font);
}

void get_builtin_font(std::vector<int32_t>& bits) {
  static const std::vector<int32_t> font = make_font(true);
  copy_font(bits, font);
}
