// Rotation and zoom of Surfaces by inverse mapping: each destination pixel
// centre is carried back into the source in 16.16 fixed point, so a row
// costs one addition per pixel. 32-bit sources may be sampled bilinearly;
// 8-bit ones (palette indices, which cannot be mixed) take the nearest pixel.
#include "gfx/rotozoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/errors.h"
#include "core/shared_misc.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"

namespace {

// Sides are capped here so that no size computed in floating point can
// overflow an int32; a Surface this large cannot be created anyway.
constexpr double kMaxSide = double(1 << 30);
constexpr double kFixOne = 65536.0;

int32_t side_from(double v) {
  if (!(v >= 1.0)) return 1;   // also NaN
  if (v > kMaxSide) return int32_t(kMaxSide);
  return int32_t(v);
}

double usable_angle(double angle) { return std::isfinite(angle) ? angle : 0.0; }

// Where destination pixel centres fall in the source, in source pixels
// (pixel i covering [i, i + 1)): p(x, y) = origin + x * step_x + y * step_y.
struct Mapping {
  double ox = 0, oy = 0;
  double xx = 0, xy = 0;   // source x and y per destination column
  double yx = 0, yy = 0;   // source x and y per destination row
};

int64_t to_fix(double v) { return std::llround(v * kFixOne); }

uint32_t lerp_colour(uint32_t a, uint32_t b, int64_t t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int64_t ca = (a >> shift) & 0xFF;
    const int64_t cb = (b >> shift) & 0xFF;
    const int64_t c = (ca * (65536 - t) + cb * t) >> 16;
    out |= uint32_t(c) << shift;
  }
  return out;
}

// Bilinear sample at fixed-point source position (fx, fy), known to lie
// inside the source; neighbours past the last row or column repeat it.
uint32_t sample_bilinear(const Surface* src, int64_t fx, int64_t fy) {
  const int64_t gx = fx - 32768;   // relative to pixel centres
  const int64_t gy = fy - 32768;
  const int64_t tx = gx & 0xFFFF;
  const int64_t ty = gy & 0xFFFF;
  const int32_t x0 = std::clamp<int64_t>(gx >> 16, 0, src->width - 1);
  const int32_t y0 = std::clamp<int64_t>(gy >> 16, 0, src->height - 1);
  const int32_t x1 = std::min(x0 + (gx >= 0 ? 1 : 0), src->width - 1);
  const int32_t y1 = std::min(y0 + (gy >= 0 ? 1 : 0), src->height - 1);
  const uint32_t* r0 = src->pixels32() + int64_t(y0) * src->pitch;
  const uint32_t* r1 = src->pixels32() + int64_t(y1) * src->pitch;
  const uint32_t top = lerp_colour(r0[x0], r0[x1], tx);
  const uint32_t bottom = lerp_colour(r1[x0], r1[x1], tx);
  return lerp_colour(top, bottom, ty);
}

// How a negative zoom mirrors. A plain zoom mirrors its result: column x
// takes what column dw-1-x would have taken, so the mirror of a zoom is
// exactly the zoom's mirror image. A rotation mirrors its source: position
// p becomes size - p before sampling.
struct Mirror {
  bool dest_x = false, dest_y = false;
  bool src_x = false, src_y = false;
};

