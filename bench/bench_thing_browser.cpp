// The thing browser's build_thing_list over 1 000 walkabout planks (a
// Container with a highlight Rectangle, a Sprite and a Text each, filtered,
// laid out in the Grid and drawn once) beside making the same slices
// plainly and drawing them once. BM_PlainPlanks reports "ours_per_peer";
// the goal is at most 1.5 (and far below the 0.25 s the browser logs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peer_ratio.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/spriteset.h"
#include "gfx/vpages.h"
#include "sliceedit/sprite_browsers.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_lookup_codes.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

namespace {

constexpr int kPlanks = 1000;

// The work sits in the initialiser of a function-local static, so it runs on the first call and
// later calls from either benchmark skip it.
void screen_up() {
  static const bool up = [] {
    set_gfxio_defaults();
    mode_setup();
    default_master_palette(master_palette);
    setdrawpalette(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
    // Built after mode_setup, so the matching mode_teardown runs at program exit and not between
    // benchmarks.
    static struct Teardown {
      ~Teardown() { mode_teardown(); }
    } teardown;
    return true;
  }();
  (void)up;
}

class ThousandWalkabouts : public SpriteBrowser {
 public:
  ThousandWalkabouts() : SpriteBrowser(sprTypeWalkabout) {}
  // The highest id is inclusive: 999 stands for ids 0 to 999, the same 1000 the plain loop makes.
  int32_t highest_id() override { return kPlanks - 1; }
};

// Times build_thing_list by itself, with open and close outside the measured call. It has to run
// before BM_PlainPlanks, which looks up the time stored here under "planks"; without it the peer
// has no ratio to report.
void BM_BuildThingList(benchmark::State& st) {
  screen_up();
  ThousandWalkabouts browser;
  browser.open(false, false, false);
  double total = 0;
  for (auto _ : st) total += peer_ratio::seconds([&] { browser.build_thing_list(); });
  browser.close();
  st.SetItemsProcessed(st.iterations() * kPlanks);
  peer_ratio::record_ours("planks", total, st);
}
BENCHMARK(BM_BuildThingList)->Unit(benchmark::kMillisecond);

void BM_PlainPlanks(benchmark::State& st) {
  screen_up();
  const SpriteTypeInfo& info = sprite_type_info(sprTypeWalkabout);
  double total = 0;
  for (auto _ : st) {
    total += peer_ratio::seconds([&] {
      Slice* list = NewSlice(nullptr);
      list->Width = 320;
      for (int id = 0; id < kPlanks; ++id) {
        Slice* plank = NewSlice(list);
        // Gives the plank the lookup code of a plank holder, though nothing in this loop searches
        // for it.
        plank->Lookup = SL_PLANK_HOLDER;
        RectangleSliceData rd;
        NewRectangleSlice(plank, rd)->Fill = 1;
        SpriteSliceData sd;
        sd.spritetype = sprTypeWalkabout;
        sd.record = id;
        Slice* sprite = NewSpriteSlice(plank, sd);
        sprite->Width = info.width;
        sprite->Height = info.height;
        TextSliceData td;
        td.s = std::to_string(id);
        UpdateTextSliceLines(NewTextSlice(plank, td));
        plank->Width = std::max(info.width, 29);
        plank->Height = info.height + 10;
        // Ten planks to a row: id 57 goes to column 7 of row 5.
        plank->X = (id % 10) * plank->Width;
        plank->Y = (id / 10) * plank->Height;
      }
      DrawSlice(list, vpage);
      // Freed inside the timed call, so the peer's time covers making, drawing and deleting the
      // slices.
      DeleteSlice(&list, 0);
    });
  }
  st.SetItemsProcessed(st.iterations() * kPlanks);
  peer_ratio::report_peer("planks", total, st);
}
BENCHMARK(BM_PlainPlanks)->Unit(benchmark::kMillisecond);

}  // namespace
