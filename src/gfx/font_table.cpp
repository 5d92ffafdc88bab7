// The font table and the font-bits services.
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"

// Holds the table of loaded fonts and answers questions about font bits and printable characters.
// Setting a font unloads its old slots first, then builds the plain font and derives the decorated
// copies from it. Lookups go through loaded_slot, which accepts out-of-range numbers and empty
// slots and rejects both.
std::vector<Font*>& fonts = *new std::vector<Font*>(font_table_slots, nullptr);

namespace {

void ensure_slots() {
  if (fonts.size() < size_t(font_table_slots)) fonts.resize(font_table_slots, nullptr);
}

bool loaded_slot(int fontnum) {
  return fontnum >= 0 && size_t(fontnum) < fonts.size() && fonts[fontnum];
}

}  // namespace

void setfont(std::span<const int32_t> bits) {
  ensure_slots();
  for (int slot = 0; slot <= 2; slot++) font_unload(&fonts[slot]);
  fonts[0] = font_load_from_bits(bits);
  // If the plain font could not be made, fonts[0] is null and the copies come back null as well.
  fonts[1] = font_create_edged(fonts[0]);
  fonts[2] = font_create_shadowed(fonts[0], 1, 2);
}

void set_fallback_font(std::span<const int32_t> bits) {
  ensure_slots();
  font_unload(&fonts[3]);
  font_unload(&fonts[4]);
  fonts[3] = font_load_from_bits(bits);
  fonts[4] = font_create_edged(fonts[3]);
}

int font_line_height(int fontnum) {
  if (!loaded_slot(fontnum)) {
    showbug("invalid font num " + std::to_string(fontnum));
    fontnum = 0;
    // Font 0 may be missing too, and then the height is 0.
    if (!loaded_slot(0)) return 0;
  }
  return fonts[fontnum]->line_h;
}

Font* font_or_default(int fontnum) {
  if (loaded_slot(fontnum)) return fonts[fontnum];
  return fonts.empty() ? nullptr : fonts[0];
}

void unload_all_fonts() {
  for (Font*& font : fonts) font_unload(&font);
}

int get_font_type(std::span<const int32_t> bits) {
  int32_t type = bits.empty() ? 0 : bits[0];
  if (type == 0 || type == 1) return type;
  debug_at_level(errShowError, "Unknown font type ID " + std::to_string(type));
  return 0;
}

std::string remove_unprintable_chars(const std::string& text) {
  bool latin1 = get_font_type(game_font_bits) == 1;
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    // Where char is signed, byte 233 would read as -23 and fail the range test without this cast.
    unsigned char code = (unsigned char)c;
    if ((code >= 32 && code <= 126) || (latin1 && code >= 161)) kept += c;
  }
  return kept;
}
