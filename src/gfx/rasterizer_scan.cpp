// Scan conversion: a triangle becomes one span per covered pixel row, each
// with interpolated attributes at both ends, clipped to the clip window.
// A pixel is covered when its centre lies inside, right and bottom edges
// excluded, so that triangles sharing an edge never draw a pixel twice.
#include <algorithm>
#include <cmath>

#include "gfx/gfxio.h"
#include "gfx/rasterizer_internal.h"
#include "gfx/surface.h"

namespace raster {
namespace {

struct RasterEdge {
  Vertex a, b;
  float slope = 0;
  // Horizontal, or closer to horizontal than vertical: its attributes are
  // interpolated by x, which varies more along it.
  bool flat = false;
  float ref_x = 0, ref_y = 0;
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

RasterEdge make_edge(const Vertex& a, const Vertex& b) {
  RasterEdge e;
  e.a = a;
  e.b = b;
  const bool horizontal = a.y == b.y;
  e.slope = horizontal ? 0.0f : (a.x - b.x) / (a.y - b.y);
  e.flat = horizontal || std::fabs(a.x - b.x) > std::fabs(a.y - b.y);
  const Vertex& ref = (b.x < a.x) ? b : a;
  e.ref_x = ref.x;
  e.ref_y = ref.y;
  e.min_x = std::min(a.x, b.x);
  e.max_x = std::max(a.x, b.x);
  e.min_y = std::min(a.y, b.y);
  e.max_y = std::max(a.y, b.y);
  return e;
}

Attributes lerp(const Attributes& from, const Attributes& to, double f) {
  Attributes out;
  for (int k = 0; k < 4; ++k)
    out.c[k] = from.c[k] + static_cast<int32_t>((to.c[k] - from.c[k]) * f);
  out.u = static_cast<float>(from.u + (to.u - from.u) * f);
  out.v = static_cast<float>(from.v + (to.v - from.v) * f);
  return out;
}

Attributes attributes_of(const Vertex& p) {
  Attributes out;
  out.c[0] = p.col.b * 128;
  out.c[1] = p.col.g * 128;
  out.c[2] = p.col.r * 128;
  out.c[3] = p.col.a * 128;
  out.u = p.u;
  out.v = p.v;
  return out;
}

// The weight of b at (x, y) along the edge; a zero denominator gives a's.
double edge_fraction(const RasterEdge& e, float x, float y) {
  const double den = e.flat ? double(e.b.x) - e.a.x : double(e.b.y) - e.a.y;
  if (den == 0) return 0;
  return e.flat ? (x - e.a.x) / den : (y - e.a.y) / den;
}

}  // namespace

void collect_spans(const Vertex tri[3], const SurfaceRect& clip, const Surface& target,
                   bool textured, std::vector<RasterSpan>& spans) {
  spans.clear();
  for (int i = 0; i < 3; ++i) {
    // A coordinate that is not a number would defeat every bound below.
    if (!std::isfinite(tri[i].x) || !std::isfinite(tri[i].y)) return;
  }
  // The window keeps pixel centres strictly inside the target, so no span
  // can reach outside it whatever the clip rectangle says.
  const float L = std::max(static_cast<float>(clip.left), 0.4f);
  const float T = std::max(static_cast<float>(clip.top), 0.4f);
  const float R = std::min(static_cast<float>(double(clip.right) + 1), target.width - 0.4f);
  const float B = std::min(static_cast<float>(double(clip.bottom) + 1), target.height - 0.4f);

  const float min_x = std::min({tri[0].x, tri[1].x, tri[2].x});
  const float max_x = std::max({tri[0].x, tri[1].x, tri[2].x});
  const float min_y = std::min({tri[0].y, tri[1].y, tri[2].y});
  const float max_y = std::max({tri[0].y, tri[1].y, tri[2].y});
  if (R < min_x || max_x < L || B < min_y || max_y < T) return;

  const RasterEdge edges[3] = {make_edge(tri[0], tri[1]), make_edge(tri[1], tri[2]),
                               make_edge(tri[2], tri[0])};
  const float end_y = std::min(max_y, B);
  for (float y = std::ceil(std::max(min_y, T) + 0.5f) - 0.5f; y < end_y; y += 1.0f) {
    bool found = false;
    float lx = 0, rx = 0;
    Attributes la, ra;
    for (const RasterEdge& e : edges) {
      if (!(e.min_y <= y && y < e.max_y)) continue;
      const float x = (e.flat && e.slope == 0) ? e.min_x : e.ref_x + e.slope * (y - e.ref_y);
      if (x < min_x - 0.5f || x > max_x + 0.5f) continue;
      const Attributes at =
          lerp(attributes_of(e.a), attributes_of(e.b), edge_fraction(e, x, y));
      if (!found || x < lx) {
        lx = x;
        la = at;
      }
      if (!found || x > rx) {
        rx = x;
        ra = at;
      }
      found = true;
    }
    if (!found || lx > R || rx < L) continue;

    RasterSpan s;
    s.y = y;
    s.row = static_cast<int32_t>(y);
    s.left_x = lx;
    s.left = la;
    s.right_x = rx;
    s.right = ra;
    const double width = double(rx) - lx;
    if (lx < L) {
      s.left = lerp(la, ra, width != 0 ? (L - lx) / width : 0);
      s.left_x = L;
    }
    if (rx > R) {
      s.right = lerp(la, ra, width != 0 ? (R - lx) / width : 0);
      s.right_x = R;
    }
    if (textured) {
      // So that a coordinate of exactly 1.0 samples the last texel rather
      // than wrapping round to the first.
      constexpr float kShrink = 65535.0f / 65536.0f;
      s.left.u *= kShrink;
      s.left.v *= kShrink;
      s.right.u *= kShrink;
      s.right.v *= kShrink;
    }
    spans.push_back(s);
  }
}

}  // namespace raster
