// The map overview: the current map's minimap centred in a box, and a
// marker on the given position that blinks until a key is pressed.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/needs_game.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "menus/menu_activate.h"
#include "menus/support_input.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"

namespace {

constexpr int kEsc = 1;
constexpr uint8_t kTileColour = 40, kSelected = 77;

class MinimapScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    uilook[3] = kSelected;
    saved_gen_ = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    gen[221] = 2;  // most common colour: an 8-bit minimap
    gen[235] = 0;
    // An 8 x 5 map of one solid tile.
    tileset_.spr = frame_new(20, 3200);
    frame_clear(tileset_.spr, kTileColour);
    saved_tilesets_ = maptilesets;
    maptilesets.fill(nullptr);
    maptilesets[0] = &tileset_;
    saved_tiles_ = maptiles;
    TileMap layer;
    layer.wide = 8;
    layer.high = 5;
    layer.data.assign(40, 0);
    maptiles = {layer};
  }
  void TearDown() override {
    maptiles = saved_tiles_;
    maptilesets = saved_tilesets_;
    frame_unload(&tileset_.spr);
    gen = saved_gen_;
  }
  TilesetData tileset_;
  std::array<TilesetData*, 16> saved_tilesets_{};
  std::vector<TileMap> saved_tiles_;
  std::vector<int32_t> saved_gen_;
  test_support::HeadlessScreen screen_;
};

TEST_F(MinimapScreen, CentredMapWithABlinkingMarkerUntilAKey) {
  // 8 x 5 tiles fit 320 x 200 at zoom 20 (the largest): 160 x 100 at
  // (80, 50). The marker is tile (2, 1): pixel position 45, 25 rounds to it.
  headless_queue_step({});
  headless_queue_press(kEsc);
  const int presents_before = headless_present_count();
  minimap_screen(XYPair{45, 25});
  const int frames = headless_present_count() - presents_before;
  ASSERT_GE(frames, 1);
  EXPECT_EQ(headless_queued_steps(), 0) << "the key ended the screen";
  EXPECT_EQ(headless_pixel_index(80, 50), kTileColour) << "the map's top-left tile";
  EXPECT_EQ(headless_pixel_index(239, 149), kTileColour) << "and its bottom-right";
  EXPECT_NE(headless_pixel_index(79, 100), kTileColour) << "the box edge left of it";
  const int marker = headless_pixel_index(80 + 2 * 20 + 5, 50 + 1 * 20 + 5);
  EXPECT_TRUE(marker == kSelected || marker == 0) << marker;
  EXPECT_EQ(headless_pixel_index(80 + 1 * 20 + 5, 50 + 1 * 20 + 5), kTileColour) << "only that tile is marked";
}

TEST_F(MinimapScreen, AMarkerHalfwayBetweenTilesGoesToTheEvenOne) {
  // 50 / 20 = 2.5 goes to tile 2 (not 3), 30 / 20 = 1.5 to tile 2.
  headless_queue_step({});
  headless_queue_press(kEsc);
  minimap_screen(XYPair{50, 30});
  const int marker = headless_pixel_index(80 + 2 * 20 + 5, 50 + 2 * 20 + 5);
  EXPECT_TRUE(marker == kSelected || marker == 0) << marker;
  EXPECT_EQ(headless_pixel_index(80 + 3 * 20 + 5, 50 + 2 * 20 + 5), kTileColour) << "not the tile right of it";
}

TEST_F(MinimapScreen, AMapWithoutTilesShowsNothingAndReturns) {
  maptiles.clear();
  const int presents_before = headless_present_count();
  minimap_screen(XYPair{0, 0});
  EXPECT_EQ(headless_present_count(), presents_before);
}

}  // namespace
