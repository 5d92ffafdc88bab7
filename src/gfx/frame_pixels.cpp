// Changing a Frame's pixels in place: clearing, filling and flipping.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "gfx/frame.h"
#include "gfx/frame_util.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

namespace {

// Works on planes of h rows that start pitch bytes apart, touching just the first w bytes of a
// row. Clearing goes to the Surface if the Frame has one, otherwise to frame_fill. The flips first
// ask may_flip, then treat image and mask alike so that the two stay aligned.
void fill_plane(uint8_t* plane, const Frame* f, uint8_t value) {
  for (int32_t y = 0; y < f->h; ++y)
    std::memset(plane + static_cast<size_t>(y) * f->pitch, value, f->w);
}

void flip_plane_horiz(uint8_t* plane, const Frame* f) {
  for (int32_t y = 0; y < f->h; ++y) {
    uint8_t* row = plane + static_cast<size_t>(y) * f->pitch;
    std::reverse(row, row + f->w);
  }
}

void flip_plane_vert(uint8_t* plane, const Frame* f) {
  // Half the height is enough, as each step swaps two rows: with h = 5, rows 0 and 1 trade with 4
  // and 3, and row 2 stays.
  for (int32_t y = 0; y < f->h / 2; ++y)
    std::swap_ranges(plane + static_cast<size_t>(y) * f->pitch,
                     plane + static_cast<size_t>(y) * f->pitch + f->w,
                     plane + static_cast<size_t>(f->h - 1 - y) * f->pitch);
}

// The checks both flips make; false when the flip must not happen.
bool may_flip(Frame* f, const char* name) {
  if (!f) return false;
  if (!f->image) {
    debug_at_level(errError, std::string(name) + ":  NULL Frame.image");
    return false;
  }
  // The flip is done in place, so other holders of the Frame would find their picture mirrored
  // too.
  if (f->refcount > 1) {
    debug_at_level(errShowBug, std::string(name) + ": illegal when refc>1");
    return false;
  }
  return true;
}

}  // namespace

void frame_clear(Frame* f, int32_t colour) {
  if (!f) return;
  if (f->surf) {
    // A 32-bit Surface holds colours, not indices, so the index is looked up in draw_palette; the
    // mask keeps it within 0 to 255.
    if (f->surf->format == SURFACE_32BIT)
      gfx_surfaceFill(frame_color_word(draw_palette[colour & 0xFF]), nullptr, f->surf);
    else
      gfx_surfaceFill(colour, nullptr, f->surf);
    return;
  }
  frame_fill(f, colour);
}

void frame_fill(Frame* f, int32_t colour) {
  if (!f) return;
  if (f->image) fill_plane(f->image, f, static_cast<uint8_t>(colour));
  if (f->mask) fill_plane(f->mask, f, 0);
}

void frame_flip_horiz(Frame* f) {
  if (!may_flip(f, "FRAME_FLIP_HORIZ")) return;
  flip_plane_horiz(f->image, f);
  if (f->mask) flip_plane_horiz(f->mask, f);
}

void frame_flip_vert(Frame* f) {
  if (!may_flip(f, "FRAME_FLIP_VERT")) return;
  flip_plane_vert(f->image, f);
  if (f->mask) flip_plane_vert(f->mask, f);
}
