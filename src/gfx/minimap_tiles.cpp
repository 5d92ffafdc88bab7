// The three ways of reducing one composed 20 x 20 map tile to the pixels of
// its minimap square.
#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/minimap.h"
#include "gfx/surface.h"

Frame* minimap_tile_scaled(Frame* tile, int32_t zoom, bool quantise) {
  Surface* full = frame_to_surface32(tile, master_palette, nullptr);
  if (!full) return nullptr;
  Surface* scaled = surface_scale(full, zoom, zoom);
  gfx_surfaceDestroy(&full);
  if (!scaled) return nullptr;
  if (!quantise) {
    Frame* result = frame_with_surface(scaled);
    gfx_surfaceDestroy(&scaled);
    return result;
  }
  return quantize_surface(scaled, master_palette, QuantizeOptions{});
}

int32_t minimap_tile_sample(int32_t x, int32_t y, double step, uint32_t& seed, Frame* tile) {
  const double r1 = simple_rand(seed);
  const double r2 = simple_rand(seed);
  // simple_rand can give exactly 1, which would reach one past the block.
  const int32_t col = std::min(static_cast<int32_t>(std::floor((x + r1) * step)), tile->w - 1);
  const int32_t row = std::min(static_cast<int32_t>(std::floor((y + r2) * step)), tile->h - 1);
  return tile->image[size_t(std::max(row, 0)) * tile->pitch + size_t(std::max(col, 0))];
}

int32_t minimap_tile_majority(int32_t x, int32_t y, int32_t zoom, Frame* tile) {
  struct Candidate {
    int32_t colour = 0;
    int32_t count = 0;
  };
  Candidate cand[3];
  int32_t rotating = 0;
  int32_t last = 0;
  const int32_t size = tile->w;   // 20: the tile's side
  const int32_t col_end = std::min((size * x + size) / zoom, tile->w);
  const int32_t row_end = std::min((size * y + size) / zoom, tile->h);
  // A vote among three candidates: a colour that keeps coming back outlasts
  // the ones that come and go.
  for (int32_t col = (size * x) / zoom; col < col_end; ++col) {
    for (int32_t row = (size * y) / zoom; row < row_end; ++row) {
      const int32_t p = tile->image[size_t(row) * tile->pitch + size_t(col)];
      last = p;
      if (p == cand[0].colour) {
        cand[0].count += 1;
      } else if (p == cand[1].colour) {
        cand[1].count += 1;
      } else if (p == cand[2].colour) {
        cand[2].count += 1;
      } else {
        Candidate& c = cand[rotating];
        c.count -= 1;
        if (c.count < 1) c = Candidate{p, 1};
        rotating = (rotating + 1) % 3;
      }
    }
  }
  Candidate best = cand[0].count >= 1 ? cand[0] : Candidate{last, 0};
  if (cand[1].count > best.count) best = cand[1];
  if (cand[2].count > best.count) best = cand[2];
  return best.colour;
}
