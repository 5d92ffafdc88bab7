// The rasteriser's entry points: checking the arguments, folding the tint and
// opacity into the vertex colours, deciding once per triangle whether and how
// to blend, and splitting quads into four triangles around their centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/drawopts.h"
#include "gfx/gfxio.h"
#include "gfx/raster.h"
#include "gfx/rasterizer_internal.h"
#include "gfx/surface.h"

using raster::DrawKind;
using raster::SpanPainter;
using raster::Vertex;

namespace {

RGBcolor unpack_tint(int32_t tint) {
  const uint32_t w = static_cast<uint32_t>(tint);
  return RGBcolor{uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}

bool usable_surface(const Surface* s) {
  return s && s->pixels && s->width > 0 && s->height > 0 && s->pitch >= s->width &&
         (s->format == SURFACE_8BIT || s->format == SURFACE_32BIT);
}

// The whole target when the caller gives no clip rectangle.
SurfaceRect clip_or_whole(const SurfaceRect* clip, const Surface& target) {
  if (clip) return *clip;
  return SurfaceRect{0, 0, target.width - 1, target.height - 1};
}

void draw_triangle(const Vertex tri[3], DrawKind kind, Surface* texture, const RGBcolor* palette,
                   const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  if (!tri || !opts || !usable_surface(target)) return;
  const bool textured = kind != DrawKind::Color;
  if (textured) {
    if (!usable_surface(texture)) return;
    if (texture->format == SURFACE_8BIT && !palette) return;
  }

  Vertex v[3] = {tri[0], tri[1], tri[2]};
  const RGBcolor tint = unpack_tint(opts->tint);
  // An opacity that is not a number draws as 0, so no conversion below can
  // be undefined.
  const float opacity = std::isnan(opts->opacity) ? 0.0f : opts->opacity;
  int32_t alpha_scale = 255;
  bool opaque = true;
  if (kind != DrawKind::Texture) {
    alpha_scale = static_cast<int32_t>(tint.a * std::clamp(opacity, 0.0f, 1.0f));
    for (Vertex& p : v) {
      p.col.a = uint8_t(p.col.a * alpha_scale / 255);
      p.col.r = uint8_t(p.col.r * tint.r / 255);
      p.col.g = uint8_t(p.col.g * tint.g / 255);
      p.col.b = uint8_t(p.col.b * tint.b / 255);
      opaque = opaque && p.col.a == 255;
    }
  }
  // A translucent textured-and-coloured triangle carries its translucency
  // in the vertex alphas, which only reach the weight through the source.
  const bool src_alpha = opts->src_alpha || (kind == DrawKind::TextureColor && !opaque);

  SpanPainter painter;
  painter.kind = kind;
  painter.target = target;
  painter.texture = texture;
  painter.palette = palette;
  painter.color_key0 = opts->color_key0 != 0;
  painter.blend_mode = opts->blend_mode;
  painter.blend = opts->with_blending != 0;
  if (painter.blend) {
    if (opacity <= 0) return;
    if (kind == DrawKind::Texture ? tint.a == 0 : alpha_scale == 0) return;
    bool fully_opaque = false;
    switch (kind) {
      case DrawKind::Color:
        fully_opaque = opaque && alpha_scale == 255;
        break;
      case DrawKind::Texture:
        fully_opaque = tint.a == 255 && !src_alpha;
        break;
      case DrawKind::TextureColor:
        fully_opaque = alpha_scale == 255 && !src_alpha;
        break;
    }
    if (opacity >= 1 && opts->blend_mode == blendNormal && fully_opaque) painter.blend = false;
  }
  switch (kind) {
    case DrawKind::Color:
      painter.weight_from_alpha = !opaque;
      painter.weight = 256;
      break;
    case DrawKind::Texture:
      painter.weight_from_alpha = src_alpha;
      painter.weight = static_cast<int32_t>(std::min(opacity, 1.0f) * 256);
      break;
    case DrawKind::TextureColor:
      painter.weight_from_alpha = src_alpha;
      painter.weight = 256;
      break;
  }

  // All spans are found before any is filled.
  std::vector<raster::RasterSpan> spans;
  raster::collect_spans(v, clip_or_whole(clip, *target), *target, textured, spans);
  for (const raster::RasterSpan& s : spans) raster::fill_span(s, painter);
}

// The centre of a quad, formed pairwise so that four equal corners give
// exactly that value. Colour channels are halved in 7-bit fixed point.
uint8_t centre_channel(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
  const uint32_t a = ((uint32_t(c0) * 128 + uint32_t(c1) * 128) / 2) & 0xFFFF;
  const uint32_t b = ((uint32_t(c2) * 128 + uint32_t(c3) * 128) / 2) & 0xFFFF;
  return uint8_t((((a + b) / 2) & 0xFFFF) >> 7);
}

float centre_of(float a, float b, float c, float d) { return ((a + b) / 2 + (c + d) / 2) / 2; }

void draw_quad(const Vertex q[4], DrawKind kind, Surface* texture, const RGBcolor* palette,
               const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  Vertex m;
  m.x = centre_of(q[0].x, q[1].x, q[2].x, q[3].x);
  m.y = centre_of(q[0].y, q[1].y, q[2].y, q[3].y);
  m.u = centre_of(q[0].u, q[1].u, q[2].u, q[3].u);
  m.v = centre_of(q[0].v, q[1].v, q[2].v, q[3].v);
  m.col.b = centre_channel(q[0].col.b, q[1].col.b, q[2].col.b, q[3].col.b);
  m.col.g = centre_channel(q[0].col.g, q[1].col.g, q[2].col.g, q[3].col.g);
  m.col.r = centre_channel(q[0].col.r, q[1].col.r, q[2].col.r, q[3].col.r);
  m.col.a = centre_channel(q[0].col.a, q[1].col.a, q[2].col.a, q[3].col.a);
  for (int i = 0; i < 4; ++i) {
    const Vertex tri[3] = {q[i], q[(i + 1) % 4], m};
    draw_triangle(tri, kind, texture, palette, clip, target, opts);
  }
}

// Any of the three vertex records in the common form: texture coordinates
// and colour where the record has them.
template <typename In>
Vertex vertex_of(const In& p) {
  Vertex v;
  v.x = p.x;
  v.y = p.y;
  if constexpr (requires { p.u; }) {
    v.u = p.u;
    v.v = p.v;
  }
  if constexpr (requires { p.col; }) v.col = p.col;
  return v;
}

// Every entry point: the caller's vertex records in the common form, then one
// triangle or a quad's four.
template <int N, typename In>
void draw_polygon(const In* in, DrawKind kind, Surface* texture, const RGBcolor* palette,
                  const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  if (!in) return;
  Vertex v[N];
  for (int i = 0; i < N; ++i) v[i] = vertex_of(in[i]);
  if constexpr (N == 3) {
    draw_triangle(v, kind, texture, palette, clip, target, opts);
  } else {
    draw_quad(v, kind, texture, palette, clip, target, opts);
  }
}

}  // namespace

void rasterTriangleColor(const ColorVertex tri[3], const SurfaceRect* clip, Surface* target,
                         const DrawOptions* opts) {
  draw_polygon<3>(tri, DrawKind::Color, nullptr, nullptr, clip, target, opts);
}

void rasterTriangleTexture(const TexVertex tri[3], Surface* texture, const RGBcolor* palette,
                           const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  draw_polygon<3>(tri, DrawKind::Texture, texture, palette, clip, target, opts);
}

void rasterTriangleTextureColor(const TexColorVertex tri[3], Surface* texture,
                                const RGBcolor* palette, const SurfaceRect* clip,
                                Surface* target, const DrawOptions* opts) {
  draw_polygon<3>(tri, DrawKind::TextureColor, texture, palette, clip, target, opts);
}

void rasterQuadColor(const ColorVertex quad[4], const SurfaceRect* clip, Surface* target,
                     const DrawOptions* opts) {
  draw_polygon<4>(quad, DrawKind::Color, nullptr, nullptr, clip, target, opts);
}

void rasterQuadTexture(const TexVertex quad[4], Surface* texture, const RGBcolor* palette,
                       const SurfaceRect* clip, Surface* target, const DrawOptions* opts) {
  draw_polygon<4>(quad, DrawKind::Texture, texture, palette, clip, target, opts);
}

void rasterQuadTextureColor(const TexColorVertex quad[4], Surface* texture,
                            const RGBcolor* palette, const SurfaceRect* clip, Surface* target,
                            const DrawOptions* opts) {
  draw_polygon<4>(quad, DrawKind::TextureColor, texture, palette, clip, target, opts);
}
