// Filling a span: each pixel's source colour (interpolated, sampled from the
// texture, or both multiplied), blended with what is there, and written as a
// colour on 32-bit targets or matched back to the draw palette, with a little
// error diffusion, on 8-bit ones.
#include <algorithm>
#include <cmath>

#include "gfx/colormatch.h"
#include "gfx/drawopts.h"
#include "gfx/palette.h"
#include "gfx/rasterizer_internal.h"
#include "gfx/surface.h"

namespace raster {
namespace {

struct Rgb {
  int32_t r = 0, g = 0, b = 0;
};

int32_t mix_channel(int32_t d, int32_t s, int32_t w, int32_t mode) {
  switch (mode) {
    case blendAdd:
      return std::min(255, d + ((s * w) >> 8));
    case blendMultiply:
      return (d * (256 - w) + ((s * d * w) >> 8)) >> 8;
    default:
      return (s * w + d * (256 - w)) >> 8;
  }
}

// The texture wraps with period 1: the fraction of u in 16 bits picks the
// column. Coordinates far outside 0..1 are reduced first so that the
// conversion to an integer stays defined.
int32_t texel_index(float coord, int32_t size) {
  double scaled = double(coord) * 65536.0;
  if (!std::isfinite(scaled)) scaled = 0;
  scaled = std::fmod(std::trunc(scaled), 65536.0);
  const int64_t fixed = static_cast<int64_t>(scaled) & 65535;
  return static_cast<int32_t>((fixed * size) >> 16);
}

// The error-diffusing match of an 8-bit target, along one span.
class PaletteMatcher {
 public:
  PaletteMatcher(int32_t row, int32_t first_x)
      : row_(row), mode_(dither_mode), phase_((row ^ first_x) & 1) {}

  uint8_t match(Rgb c, int32_t x) {
    const int32_t phase = phase_;
    phase_ ^= 1;
    if (mode_ != 0 && mode_ != 1)
      return uint8_t(nearcolor_cached(uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)));
    c.r = std::clamp(c.r + err_.r, 0, 255);
    c.g = std::clamp(c.g + err_.g, 0, 255);
    c.b = std::clamp(c.b + err_.b, 0, 255);
    const uint8_t idx = uint8_t(nearcolor_cached(uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)));
    if (phase) {
      const int32_t k = mode_ == 1 ? 1 : 2 + (row_ & x & 1);
      const RGBcolor& got = draw_palette[idx];
      // Integer division truncates toward zero, as the hand-over wants.
      err_ = Rgb{(c.r - got.r) * k / 4, (c.g - got.g) * k / 4, (c.b - got.b) * k / 4};
    } else {
      err_ = Rgb{};
    }
    return idx;
  }
  // A pixel left untouched still takes its place in the phase pattern.
  void skip() { phase_ ^= 1; }

 private:
  int32_t row_;
  int32_t mode_;
  int32_t phase_;
  Rgb err_;
};

struct SpanCursor {
  int32_t c[4];      // 7-bit fixed point
  int32_t step[4];
  float u, v, du, dv;   // texture coordinates advance in single precision
};

SpanCursor start_cursor(const RasterSpan& s, int32_t first_x) {
  double width = double(s.right_x) - s.left_x;
  if (width <= 0) width = 1;
  const double offset = (first_x + 0.5) - s.left_x;
  SpanCursor cur;
  for (int k = 0; k < 4; ++k) {
    const double per_pixel = (s.right.c[k] - s.left.c[k]) / width;
    cur.c[k] = s.left.c[k] + static_cast<int32_t>(per_pixel * offset);
    cur.step[k] = static_cast<int32_t>(per_pixel);
  }
  cur.du = static_cast<float>((double(s.right.u) - s.left.u) / width);
  cur.dv = static_cast<float>((double(s.right.v) - s.left.v) / width);
  cur.u = static_cast<float>(s.left.u + (double(s.right.u) - s.left.u) / width * offset);
  cur.v = static_cast<float>(s.left.v + (double(s.right.v) - s.left.v) / width * offset);
  return cur;
}

uint8_t channel8(int32_t fixed) { return uint8_t(std::clamp(fixed >> 7, 0, 255)); }

