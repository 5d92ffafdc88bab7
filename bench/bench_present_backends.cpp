// gfx_present of a 320 x 200 8-bit page at zoom 2 and 4 on the framebuffer
// back end beside the SDL back end, both on SDL's dummy video driver; the
// "fb_over_sdl" counter of the fb runs is its time per page over the SDL
// back end's at the same zoom (goal: at most 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "backends/backend_choice.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "gfx/surface.h"
#include "support/backends_state_hooks.h"

namespace {

std::map<int, double> sdl_ns_per_page;   // by zoom

// Starts the back end at the zoom; false when it does not start.
bool start(const char* name, int zoom) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  reset_backend_choice();
  GfxBackendInfo* rec = lookup_gfx_backend(name);
  if (!rec || !load_gfx_backend(rec)) return false;
  gfx_setoption("zoom", std::to_string(zoom).c_str());
  char info[512] = {};
  return gfx_init(PostTerminateSignal, "FB_PROGRAM_ICON", info, 511) != 0;
}

void present_on(benchmark::State& state, const char* name) {
  const int zoom = static_cast<int>(state.range(0));
  if (!start(name, zoom)) {
    state.SkipWithError("the back end did not start");
    return;
  }
  Surface* page = nullptr;
  gfx_surfaceCreate(320, 200, 0, 0, &page);
  for (int i = 0; i < 320 * 200; ++i) page->pixels8()[i] = static_cast<uint8_t>(i * 7);
  BackendPalette palette;
  for (int i = 0; i < 256; ++i) palette.col[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
  gfx_present(page, &palette);   // the first present may open the screen
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    GFX_ENTER(benchmark::DoNotOptimize(gfx_present(page, &palette)));
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                    double(state.iterations());
  if (std::string(name) == "sdl") {
    sdl_ns_per_page[zoom] = ns;
  } else if (sdl_ns_per_page.count(zoom)) {
    state.counters["fb_over_sdl"] = ns / sdl_ns_per_page[zoom];
  }
  gfx_surfaceDestroy(&page);
  gfx_close();
  reset_backend_choice();
  set_gfxio_defaults();
}

void BM_PresentSdl(benchmark::State& state) { present_on(state, "sdl"); }
void BM_PresentFb(benchmark::State& state) { present_on(state, "fb"); }
// The SDL runs come first so that the fb runs can give the ratio.
BENCHMARK(BM_PresentSdl)->Arg(2)->Arg(4)->ArgName("zoom");
BENCHMARK(BM_PresentFb)->Arg(2)->Arg(4)->ArgName("zoom");

}  // namespace
