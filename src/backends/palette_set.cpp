// Installing palettes and the solid-colour screen flash. Changing a palette
// never calls the back end: the new colours reach the screen with the next
// presented page (or a fade's palette-only update).
#include <algorithm>

#include "core/needs_backends.h"
#include "gfx/colormatch.h"
#include "gfx/palette.h"

int32_t palette_normal = -1;
RGBcolor flash_colour;
bool palette_changed = false;

void setdrawpalette(const RGBcolor pal[256]) {
  // pal may be draw_palette itself (a forced rebuild); copy only when not.
  if (pal != draw_palette) std::copy(pal, pal + 256, draw_palette);
  rebuild_nearcolor_index();
}

void setpal(const RGBcolor pal[256]) {
  setdrawpalette(pal);
  std::copy(draw_palette, draw_palette + 256, display_palette.col);
  palette_changed = true;
  palette_normal = -1;   // also ends a solid flash
}

void setpal_solid(RGBcolor colour) {
  colour.a = 255;
  flash_colour = colour;
  // With 32-bit pages the display palette is left alone: the flash is
  // presented as a page filled with flash_colour instead.
  if (vpage_bitdepth == 8) std::fill(display_palette.col, display_palette.col + 256, colour);
  palette_changed = true;
  palette_normal = 0;
}

void restore_post_flash_palette() {
  palette_override.depth -= 1;
  if (palette_override.depth > 0) return;
  palette_override.depth = 0;
  if (palette_override.saved_normal != 0) {
    setpal(master_palette);
  } else {
    setpal_solid(palette_override.saved_flash);
  }
}
