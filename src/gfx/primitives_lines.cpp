// Pixels and lines.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/primitives_internal.h"
#include "gfx/surface.h"

PixelWriter::PixelWriter(Frame* fr) {
  if (!fr) return;
  w_ = fr->w;
  h_ = fr->h;
  if (fr->surf) {
    pitch_ = fr->surf->pitch;
    if (fr->surf->format == SURFACE_32BIT)
      p32_ = fr->surf->pixels32();
    else
      p8_ = fr->surf->pixels8();
  } else {
    pitch_ = fr->pitch;
    p8_ = fr->image;
  }
}

uint32_t PixelWriter::convert(int32_t colour) const {
  if (!p32_) return static_cast<uint8_t>(colour);
  uint32_t word;
  std::memcpy(&word, &draw_palette[colour & 0xFF], sizeof word);
  return word;
}

void putpixel(Frame* fr, int32_t x, int32_t y, int32_t value) {
  if (!fr || x < 0 || y < 0 || x >= fr->w || y >= fr->h) return;
  if (fr->surf) {
    if (fr->surf->format != SURFACE_32BIT) {
      debug_at_level(errShowError, "PUTPIXEL: surf isn't 32bit");
      return;
    }
    fr->surf->pixels32()[int64_t(y) * fr->surf->pitch + x] = static_cast<uint32_t>(value);
  } else if (fr->image) {
    fr->image[int64_t(y) * fr->pitch + x] = static_cast<uint8_t>(value);
  } else {
    debug_at_level(errShowError, "PUTPIXEL: NULL image and surface");
  }
}

void drawline(Frame* fr, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour,
              int32_t dash_cycle, int32_t dash_len) {
  if (!fr) return;
  if (!fr->image) {
    if (!fr->surf) {
      showbug("drawline: bad Frame");
      return;
    }
    if (fr->surf->format != SURFACE_32BIT) {
      debug_at_level(errShowError, "DRAWLINE: surf not 32bit");
      return;
    }
    if (fr->surf->pitch != fr->pitch) {
      debug_at_level(errShowError, "DRAWLINE: mismatched pitch");
      return;
    }
  }
  const PixelWriter out(fr);
  const uint32_t value = out.convert(colour);
  const ClipState& cs = get_clip_state(fr);

  // Lines are always walked downward or level.
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t xstep = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
  const int64_t ystep = y2 > y1 ? 1 : 0;
  const int64_t dx = std::llabs(int64_t(x2) - x1);
  const int64_t dy = int64_t(y2) - y1;
  const bool xmajor = dx > dy;
  const int64_t major = xmajor ? dx : dy;
  const int64_t minor = xmajor ? dy : dx;

  int64_t x = x1, y = y1;
  int64_t err = -major;
  int64_t dash = 0;
  for (int64_t n = 0; n <= major; ++n) {
    if (x >= cs.clipl && x <= cs.clipr && y >= cs.clipt && y <= cs.clipb) {
      if (dash_cycle == 0 || dash < dash_len) out.put_unchecked(int32_t(x), int32_t(y), value);
      if (dash_cycle != 0 && ++dash == dash_cycle) dash = 0;
    }
    err += 2 * minor;
    if (err > 0) {
      err -= 2 * major;
      x += xstep;
      y += ystep;
    } else if (xmajor) {
      x += xstep;
    } else {
      y += ystep;
    }
  }
}
