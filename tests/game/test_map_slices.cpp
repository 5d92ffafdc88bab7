// The map screen's slices follow the map: layer order around the walkabout
// layer, the camera's limits and the walkabout animation speed.
#include <gtest/gtest.h>

#include <vector>

#include "core/needs_gamedata.h"
#include "game/game_slices.h"
#include "game/map_screen.h"
#include "gamedata/maps/map_slices.h"
#include "gamedata/needs_game.h"
#include "menus/textbox.h"
#include "slices/slice.h"
#include "slices/types/sprite_slice.h"
#include "support/log_capture.h"

namespace {

struct MapSlices : ::testing::Test {
  void SetUp() override {
    gen.assign(gen_length, 0);
    gmap.assign(400, 0);
    setup_game_slices();
  }
  void TearDown() override {
    delete_game_slices();
    maptiles.clear();
    gmap.clear();
    mapsizetiles = {0, 0};
  }
  void load_layers(int n, int wide, int high) {
    maptiles.assign(size_t(n), TileMap{});
    for (int i = 0; i < n; ++i) {
      maptiles[size_t(i)].wide = wide;
      maptiles[size_t(i)].high = high;
      maptiles[size_t(i)].layernum = i;
      maptiles[size_t(i)].data.assign(size_t(wide) * high, 1);
    }
    mapsizetiles = {wide, high};
  }
};

TEST_F(MapSlices, LayersSortAroundTheWalkaboutLayer) {
  struct Case {
    int layers, walkabout_word;
    std::vector<int> layer_sorts;
    int walkabout, overhead, overlay;
  };
  const Case cases[] = {
      {3, 2, {0, 1, 3}, 2, 4, 5},
      {2, 9, {0, 1}, 2, 3, 4},   // beyond the layers: above them all
      {2, 0, {0, 2}, 1, 3, 4},   // clamped up to 1
  };
  for (const Case& c : cases) {
    load_layers(c.layers, 20, 12);
    gmap[31] = c.walkabout_word;
    refresh_map_slice();
    for (int j = 0; j < c.layers; ++j) EXPECT_EQ(SliceTable.MapLayer[j]->Sort, c.layer_sorts[size_t(j)]) << j;
    EXPECT_EQ(SliceTable.Walkabout->Sort, c.walkabout);
    EXPECT_EQ(SliceTable.ObsoleteOverhead->Sort, c.overhead);
    EXPECT_EQ(SliceTable.MapOverlay->Sort, c.overlay);
    // The absent layers get no tiles and are hidden.
    EXPECT_FALSE(SliceTable.MapLayer[c.layers]->Visible);
    EXPECT_EQ(SliceTable.MapRoot->Width, 400);
  }
}

TEST_F(MapSlices, WalkaboutLayeringCreatesAndDeletesTheHeroAndNPCLayers) {
  load_layers(1, 20, 12);
  gmap[16] = 2;
  refresh_map_slice();
  EXPECT_EQ(SliceTable.HeroLayer, nullptr);
  EXPECT_EQ(SliceTable.NPCLayer, nullptr);
  EXPECT_EQ(npc_layer(), SliceTable.Walkabout);
  gmap[16] = 1;
  refresh_map_slice();
  ASSERT_NE(SliceTable.HeroLayer, nullptr);
  ASSERT_NE(SliceTable.NPCLayer, nullptr);
  EXPECT_EQ(SliceTable.HeroLayer->Sort, 0);
  EXPECT_EQ(SliceTable.NPCLayer->Sort, 1);   // NPCs drawn above heroes
  EXPECT_EQ(SliceTable.Walkabout->LastChild, SliceTable.NPCLayer);
}

TEST_F(MapSlices, CameraLimits) {
  SliceTable.Root->Width = 320;
  SliceTable.Root->Height = 200;
  load_layers(1, 10, 10);
  int32_t x = 500, y = -40;
  limitcamera(x, y);
  EXPECT_EQ(x, -60);   // a narrow map is centred
  EXPECT_EQ(y, 0);
  load_layers(1, 50, 30);
  gmap[5] = 1;
  x = 1100;
  y = 0;
  limitcamera(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
}

// The text box's backdrop (gen 58) wins over the script's (gen 50) and is
// drawn with the box's own transparency; the script's is opaque; neither
// hides the slice.
TEST_F(MapSlices, TheBackdropSliceShowsTheBoxsTransparencyAndTheScriptsBackdropOpaque) {
  const LogCapture log;   // the backdrops are not in any game: reported, not waited on
  gen[100] = 5;           // backdrops 0..4
  Slice* backdrop = SliceTable.Backdrop;
  ASSERT_NE(backdrop, nullptr);
  struct Case {
    int32_t box_backdrop, script_backdrop, box_transparent;
    int visible;
    int32_t record;
    bool transparent;
  };
  const Case cases[] = {{3, 2, 1, 1, 2, true}, {3, 2, 0, 1, 2, false}, {0, 2, 1, 1, 1, false}, {0, 0, 1, 0, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box_backdrop) + " " + std::to_string(c.script_backdrop) + " " +
                 std::to_string(c.box_transparent));
    gen[58] = c.box_backdrop;
    gen[50] = c.script_backdrop;
    txt.box.backdrop_transparent = c.box_transparent;
    update_backdrop_slice();
    EXPECT_EQ(backdrop->Visible, c.visible);
    if (!c.visible) continue;
    const SpriteSliceData* d = GetSpriteSliceData(backdrop);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->record, c.record);
    EXPECT_EQ(d->trans != 0, c.transparent);
  }
  txt.box.backdrop_transparent = 0;
}

TEST(WalkaboutAnimation, TicksPerStep) {
  gen.assign(gen_length, 0);
  struct Case {
    int anim_word, tick_ms, ticks;
  };
  // A tick length of 0 is taken as the shortest tick, 5 ms.
  for (const Case& c : {Case{0, 55, 2}, Case{0, 16, 7}, Case{0, 44, 2}, Case{0, 0, 22},
                        Case{0, 1000, 1}, Case{3, 55, 3}}) {
    gen[229] = c.anim_word;
    gen[198] = c.tick_ms;
    EXPECT_EQ(wt_anim_ticks(), c.ticks) << c.tick_ms;
  }
  gen[229] = 0;
  gen[198] = 55;
  EXPECT_EQ(wt_anim_ticks_divmod(5).quot, 2);
  EXPECT_EQ(wt_anim_ticks_divmod(5).rem, 1);
}

}  // namespace
