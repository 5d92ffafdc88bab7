// Translucent 8-bit drawing: each pixel's colour is mixed in true colour from
// the draw palette and matched back to a palette index through the
// nearest-colour cache, optionally with a little error diffusion so that
// smooth translucent areas do not band.
#include <algorithm>

#include "gfx/blit_internal.h"
#include "gfx/colormatch.h"
#include "gfx/palette.h"

namespace {

struct Rgb {
  int32_t r, g, b;
};

inline int32_t mix_channel(int32_t d, int32_t s, int32_t t, int32_t mode) {
  switch (mode) {
    case blendAdd:
      return std::min(255, d + ((s * t) >> 8));
    case blendMultiply:
      return (d * (256 - t) + ((s * d * t) >> 8)) >> 8;
    default:
      return (d * (256 - t) + s * t) >> 8;
  }
}

inline Rgb mix(const RGBcolor& dc, const RGBcolor& sc, int32_t t, int32_t mode) {
  return Rgb{mix_channel(dc.r, sc.r, t, mode), mix_channel(dc.g, sc.g, t, mode),
             mix_channel(dc.b, sc.b, t, mode)};
}

}  // namespace

void blend_rect(const FramePlanes& s, const uint8_t* opacity_map, int32_t startoffset,
                const FramePlanes& d, int32_t startx, int32_t starty, int32_t w, int32_t rows,
                bool trans, const Palette16* pal16, const DrawOptions& opts) {
  // Weights above 256 would drive channels negative and index outside the
  // colour cache; an opacity above 1 draws as 1.
  const int32_t t = std::min(256, static_cast<int32_t>(opts.opacity * 256.0f));
  if (t < 1) return;
  const int32_t mode = opts.blend_mode;
  const int32_t dither = dither_mode;
  const bool diffuse = dither == 0 || dither == 1;
  // The phase is that of a checkerboard over the source buffer: it flips
  // from row to row exactly when the pitch is even.
  const int32_t row_phase_step = (s.pitch % 2 == 0) ? 1 : 0;
  int32_t row_phase = 0;

  for (int32_t r = 0; r < rows; ++r, row_phase ^= row_phase_step) {
    const int32_t y = starty + r;
    const size_t soff = size_t(startoffset) + size_t(r) * s.pitch;
    const uint8_t* sp = s.image + soff;
    const uint8_t* op = opacity_map + soff;
    uint8_t* dst = d.image + size_t(y) * d.pitch + startx;
    Rgb err{0, 0, 0};
    int32_t phase = row_phase;
    for (int32_t i = 0; i < w; ++i, phase ^= 1) {
      if (trans && !op[i]) continue;
      const uint8_t si = pal16 ? pal16->col[sp[i]] : sp[i];
      Rgb c = mix(draw_palette[dst[i]], draw_palette[si], t, mode);
      if (!diffuse) {
        dst[i] = uint8_t(nearcolor_cached(uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)));
        continue;
      }
      c.r = std::clamp(c.r + err.r, 0, 255);
      c.g = std::clamp(c.g + err.g, 0, 255);
      c.b = std::clamp(c.b + err.b, 0, 255);
      const uint8_t idx = uint8_t(nearcolor_cached(uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)));
      dst[i] = idx;
      if (phase) {
        const int32_t remaining = w - 1 - i;
        const int32_t weight = dither == 1 ? 1 : 2 + (y & remaining & 1);
        const RGBcolor& got = draw_palette[idx];
        // C++ division truncates toward zero, as the error hand-over wants.
        err = Rgb{(c.r - got.r) * weight / 4, (c.g - got.g) * weight / 4,
                  (c.b - got.b) * weight / 4};
      } else {
        err = Rgb{0, 0, 0};
      }
    }
  }
}
