// The 8-bit blitters: blitqnd (scale 1, with translucency) and blitqndscaled.
// Both work on palette indices; the destination rectangle is already clipped.
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "gfx/blit.h"
#include "gfx/blit_internal.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

bool frame_planes8(const Frame* f, FramePlanes& out) {
  if (f->surf) {
    if (f->surf->format != SURFACE_8BIT) return false;
    out.image = f->surf->pixels8();
    out.mask = f->surf->mask;
    out.pitch = f->surf->pitch;
  } else {
    out.image = f->image;
    out.mask = f->mask;
    out.pitch = f->pitch;
  }
  return true;
}

namespace {

// The checks both blitters start with; false when nothing may be drawn.
bool blit_planes(Frame* src, Frame* dest, const DrawOptions* opts, const char* name,
                 FramePlanes& s, FramePlanes& d) {
  if (!opts) {
    debug_at_level(errShowBug, std::string(name) + ": opts not optional!");
    return false;
  }
  if (!src || !dest) return false;
  if (!frame_planes8(src, s) || !frame_planes8(dest, d)) {
    debug_at_level(errShowBug, "blitqnd[scaled]: 32bit sprite!");
    return false;
  }
  if (!s.image || !d.image) {
    debug_at_level(errError, std::string(name) + ":  NULL Frame.image");
    return false;
  }
  return true;
}

// The opaque copies: the hottest loops of 8-bit drawing.
void copy_row_trans_pal(uint8_t* dst, const uint8_t* sp, const uint8_t* op, int32_t w,
                        const uint8_t* col) {
  for (int32_t i = 0; i < w; ++i)
    if (op[i]) dst[i] = col[sp[i]];
}

void copy_row_pal(uint8_t* dst, const uint8_t* sp, int32_t w, const uint8_t* col) {
  for (int32_t i = 0; i < w; ++i) dst[i] = col[sp[i]];
}

// Eight pixels at a time: a byte mask of the opaque ones selects between
// source and destination. Bytes are loaded before any is stored, so a view
// drawn onto itself gives the same result as the pixel loop.
void copy_row_trans(uint8_t* dst, const uint8_t* sp, const uint8_t* op, int32_t w) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  int32_t i = 0;
  for (; i + 8 <= w; i += 8) {
    uint64_t o, s, d;
    std::memcpy(&o, op + i, 8);
    if (o == 0) continue;
    std::memcpy(&s, sp + i, 8);
    std::memcpy(&d, dst + i, 8);
    // High bit of each byte set when that byte is non-zero, then widened.
    const uint64_t high = (((o & kLow7) + kLow7) | o) & ~kLow7;
    const uint64_t mask = (high >> 7) * 0xFF;
    d = (s & mask) | (d & ~mask);
    std::memcpy(dst + i, &d, 8);
  }
  for (; i < w; ++i)
    if (op[i]) dst[i] = sp[i];
}

}  // namespace

void blitqnd(Frame* src, Frame* dest, Palette16* pal16, int32_t startoffset, int32_t startx,
             int32_t starty, int32_t endx, int32_t endy, bool trans, const DrawOptions* opts) {
  FramePlanes s, d;
  if (!blit_planes(src, dest, opts, "blitqnd", s, d)) return;
  if (endx < startx || endy < starty) return;
  const uint8_t* opacity_map = s.mask ? s.mask : s.image;
  const int32_t w = endx - startx + 1;
  const int32_t rows = endy - starty + 1;

  if (opts->with_blending && (opts->opacity < 1.0f || opts->blend_mode != blendNormal)) {
    blend_rect(s, opacity_map, startoffset, d, startx, starty, w, rows, trans, pal16, *opts);
  } else {
    const uint8_t* col = pal16 ? pal16->col : nullptr;
    for (int32_t r = 0; r < rows; ++r) {
      const size_t soff = size_t(startoffset) + size_t(r) * s.pitch;
      uint8_t* dst = d.image + size_t(starty + r) * d.pitch + startx;
      const uint8_t* sp = s.image + soff;
      if (col && trans)
        copy_row_trans_pal(dst, sp, opacity_map + soff, w, col);
      else if (col)
        copy_row_pal(dst, sp, w, col);
      else if (trans)
        copy_row_trans(dst, sp, opacity_map + soff, w);
      else
        std::memmove(dst, sp, size_t(w));   // a view drawn onto its own base may overlap
    }
  }

  if (opts->write_mask && d.mask) {
    for (int32_t r = 0; r < rows; ++r)
      std::memmove(d.mask + size_t(starty + r) * d.pitch + startx,
                   opacity_map + size_t(startoffset) + size_t(r) * s.pitch, size_t(w));
  }
}

void blitqndscaled(Frame* src, Frame* dest, Palette16* pal16, int32_t x, int32_t y,
                   int32_t startx, int32_t starty, int32_t endx, int32_t endy, bool trans,
                   const DrawOptions* opts) {
  FramePlanes s, d;
  if (!blit_planes(src, dest, opts, "blitqndscaled", s, d)) return;
  const int32_t scale = opts->scale;
  if (endx < startx || endy < starty || scale < 1) return;
  const uint8_t* opacity_map = s.mask ? s.mask : s.image;
  const uint8_t* col = pal16 ? pal16->col : nullptr;
  uint8_t* dmask = opts->write_mask ? d.mask : nullptr;
  for (int32_t r = starty; r <= endy; ++r) {
    const size_t srow = size_t((r - y) / scale) * s.pitch;
    uint8_t* dst = d.image + size_t(r) * d.pitch;
    uint8_t* mrow = dmask ? dmask + size_t(r) * d.pitch : nullptr;
    for (int32_t k = startx; k <= endx; ++k) {
      const size_t si = srow + size_t((k - x) / scale);
      const uint8_t opaque = opacity_map[si];
      if (trans && !opaque) {
        if (mrow) mrow[k] = 0;
        continue;
      }
      dst[k] = col ? col[s.image[si]] : s.image[si];
      if (mrow) mrow[k] = opaque;
    }
  }
}
