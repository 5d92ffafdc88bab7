// Pixels and lines.
#include <algorithm>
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

namespace {

// Products of a line's length with a clip edge need 66 bits.
__extension__ typedef __int128 Wide;

Wide floor_div(Wide a, Wide b) {  // b > 0
  const Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The part of a walk of major + 1 points that can be inside the clip
// rectangle, and the walk's state at its first point. Point n lies at
// major_start + n * major_step on the major axis and at minor_start +
// k(n) * minor_step on the other, where k(n), the minor steps taken before
// point n, is the one integer with 2 major k(n) in
// [2 minor n - major, 2 minor n + major) (the error term stays in
// (-2 major, 0]). Both coordinates move one way only, so the points inside
// each pair of clip edges form one run of n, and so does their overlap.
struct LineWalk {
  int64_t first = 0, last = -1;   // the run of n (empty when first > last)
  int64_t major_at = 0, minor_at = 0, err = 0;   // at n = first
};

LineWalk clipped_walk(int64_t major_start, int64_t major_step, int64_t major_lo, int64_t major_hi,
                      int64_t minor_start, int64_t minor_step, int64_t minor_lo, int64_t minor_hi,
                      int64_t major, int64_t minor) {
  LineWalk w;
  Wide first = 0, last = major;
  // The major axis moves every point (a single point does not move at all).
  if (major_step > 0) {
    first = std::max<Wide>(first, Wide(major_lo) - major_start);
    last = std::min<Wide>(last, Wide(major_hi) - major_start);
  } else if (major_step < 0) {
    first = std::max<Wide>(first, Wide(major_start) - major_hi);
    last = std::min<Wide>(last, Wide(major_start) - major_lo);
  } else if (major_start < major_lo || major_start > major_hi) {
    return w;
  }
  // The minor steps k(n) that keep the other coordinate inside.
  Wide k_lo = 0, k_hi = 0;
  if (minor_step < 0) {
    k_lo = Wide(minor_start) - minor_hi;
    k_hi = Wide(minor_start) - minor_lo;
  } else {
    k_lo = Wide(minor_lo) - minor_start;
    k_hi = Wide(minor_hi) - minor_start;
  }
  if (minor == 0) {
    if (k_lo > 0 || k_hi < 0) return w;
  } else {
    if (k_hi < 0) return w;
    // k(n) >= K exactly when 2 minor n > 2 major K - major; k(n) <= K
    // exactly when 2 minor n <= 2 major K + major.
    if (k_lo > 0) first = std::max(first, floor_div(2 * Wide(major) * k_lo - major, 2 * Wide(minor)) + 1);
    last = std::min(last, floor_div(2 * Wide(major) * k_hi + major, 2 * Wide(minor)));
  }
  if (first > last) return w;
  w.first = int64_t(first);
  w.last = int64_t(last);
  const Wide k = major == 0 ? 0 : -floor_div(Wide(major) - 2 * Wide(minor) * first, 2 * Wide(major));
  w.major_at = major_start + major_step * w.first;
  w.minor_at = minor_start + minor_step * int64_t(k);
  w.err = int64_t(-Wide(major) + 2 * Wide(minor) * first - 2 * Wide(major) * k);
  return w;
}

}  // namespace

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
  if (cs.clipr < cs.clipl || cs.clipb < cs.clipt) return;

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

  // Only the points that can lie inside the clip rectangle are walked: a
  // line whose ends are far off the page costs what its visible part costs.
  const LineWalk walk =
      xmajor ? clipped_walk(x1, xstep, cs.clipl, cs.clipr, y1, ystep, cs.clipt, cs.clipb, major, minor)
             : clipped_walk(y1, ystep, cs.clipt, cs.clipb, x1, xstep, cs.clipl, cs.clipr, major, minor);
  if (walk.first > walk.last) return;

  int64_t x = xmajor ? walk.major_at : walk.minor_at;
  int64_t y = xmajor ? walk.minor_at : walk.major_at;
  int64_t err = walk.err;
  int64_t dash = 0;
  for (int64_t n = walk.first; n <= walk.last; ++n) {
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
