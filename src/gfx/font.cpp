// Making, decorating and freeing fonts.
#include "gfx/font.h"

#include <cstring>

#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/palette.h"

namespace {

// Builds bitmap fonts from packed glyph bits, derives outlined and shadowed copies from them, and
// frees them. A plain font has only a glyph layer, in layers[1]; a decorated copy takes another
// reference to that layer and puts a sheet of its own, coloured outline_col, in layers[0]. Both
// decorating functions make their sheet before the Font, so when the sheet cannot be made they
// return null with nothing half built. Because layers are counted, a base font and its copies can
// be unloaded in any order.
FontLayer* new_layer() {
  FontLayer* layer = new FontLayer;
  layer->refcount = 1;
  return layer;
}

FontLayer* share_layer(FontLayer* layer) {
  if (layer) layer->refcount++;
  return layer;
}

void release_layer(FontLayer** layer) {
  if (!*layer) return;
  // The sheet goes with the last reference; the caller's pointer is nulled either way.
  if (--(*layer)->refcount <= 0) {
    frame_unload(&(*layer)->spr);
    delete *layer;
  }
  *layer = nullptr;
}

// The font colour a decoration is drawn in: the base font's, or the first
// colour after those it uses (which the font then counts as its own).
void choose_outline_colour(Font* font) {
  // A plain font with cols 1 gets outline_col 2 and cols 2; a font that already has an outline
  // colour keeps both values.
  if (font->outline_col == 0) {
    font->outline_col = font->cols + 1;
    font->cols = font->outline_col;
  }
}

// The glyph layer of a font that can be decorated; reports what is missing.
FontLayer* decoratable_layer(Font* basefont, const char* who) {
  if (!basefont) {
    debug_at_level(errShowBug, std::string(who) + ": NULL font");
    return nullptr;
  }
  FontLayer* layer = basefont->layers[1];
  if (!layer) {
    debug_at_level(errShowBug, std::string(who) + ": blank font");
    return nullptr;
  }
  if (!layer->spr || !layer->spr->image) {
    debug_at_level(errError, std::string(who) + ":  NULL Frame.image");
    return nullptr;
  }
  return layer;
}

}  // namespace

Font* font_load_from_bits(std::span<const int32_t> bits) {
  Frame* sheet = frame_new(8, 8 * 256, 1, true);
  if (!sheet) return nullptr;   // frame_new has said why
  Font* font = new Font;
  FontLayer* layer = new_layer();
  layer->spr = sheet;
  for (int ch = 0; ch < 256; ch++) {
    // The sheet is 8 pixels wide, so the 64 pixels of a glyph are contiguous: character 65 starts
    // at 4160.
    layer->chdata[ch] = FontChar{64 * ch, 0, 0, 8, 8};
    uint8_t* glyph = sheet->image + size_t(ch) * 8 * sheet->pitch;
    for (int col = 0; col < 8; col++) {
      // Character 65, column 3 is in word 65 * 4 + 1 = 261, high byte. The mask below also drops
      // the sign bits that shifting a negative word brings in.
      size_t word_index = size_t(ch) * 4 + col / 2;
      int32_t word = word_index < bits.size() ? bits[word_index] : 0;
      int column = (col % 2 ? word >> 8 : word) & 0xFF;
      for (int row = 0; row < 8; row++)
        glyph[row * sheet->pitch + col] = (column >> row) & 1;
    }
    font->w[ch] = 8;
  }
  font->layers[1] = layer;
  font->h = 8;
  font->line_h = 10;
  font->offset = XYPair{0, 0};
  font->cols = 1;
  return font;
}

