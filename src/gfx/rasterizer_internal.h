// Pieces shared by the rasteriser's files (not for use outside them): the one
// vertex form all three draw kinds are reduced to, scan conversion into
// spans, and the span filler.
#pragma once
#include <cstdint>
#include <vector>

#include "core/needs_gfx.h"

struct Surface;
struct SurfaceRect;

namespace raster {

// Every draw kind's vertex: unused fields stay zero.
struct Vertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  RGBcolor col;
};

// Colour channels in the order blue, green, red, alpha, each the 8-bit value
// times 128 (7 fractional bits).
struct Attributes {
  int32_t c[4] = {0, 0, 0, 0};
  float u = 0, v = 0;
};

struct RasterSpan {
  float left_x = 0;
  float y = 0;       // row centre
  int32_t row = 0;   // trunc(y)
  Attributes left;
  float right_x = 0;
  Attributes right;
};

// The covered rows of a triangle within the clip window, top to bottom.
// Textured spans get their texture coordinates scaled by 65535/65536.
void collect_spans(const Vertex tri[3], const SurfaceRect& clip, const Surface& target,
                   bool textured, std::vector<RasterSpan>& spans);

enum class DrawKind { Color, Texture, TextureColor };

// How the pixels of one triangle are made and written.
struct SpanPainter {
  DrawKind kind = DrawKind::Color;
  Surface* target = nullptr;
  Surface* texture = nullptr;
  const RGBcolor* palette = nullptr;   // an 8-bit texture's colours
  bool color_key0 = false;
  bool blend = false;
  int32_t blend_mode = 0;
  // Where the weight comes from: a constant (colour draws of an opaque
  // triangle, texture draws without source alpha) or the source's alpha.
  bool weight_from_alpha = false;
  int32_t weight = 256;   // the constant weight, or the scale of the alpha (texture draws)
};

void fill_span(const RasterSpan& span, const SpanPainter& painter);

}  // namespace raster