// Fills dest (zeroed, same format as src) through the mapping.
void transform(const Surface* src, Surface* dest, const Mapping& m, const Mirror& mirror,
               bool smooth) {
  const bool is32 = src->format == SURFACE_32BIT;
  int64_t stepx = to_fix(m.xx), stepy = to_fix(m.xy);
  const int64_t last = dest->width - 1;
  const int64_t src_w = int64_t(src->width) * 65536, src_h = int64_t(src->height) * 65536;
  for (int32_t y = 0; y < dest->height; ++y) {
    const int32_t row = mirror.dest_y ? dest->height - 1 - y : y;
    int64_t fx = to_fix(m.ox + row * m.yx);
    int64_t fy = to_fix(m.oy + row * m.yy);
    int64_t sx_step = stepx, sy_step = stepy;
    if (mirror.dest_x) {   // walk the row from its far end
      fx += last * stepx;
      fy += last * stepy;
      sx_step = -stepx;
      sy_step = -stepy;
    }
    const int64_t drow = int64_t(y) * dest->pitch;
    for (int32_t x = 0; x < dest->width; ++x, fx += sx_step, fy += sy_step) {
      const int64_t px = mirror.src_x ? src_w - fx : fx;
      const int64_t py = mirror.src_y ? src_h - fy : fy;
      const int64_t sx = px >> 16, sy = py >> 16;
      if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
      const int64_t soff = sy * src->pitch + sx;
      if (is32) {
        dest->pixels32()[drow + x] = smooth ? sample_bilinear(src, px, py) : src->pixels32()[soff];
      } else {
        dest->pixels8()[drow + x] = src->pixels8()[soff];
        if (dest->mask) dest->mask[drow + x] = src->mask[soff];
      }
    }
  }
}

// A zeroed Surface like src's format (with a zeroed mask when src has one).
Surface* new_result(const Surface* src, int32_t w, int32_t h) {
  Surface* dest = nullptr;
  if (gfx_surfaceCreate(w, h, src->format, SURFACE_USAGE_GRAPHICS, &dest) != 0 || !dest)
    return nullptr;
  if (src->format == SURFACE_8BIT && src->mask) {
    dest->mask = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 1));
    if (!dest->mask) gfx_surfaceDestroy(&dest);
  }
  return dest;
}

}  // namespace

double rotozoom_clamp_zoom(double zoom) {
  zoom = std::fabs(zoom);
  if (!(zoom >= ROTOZOOM_MIN_ZOOM)) zoom = ROTOZOOM_MIN_ZOOM;   // also NaN
  return zoom;
}

void rotozoom_surface_size(int32_t w, int32_t h, double angle, double zoomx, double zoomy,
                           int32_t& dstw, int32_t& dsth) {
  zoomx = rotozoom_clamp_zoom(zoomx);
  zoomy = rotozoom_clamp_zoom(zoomy);
  angle = usable_angle(angle);
  if (std::fabs(angle) <= ROTOZOOM_MIN_ANGLE) {
    dstw = side_from(std::floor(w * zoomx + 0.5));
    dsth = side_from(std::floor(h * zoomy + 0.5));
    return;
  }
  const double rad = angle * std::numbers::pi / 180.0;
  const double sz = std::sin(rad) * zoomx;
  const double cz = std::cos(rad) * zoomy;
  const double hw = w / 2, hh = h / 2;
  const double cx = cz * hw, cy = cz * hh, sx = sz * hw, sy = sz * hh;
  const double halfw = std::max({std::fabs(cx + sy), std::fabs(cx - sy), std::fabs(-cx + sy),
                                 std::fabs(-cx - sy)});
  const double halfh = std::max({std::fabs(sx + cy), std::fabs(sx - cy), std::fabs(-sx + cy),
                                 std::fabs(-sx - cy)});
  dstw = 2 * side_from(std::min(std::ceil(halfw), kMaxSide / 2));
  dsth = 2 * side_from(std::min(std::ceil(halfh), kMaxSide / 2));
}

