// The 8-bit blitters beside memcpy of the same bytes: an opaque page copy,
// transparent sprites of 20 x 20 and 320 x 200, sprites through a Palette16,
// and blended sprites with and without dithering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/blit.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"

namespace {

// A 320 x 200 page, and sprites with a quarter of their pixels transparent.
struct Scene {
  Frame* page = nullptr;
  Frame* small = nullptr;   // 20 x 20
  Frame* large = nullptr;   // 320 x 200
  Palette16* pal = nullptr;
  Scene() {
    set_gfxio_defaults();
    RGBcolor master[256];
    default_master_palette(master);
    setdrawpalette(master);
    page = frame_new(320, 200, 1, true);
    small = sprite(20, 20);
    large = sprite(320, 200);
    pal = palette16_new();
    for (int i = 0; i < 16; ++i) pal->col[i] = uint8_t(200 - i);
  }
  static Frame* sprite(int w, int h) {
    Frame* f = frame_new(w, h, 1, true);
    for (int i = 0; i < w * h; ++i) f->image[i] = (i % 4 == 0) ? 0 : uint8_t(1 + i % 15);
    return f;
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_MemcpyPage(benchmark::State& state) {
  std::vector<uint8_t> a(320 * 200, 1), b(320 * 200);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyPage);

// The same bytes as a 20 x 20 sprite, row by row into a 320-wide page.
void BM_MemcpySpriteRows(benchmark::State& state) {
  std::vector<uint8_t> a(20 * 20, 1), b(320 * 200);
  for (auto _ : state) {
    for (int y = 0; y < 20; ++y) std::memcpy(&b[(y + 50) * 320 + 50], &a[y * 20], 20);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 400);
}
BENCHMARK(BM_MemcpySpriteRows);

void BM_OpaquePageCopy(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    frame_draw(s.large, nullptr, 0, 0, false, s.page);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 320 * 200);
}
BENCHMARK(BM_OpaquePageCopy);

// range(0): sprite size (20 or 320); range(1): 1 with the Palette16.
void BM_TransparentSprite(benchmark::State& state) {
  Scene& s = scene();
  Frame* spr = state.range(0) == 20 ? s.small : s.large;
  Palette16* pal = state.range(1) ? s.pal : nullptr;
  for (auto _ : state) {
    frame_draw(spr, pal, 0, 0, true, s.page);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * spr->w * spr->h);
}
BENCHMARK(BM_TransparentSprite)->Args({20, 0})->Args({320, 0})->Args({20, 1})->Args({320, 1});

// range(0): sprite size; range(1): the dither setting (0 varying, 2 none).
void BM_BlendedSprite(benchmark::State& state) {
  Scene& s = scene();
  Frame* spr = state.range(0) == 20 ? s.small : s.large;
  dither_mode = int32_t(state.range(1));
  DrawOptions opts;
  opts.with_blending = 1;
  opts.opacity = 0.5f;
  for (auto _ : state) {
    frame_draw(spr, nullptr, 0, 0, true, s.page, &opts);
    benchmark::ClobberMemory();
  }
  dither_mode = 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * spr->w * spr->h);
}
BENCHMARK(BM_BlendedSprite)->Args({20, 2})->Args({320, 2})->Args({20, 0})->Args({320, 0});

}  // namespace
