// The options of a draw, passed by address to every blit and Surface copy,
// and the one global default record that most draws use.
#pragma once
#include <cstdint>

struct DrawOptions {
  int32_t scale = 1;          // integer magnification of the source; 1 = none
  uint8_t color_key0 = 0;     // Surface copies: skip transparent source pixels
  uint8_t write_mask = 0;     // also write the destination's mask from the source
  uint8_t with_blending = 0;  // draw translucently with blend_mode and opacity
  uint8_t src_alpha = 0;      // rasteriser only: a texel's alpha enters the weight
  int32_t blend_mode = 0;     // BlendMode
  int32_t tint = -1;          // rasteriser only: packed RGBcolor, -1 = opaque white
  float opacity = 1.0f;       // weight of the source, 0..1
};

enum BlendMode : int32_t {
  blendNormal = 0,    // mix
  blendAdd = 1,
  blendMultiply = 2,
};

// Sets every field of opts to its default, with the given scale.
void DrawOptions_constructor(DrawOptions& opts, int32_t scale = 1);

// The default draw options (scale 1). A Surface draw writes color_key0 into
// the record it is given, so the Surface path puts this record's color_key0
// back to 0 after every draw.
extern DrawOptions def_drawoptions;

// The matching method of translucent 8-bit drawing, copied from the game's
// general data (word 233) each time the slice tree is drawn: 0 dither with a
// varying weight, 1 dither with a fixed weight, 2 no dither.
extern int32_t dither_mode;