RGBcolor cursor_colour(const SpanCursor& cur) {
  RGBcolor c;
  c.b = channel8(cur.c[0]);
  c.g = channel8(cur.c[1]);
  c.r = channel8(cur.c[2]);
  c.a = channel8(cur.c[3]);
  return c;
}

uint8_t modulate(uint8_t texel, uint8_t vertex) { return uint8_t(texel * vertex / 255); }

// The blend weight of a source colour.
int32_t weight_of(const SpanPainter& p, const RGBcolor& src) {
  if (!p.weight_from_alpha) return p.weight;
  return src.a * p.weight / 255;
}

void write32(RGBcolor& d, const RGBcolor& s, const SpanPainter& p) {
  if (!p.blend) {
    d = s;
    return;
  }
  const int32_t w = weight_of(p, s);
  d.b = uint8_t(mix_channel(d.b, s.b, w, p.blend_mode));
  d.g = uint8_t(mix_channel(d.g, s.g, w, p.blend_mode));
  d.r = uint8_t(mix_channel(d.r, s.r, w, p.blend_mode));
  if (p.blend_mode == blendNormal && p.weight_from_alpha)
    d.a = uint8_t(std::min(255, (((256 - w) * d.a) >> 8) + w));
}

Rgb blended8(uint8_t dest_index, const RGBcolor& s, const SpanPainter& p) {
  if (!p.blend) return Rgb{s.r, s.g, s.b};
  const RGBcolor& d = draw_palette[dest_index];
  const int32_t w = weight_of(p, s);
  return Rgb{mix_channel(d.r, s.r, w, p.blend_mode), mix_channel(d.g, s.g, w, p.blend_mode),
             mix_channel(d.b, s.b, w, p.blend_mode)};
}

}  // namespace

void fill_span(const RasterSpan& s, const SpanPainter& p) {
  const int32_t x0 = static_cast<int32_t>(std::ceil(s.left_x - 0.5f));
  const int32_t x1 = static_cast<int32_t>(std::ceil(s.right_x - 0.5f));   // excluded
  if (x1 <= x0) return;
  SpanCursor cur = start_cursor(s, x0);
  Surface& t = *p.target;
  const bool target8 = t.format == SURFACE_8BIT;
  const bool textured = p.kind != DrawKind::Color;
  const Surface* tex = p.texture;
  const bool tex8 = textured && tex->format == SURFACE_8BIT;
  // An unblended 8-bit texture onto an 8-bit target keeps its indices.
  const bool copy_indices = p.kind == DrawKind::Texture && tex8 && target8 && !p.blend;
  PaletteMatcher matcher(s.row, x0);
  const size_t row_start = size_t(s.row) * size_t(t.pitch);

  for (int32_t x = x0; x < x1; ++x) {
    RGBcolor src;
    bool keyed = false;
    int32_t index = -1;
    if (textured) {
      const int32_t tx = texel_index(cur.u, tex->width);
      const int32_t ty = texel_index(cur.v, tex->height);
      const size_t at = size_t(ty) * size_t(tex->pitch) + size_t(tx);
      if (tex8) {
        index = tex->pixels8()[at];
        keyed = p.color_key0 && index == 0;
        src = p.palette[index];
      } else {
        src = tex->colors32()[at];
      }
      if (p.kind == DrawKind::TextureColor) {
        const RGBcolor vc = cursor_colour(cur);
        src = RGBcolor{modulate(src.b, vc.b), modulate(src.g, vc.g), modulate(src.r, vc.r),
                       modulate(src.a, vc.a)};
      }
    } else {
      src = cursor_colour(cur);
    }

    if (keyed) {
      if (target8) matcher.skip();
    } else if (target8) {
      uint8_t& d = t.pixels8()[row_start + size_t(x)];
      d = copy_indices ? uint8_t(index) : matcher.match(blended8(d, src, p), x);
    } else {
      write32(t.colors32()[row_start + size_t(x)], src, p);
    }

    for (int k = 0; k < 4; ++k) cur.c[k] += cur.step[k];
    cur.u += cur.du;
    cur.v += cur.dv;
  }
}

}  // namespace raster
