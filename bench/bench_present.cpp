// Presenting a 320 x 200 8-bit page enlarged into a 32-bit buffer through the
// palette, at zoom 2, 3 and 4, plain and smoothed, beside a memcpy of the
// same number of output bytes (the floor any presentation pays).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/smoothzoom.h"

namespace {

// Enlarges a generated page through a palette and, for comparison, copies a buffer as large as the
// result. Both benchmarks report bytes per second of 32-bit output, so their rates compare
// directly at the same zoom. The source page is built once and shared by the zoom and smoothing
// runs, while the output buffers are allocated before timing starts.
constexpr int kW = 320, kH = 200;

struct Page {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kW * kH);
  std::vector<RGBcolor> palette = std::vector<RGBcolor>(256);
  Page() {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels[y * kW + x] = static_cast<uint8_t>((x / 3 + y / 5) & 255);
    for (int i = 0; i < 256; ++i) palette[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  }
};

void BM_Present8To32(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  const int smooth = static_cast<int>(state.range(1));
  static Page page;
  // At zoom 2 this is 640 x 400 = 256000 pixels, or 1024000 bytes.
  std::vector<uint32_t> dest(static_cast<size_t>(kW) * zoom * kH * zoom);
  for (auto _ : state) {
    smoothzoomblit_8_to_32(page.pixels.data(), dest.data(), kW, kH, kW * zoom, zoom, smooth,
                           page.palette.data());
    benchmark::DoNotOptimize(dest.data());
    // Makes the compiler assume the buffer is read, so that it can't drop the writes.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(dest.size() * 4));
}
BENCHMARK(BM_Present8To32)->ArgsProduct({{2, 3, 4}, {0, 1}})->ArgNames({"zoom", "smooth"});

void BM_MemcpyOutputBytes(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  std::vector<uint32_t> from(static_cast<size_t>(kW) * zoom * kH * zoom, 0x123456);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(to.size() * 4));
}
BENCHMARK(BM_MemcpyOutputBytes)->Arg(2)->Arg(3)->Arg(4)->ArgName("zoom");

}  // namespace
