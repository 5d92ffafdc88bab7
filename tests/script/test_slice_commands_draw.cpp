// A script draws: the slices it makes under the script layer are rendered
// with the game's slice tree onto a page and compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixtures/script_assembler.h"
#include "game/game_slices.h"
#include "gamedata/needs_game.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "script/support_scripts.h"
#include "slices/slice_draw.h"

using namespace fixtures::qs;

TEST(ScriptDrawing, ARectangleOfColourFourLandsOnExactlyItsPixels) {
  constexpr int kW = 80, kH = 40;
  constexpr uint8_t kBack = 99;
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.locals = 1;
  s.root = do_({setvar(lref(0), cmd(370, {n(50), n(20), n(-1)})),   // createrect
                cmd(379, {l(0), n(4)}), cmd(377, {l(0), n(4)}),      // fill and edge colour 4
                cmd(381, {l(0), n(-2)}),                             // no border sprites
                cmd(350, {l(0), n(10)}), cmd(351, {l(0), n(10)})});
  set.scripts.push_back(s);
  ScriptEnv env(set);
  setup_game_slices();
  env.run(1);

  Frame* f = frame_new(kW, kH, 1, true);
  frame_clear(f, kBack);
  const int page = register_page(f);
  frame_unload(&f);
  DrawSlice(SliceTable.ScriptLayer, page);
  Frame* out = vpage_frame(page);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 10 && x < 60 && y >= 10 && y < 30;
      const uint8_t got = out->image[y * out->pitch + x];
      if (got != (inside ? 4 : kBack) && wrong++ == 0)
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(got);
    }
  EXPECT_EQ(wrong, 0) << first;
  free_page(page);
  delete_game_slices();
}