Font* font_create_edged(Font* basefont) {
  FontLayer* base = decoratable_layer(basefont, "FONT_CREATE_EDGED");
  if (!base) return nullptr;

  // Cells are packed end to end: 8x8 glyphs give 10x10 cells at offsets 0, 100, 200 and so on. The
  // position moves by -1 each way because the glyph sits one pixel inside its cell.
  int32_t total = 0;
  FontChar cells[256];
  for (int ch = 0; ch < 256; ch++) {
    const FontChar& bc = base->chdata[ch];
    cells[ch] = FontChar{total, int8_t(bc.offx - 1), int8_t(bc.offy - 1), uint8_t(bc.w + 2),
                         uint8_t(bc.h + 2)};
    total += cells[ch].w * cells[ch].h;
  }
  Frame* sheet = frame_new(total, 1, 1, true);
  if (!sheet) return nullptr;

  Font* font = new Font;
  font->layers[1] = share_layer(base);
  std::memcpy(font->w, basefont->w, sizeof font->w);
  font->h = basefont->h + 2;
  font->line_h = basefont->line_h;
  font->offset = XYPair{1, 1};
  font->cols = basefont->cols;
  font->outline_col = basefont->outline_col;
  choose_outline_colour(font);

  FontLayer* edge = new_layer();
  edge->spr = sheet;
  std::memcpy(edge->chdata, cells, sizeof cells);
  // The base glyphs lie one after another in character order, as
  // font_load_from_bits stores them, so they are read as one stream.
  const uint8_t* src = base->spr->image;
  for (int ch = 0; ch < 256; ch++) {
    const FontChar& bc = base->chdata[ch];
    uint8_t* cell = sheet->image + cells[ch].offset;
    int ew = cells[ch].w;
    for (int py = 0; py < bc.h; py++)
      for (int px = 0; px < bc.w; px++) {
        // src must move on for blank pixels too, or the following pixels would be read out of
        // step.
        if (!*src++) continue;
        // Glyph pixel (px, py) lies at (px + 1, py + 1) in the cell, and its four direct
        // neighbours are marked. Pixel (0, 0) marks (1, 0), (1, 2), (0, 1) and (2, 1); the two
        // extra columns and rows keep these writes inside the cell.
        cell[py * ew + px + 1] = uint8_t(font->outline_col);
        cell[(py + 2) * ew + px + 1] = uint8_t(font->outline_col);
        cell[(py + 1) * ew + px] = uint8_t(font->outline_col);
        cell[(py + 1) * ew + px + 2] = uint8_t(font->outline_col);
      }
  }
  font->layers[0] = edge;
  return font;
}

Font* font_create_shadowed(Font* basefont, int xdrop, int ydrop) {
  FontLayer* base = decoratable_layer(basefont, "FONT_CREATE_SHADOWED");
  if (!base) return nullptr;
  Frame* sheet = frame_duplicate(base->spr);
  if (!sheet) return nullptr;

  // This copies the base font's pointers without counting them, so the glyph layer and palette are
  // referenced again here and layers[0] is replaced below.
  Font* font = new Font(*basefont);
  font->layers[1] = share_layer(base);
  font->pal = palette16_reference(basefont->pal);
  choose_outline_colour(font);

  FontLayer* shadow = new_layer();
  shadow->spr = sheet;
  std::memcpy(shadow->chdata, base->chdata, sizeof shadow->chdata);
  for (FontChar& fc : shadow->chdata) {
    fc.offx = int8_t(fc.offx + xdrop);
    fc.offy = int8_t(fc.offy + ydrop);
  }
  for (int32_t y = 0; y < sheet->h; y++) {
    uint8_t* row = sheet->image + size_t(y) * sheet->pitch;
    for (int32_t x = 0; x < sheet->w; x++)
      if (row[x]) row[x] = uint8_t(font->outline_col);
  }
  font->layers[0] = shadow;
  return font;
}

void font_unload(Font** font) {
  if (!font) {
    debug_at_level(errShowBug, "FONT_UNLOAD: NULL font");
    return;
  }
  if (!*font) return;
  release_layer(&(*font)->layers[0]);
  release_layer(&(*font)->layers[1]);
  palette16_unload(&(*font)->pal);
  delete *font;
  *font = nullptr;
}
