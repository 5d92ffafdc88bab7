// Rendering a long marked-up text into a clipped box. Lines below the clip
// rectangle are never laid out, so the time must stay the same when the text
// grows ten-fold below the box: compare BM_RenderClipped/1 with /10. The
// measuring of the same texts (which must read every line) is the contrast.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/clip.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"

namespace {

// About 40 wrapped lines of 320 pixels per copy, with colour, background and
// font tags.
std::string marked_up_text(int copies) {
  const std::string paragraph =
      "The ${K4}quick${K-1} brown fox jumps over the ${KB2}lazy${KB-1} dog, "
      "then ${F1}writes${F-1} a long letter home about ${K12}everything${K-1} it saw "
      "on the way: hills, rivers, ${KI9}towns${K-1} and a great many other things.\n";
  std::string text;
  for (int i = 0; i < 8 * copies; i++) text += paragraph;
  return text;
}

struct Setup {
  Setup() {
    std::vector<int32_t> bits;
    get_default_game_font(bits);
    setfont(bits);
    set_fallback_font(bits);
    page = frame_new(320, 200, 1, true);
  }
  ~Setup() {
    frame_unload(&page);
    unload_all_fonts();
  }
  Frame* page = nullptr;
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_RenderClipped(benchmark::State& state) {
  Setup& s = setup();
  const std::string text = marked_up_text(int(state.range(0)));
  for (auto _ : state) {
    // A 300 x 100 box at (10, 50): the text starts above it and runs on far
    // below it.
    setclip(10, 50, 309, 149, s.page);
    TextRenderState st;
    st.font = fonts[0];
    st.fgcolor = 15;
    render_text(s.page, st, text, 999999, 10, 20, 300, true, true);
    palette16_unload(&st.localpal);
    benchmark::DoNotOptimize(s.page->image[100 * 320 + 100]);
  }
  state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_RenderClipped)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_MeasureWhole(benchmark::State& state) {
  setup();
  const std::string text = marked_up_text(int(state.range(0)));
  for (auto _ : state) {
    XYPair size = textsize(text, 300, 0, true, -2);
    benchmark::DoNotOptimize(size);
  }
  state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_MeasureWhole)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