Surface* surface_rotozoom(Surface* src, double angle, double zoomx, double zoomy, int smooth) {
  if (!src || src->width < 1 || src->height < 1) return nullptr;
  const bool flipx = zoomx < 0, flipy = zoomy < 0;
  const double zx = rotozoom_clamp_zoom(zoomx), zy = rotozoom_clamp_zoom(zoomy);
  angle = usable_angle(angle);
  int32_t dw = 0, dh = 0;
  rotozoom_surface_size(src->width, src->height, angle, zx, zy, dw, dh);
  Surface* dest = new_result(src, dw, dh);
  if (!dest) return nullptr;

  const double w = src->width, h = src->height;
  Mapping m;
  Mirror mirror;
  if (std::fabs(angle) <= ROTOZOOM_MIN_ANGLE) {
    mirror.dest_x = flipx;
    mirror.dest_y = flipy;
    // A plain zoom spans the whole source exactly, whatever the rounding of
    // the result's size.
    m.xx = w / dw;
    m.yy = h / dh;
    m.ox = 0.5 * m.xx;
    m.oy = 0.5 * m.yy;
  } else {
    // Destination offset (u, v) from the result's centre comes from source
    // offset (u cos - v sin, u sin + v cos) / zoom from the source's centre.
    mirror.src_x = flipx;
    mirror.src_y = flipy;
    const double rad = angle * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    m.xx = c / zx;
    m.xy = s / zy;
    m.yx = -s / zx;
    m.yy = c / zy;
    const double u0 = 0.5 - dw / 2.0, v0 = 0.5 - dh / 2.0;
    m.ox = w / 2.0 + u0 * m.xx + v0 * m.yx;
    m.oy = h / 2.0 + u0 * m.xy + v0 * m.yy;
  }
  transform(src, dest, m, mirror, smooth == 1 && src->format == SURFACE_32BIT);
  return dest;
}

Surface* rotateSurface90Degrees(Surface* src, int num_clockwise_turns) {
  if (!src) {
    debug_at_level(errShowBug, "rotateSurface90Degrees: NULL source surface");
    return nullptr;
  }
  const int turns = ((num_clockwise_turns % 4) + 4) % 4;
  const int32_t w = src->width, h = src->height;
  const bool odd = turns % 2 == 1;
  Surface* dest = new_result(src, odd ? h : w, odd ? w : h);
  if (!dest) return nullptr;
  const bool is32 = src->format == SURFACE_32BIT;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t dx = x, dy = y;
      if (turns == 1) {
        dx = h - 1 - y;
        dy = x;
      } else if (turns == 2) {
        dx = w - 1 - x;
        dy = h - 1 - y;
      } else if (turns == 3) {
        dx = y;
        dy = w - 1 - x;
      }
      const int64_t soff = int64_t(y) * src->pitch + x;
      const int64_t doff = int64_t(dy) * dest->pitch + dx;
      if (is32) {
        dest->pixels32()[doff] = src->pixels32()[soff];
      } else {
        dest->pixels8()[doff] = src->pixels8()[soff];
        if (dest->mask) dest->mask[doff] = src->mask[soff];
      }
    }
  }
  return dest;
}

// ---- The Frame-level entry (declared in gfx/frame.h) ---------------------------------------

Frame* frame_rotozoom(Frame* f, Palette16* pal16, double angle, double zoomx, double zoomy,
                      int smooth) {
  const bool mode32 = with_32bit_vpages();
  Surface wrapper;              // describes f's own buffers for this call only
  Surface* source = nullptr;    // a counted reference only in the 32-bit case
  bool counted = false;
  if (f && (smooth < 1 || !mode32)) {
    // Palette indices are transformed as they are; a Frame that has no
    // 8-bit buffers of its own has nothing to offer here.
    if (f->surf || !f->image) return nullptr;
    surface_wrap_frame(f, &wrapper);
    source = &wrapper;
  } else if (f) {
    source = frame_to_surface32(f, draw_palette, pal16);
    counted = true;
  }

  Surface* result = nullptr;
  if (source && smooth == 2 && mode32) {
    // Sizes round half to even, as the rest of the layer rounds.
    const int32_t w = int32_t(std::nearbyint(std::clamp(f->w * zoomx, 1.0, kMaxSide)));
    const int32_t h = int32_t(std::nearbyint(std::clamp(f->h * zoomy, 1.0, kMaxSide)));
    result = surface_scale(source, w, h);
  } else {
    result = surface_rotozoom(source, angle, zoomx, zoomy, smooth);
  }
  if (counted) gfx_surfaceDestroy(&source);
  if (!result) {
    debug_at_level(errShowBug, "FRAME_ROTOZOOM: rotozoom returned NULL");
    return nullptr;
  }
  Frame* out = frame_with_surface(result);
  gfx_surfaceDestroy(&result);
  if (out) out->offset = XYPair{0, 0};
  return out;
}
