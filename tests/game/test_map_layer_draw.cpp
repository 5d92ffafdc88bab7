// Drawing tile layers: which tile shows where (wrapping, the edge tile,
// holes above layer 0, the overhead passes against the pass map), animated
// tiles and their shift, transparency, the clip and the row window, layers
// whose bytes do not cover their size, one tile of every layer into a small
// Frame, and the release of layers and tilesets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/map_layer_draw.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

constexpr uint8_t kBack = 250;   // the page's colour; no tile uses it
constexpr int kPageW = 100, kPageH = 60;

// A layer whose tile at (x, y) is value(x, y).
TileMap layer_of(int wide, int high, int layernum,
                 const std::function<uint8_t(int, int)>& value) {
  TileMap tm;
  tm.wide = wide;
  tm.high = high;
  tm.layernum = layernum;
  tm.data.resize(static_cast<size_t>(wide) * high);
  for (int y = 0; y < high; ++y)
    for (int x = 0; x < wide; ++x) tm.data[static_cast<size_t>(y) * wide + x] = value(x, y);
  return tm;
}

TileMap filled(int wide, int high, int layernum, uint8_t value) {
  return layer_of(wide, high, layernum, [value](int, int) { return value; });
}

// Tile n of the strip is colour n + 1, except its top row, which is colour 0
// (transparent when drawn so).
Frame* tile_strip() {
  Frame* strip = frame_new(20, 3200, 1, true);
  for (int n = 0; n < 160; ++n) {
    std::memset(strip->image + n * 400, 0, 20);
    std::memset(strip->image + n * 400 + 20, n + 1, 380);
  }
  return strip;
}

class MapLayerDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    frames_at_start = live_frame_record_count();
    Frame* f = frame_new(kPageW, kPageH, 1, true);
    page = register_page(f);
    frame_unload(&f);
    clear();
    tileset.spr = tile_strip();
    set_default_edge_tile(0);
  }
  void TearDown() override {
    set_default_edge_tile(0);
    frame_unload(&tileset.spr);
    free_page(page);
    EXPECT_EQ(live_frame_record_count(), frames_at_start);
  }
  void clear() { frame_clear(vpage_frame(page), kBack); }
  uint8_t at(int x, int y) const {
    Frame* f = vpage_frame(page);
    return f->image[y * f->pitch + x];
  }
  // The tileset tile shown at a page pixel (below a tile's top row), -1 for
  // the background.
  int tile_at(int x, int y) const { return at(x, y) == kBack ? -1 : at(x, y) - 1; }
  void draw(const TileMap& tm, int32_t x, int32_t y, int mode = 0, const TileMap* pass = nullptr,
            bool trans = false) {
    draw_map_layer(tm, x, y, &tileset, page, trans, mode, pass);
  }

  int64_t frames_at_start = 0;
  int32_t page = -1;
  TilesetData tileset;
  LogCapture log;
};

// Value row * 16 + column: every tile of a 16 x 10 map names its place.
TileMap numbered_map(int layernum) {
  return layer_of(16, 10, layernum, [](int x, int y) { return static_cast<uint8_t>(y * 16 + x); });
}

TEST_F(MapLayerDraw, WrappingMapsRepeatOverTheirEdges) {
  set_default_edge_tile(-1);
  const TileMap tm = numbered_map(0);
  // Camera at x -5: column -1, the last column, covers pixels 0-4.
  draw(tm, -5, 0);
  EXPECT_EQ(tile_at(0, 1), 15);
  EXPECT_EQ(tile_at(4, 1), 15);
  EXPECT_EQ(tile_at(5, 1), 0);
  EXPECT_EQ(tile_at(25, 21), 17);
  // Rows wrap the same way, and far-off cameras land on the same tiles.
  clear();
  draw(tm, 16 * 20 * 3 + 20, -20);
  EXPECT_EQ(tile_at(0, 1), 9 * 16 + 1);
  EXPECT_EQ(tile_at(0, 21), 1);
  EXPECT_EQ(tile_at(99, 59), 1 * 16 + 5);
}

TEST_F(MapLayerDraw, BeyondTheEdgesOnlyLayerZeroShowsTheEdgeTile) {
  set_default_edge_tile(7);
  const TileMap pass = filled(16, 10, 0, 0);
  struct Case {
    const char* what;
    int layernum, mode;
    int want_outside;   // tile left of the map
  };
  const Case cases[] = {
      {"layer 0", 0, 0, 7},
      {"layer 0, pass without overhead tiles", 0, 1, 7},
      {"layer 0, pass of overhead tiles", 0, 2, -1},
      {"layer 1", 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    const TileMap tm = numbered_map(c.layernum);
    draw(tm, -5, 0, c.mode, &pass);
    EXPECT_EQ(tile_at(4, 1), c.want_outside);
    // Inside: layer 1 leaves its tile 0 out; mode 2 keeps no tile of a pass
    // map without overhead bits.
    EXPECT_EQ(tile_at(5, 1), c.layernum == 0 && c.mode != 2 ? 0 : -1);
    EXPECT_EQ(tile_at(25, 1), c.mode != 2 ? 1 : -1);
  }
  // Far beyond the map, in every direction.
  clear();
  draw(numbered_map(0), -1000, 5000);
  EXPECT_EQ(tile_at(50, 30), 7);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapLayerDraw, AnimatedTilesShowThePatternsTileMovedOnAndShifted) {
  struct Case {
    uint8_t value;
    int32_t range_start, cycle;
    int want;
  };
  const Case cases[] = {
      {200, 112, 3, 155},   // (200 + 112 + 3) mod 160
      {210, 0, 0, 2},       // 210 - 48 = 162 mod 160
      {160, 0, -170, 150},  // a negative cycle is taken modulo 160 first
      {255, 0, 0, 47},
      {159, 40, 9, 159},    // plain tiles never move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    clear();
    const int k = c.value >= 208 ? 1 : 0;
    tileset.anim[k].range_start = c.range_start;
    tileset.state[k].cycle = c.cycle;
    draw(filled(16, 10, 0, c.value), 0, 0);
    EXPECT_EQ(tile_at(10, 10), c.want);
    tileset.anim[k] = TileAnimPattern{};
    tileset.state[k] = TileAnimState{};
  }

  // The pixel shift moves only the animated tiles: a map of plain tile 3
  // with one animated tile at column 1, row 1 (tile 160 + 5 = 5, shifted).
  clear();
  tileset.state[0].xoff = 3;
  tileset.state[0].yoff = -2;
  const TileMap tm = layer_of(16, 10, 1, [](int x, int y) {
    return static_cast<uint8_t>(x == 1 && y == 1 ? 165 : 3);
  });
  draw(tm, 0, 0);
  EXPECT_EQ(tile_at(5, 5), 3);
  // Drawn at 23, 18: it leaves a gap where it was, reaches into the row
  // above (drawn before it) and is covered by the next column (drawn after).
  EXPECT_EQ(tile_at(22, 25), -1);
  EXPECT_EQ(tile_at(23, 25), 5);
  EXPECT_EQ(tile_at(39, 25), 5);
  EXPECT_EQ(tile_at(40, 25), 3);
  EXPECT_EQ(at(25, 18), 0);
  EXPECT_EQ(tile_at(25, 19), 5);
}

TEST_F(MapLayerDraw, OverheadPassesFollowThePassMap) {
  // The pass map covers columns 0-2 only; column 0 is overhead (bit 7),
  // columns 1 and 2 are not.
  const TileMap pass = layer_of(3, 10, 0, [](int x, int) { return uint8_t(x == 0 ? 0x80 | 0x0F : 0x0F); });
  const TileMap tm = filled(16, 10, 0, 9);
  struct Case {
    int mode;
    int overhead, plain, beyond_pass;   // tile shown at each column
  };
  const Case cases[] = {{0, 9, 9, 9}, {1, -1, 9, 9}, {2, 9, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    clear();
    draw(tm, 0, 0, c.mode, &pass);
    EXPECT_EQ(tile_at(10, 10), c.overhead);
    EXPECT_EQ(tile_at(30, 10), c.plain);
    EXPECT_EQ(tile_at(90, 10), c.beyond_pass);
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapLayerDraw, AnOverheadPassWithoutPassMapIsReportedOnce) {
  set_default_edge_tile(7);
  const TileMap tm = numbered_map(0);
  draw(tm, -5, 0, 1, nullptr);
  EXPECT_EQ(log.count("calcblock: overheadmode but passmap ptr is NULL"), 1);
  EXPECT_EQ(tile_at(4, 1), 7);    // the edge tile needs no pass map
  EXPECT_EQ(tile_at(5, 1), -1);   // tiles of the map do
  clear();
  draw(tm, -5, 0, 2, nullptr);
  EXPECT_EQ(log.count("calcblock: overheadmode but passmap ptr is NULL"), 2);
  EXPECT_EQ(tile_at(4, 1), -1);
}

TEST_F(MapLayerDraw, TransparencyHolesClipAndRowWindow) {
  // Tile 0 above layer 0 is a hole; on layer 0 it is a tile.
  draw(filled(16, 10, 1, 0), 0, 0);
  EXPECT_EQ(tile_at(10, 10), -1);
  draw(filled(16, 10, 0, 0), 0, 0);
  EXPECT_EQ(tile_at(10, 10), 0);

  // Colour 0 (each tile's top row) is drawn unless transparent.
  clear();
  draw(filled(16, 10, 0, 4), 0, 0, 0, nullptr, true);
  EXPECT_EQ(at(10, 0), kBack);
  EXPECT_EQ(tile_at(10, 1), 4);
  draw(filled(16, 10, 0, 4), 0, 0, 0, nullptr, false);
  EXPECT_EQ(at(10, 0), 0);

  // Only inside the clip; the clip is the same afterwards.
  clear();
  Frame* pf = vpage_frame(page);
  setclip(10, 10, 49, 29, pf);
  draw(filled(16, 10, 0, 4), 0, 0);
  const ClipState after = get_clip_state(pf);
  EXPECT_EQ(after.clipl, 10);
  EXPECT_EQ(after.clipb, 29);
  setclip(0, 0, 999999, 999999, pf);
  EXPECT_EQ(tile_at(9, 15), -1);
  EXPECT_EQ(tile_at(10, 15), 4);
  EXPECT_EQ(tile_at(49, 29), 4);
  EXPECT_EQ(tile_at(50, 29), -1);
  EXPECT_EQ(tile_at(20, 30), -1);

  // A window of rows 20-29: map row 0 starts at the window's top.
  clear();
  draw_map_layer(numbered_map(0), 0, 0, &tileset, page, false, 0, nullptr, 20, 10);
  EXPECT_EQ(tile_at(5, 19), -1);
  EXPECT_EQ(at(5, 20), 0);          // the top row of map row 0
  EXPECT_EQ(tile_at(25, 21), 1);
  EXPECT_EQ(tile_at(5, 30), -1);
  // A window below the page draws nothing.
  clear();
  draw_map_layer(numbered_map(0), 0, 0, &tileset, page, false, 0, nullptr, 500, -1);
  EXPECT_EQ(tile_at(5, 59), -1);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapLayerDraw, LayersAndTilesetsThatCannotBeDrawnDrawNothing) {
  // Bytes that do not cover the stated size (a layer unloaded, or built
  // from a damaged file) are never read past.
  TileMap short_layer = filled(16, 10, 0, 4);
  short_layer.data.resize(20);
  TileMap unloaded = filled(16, 10, 0, 4);
  unloaded.data.clear();
  TileMap no_size = filled(16, 10, 0, 4);
  no_size.wide = 0;
  for (const TileMap* tm : {&short_layer, &unloaded, &no_size}) draw(*tm, 0, 0);
  EXPECT_EQ(tile_at(10, 10), -1);

  // A short pass map counts as no pass map area: mode 1 draws, mode 2 not.
  TileMap short_pass = filled(16, 10, 0, 0x80);
  short_pass.data.resize(3);
  draw(filled(16, 10, 0, 4), 0, 0, 2, &short_pass);
  EXPECT_EQ(tile_at(10, 10), -1);
  draw(filled(16, 10, 0, 4), 0, 0, 1, &short_pass);
  EXPECT_EQ(tile_at(10, 10), 4);

  clear();
  TilesetData no_sprite;
  draw_map_layer(filled(16, 10, 0, 4), 0, 0, &no_sprite, page, false, 0, nullptr);
  draw_map_layer(filled(16, 10, 0, 4), 0, 0, nullptr, page, false, 0, nullptr);
  draw_map_layer(filled(16, 10, 0, 4), 0, 0, &tileset, 9999, false, 0, nullptr);
  EXPECT_EQ(tile_at(10, 10), -1);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MapLayerDraw, OneTileOfEveryLayerIntoAFrame) {
  Frame* dest = frame_new(20, 20, 1, true);
  TileMap ground = filled(16, 10, 0, 6);
  TileMap hole = filled(16, 10, 1, 0);
  TileMap upper = filled(16, 10, 2, 8);
  TilesetData other;
  other.spr = tile_strip();
  frame_clear(dest, kBack);

  // Layer 2 over layer 0 through layer 1's hole; colour 0 of the upper
  // layer is transparent, so its top row shows layer 0's.
  draw_layers_at_tile(dest, {&ground, &hole, &upper}, {&tileset, &other, &other}, 3, 4, nullptr);
  EXPECT_EQ(dest->image[5 * dest->pitch + 5], 8 + 1);
  EXPECT_EQ(dest->image[0 * dest->pitch + 5], 0);

  // An overhead tile of layer 0 hides the layers above it.
  TileMap pass = filled(16, 10, 0, 0);
  pass.data[4 * 16 + 3] = 0x80;
  draw_layers_at_tile(dest, {&ground, &upper}, {&tileset, &other}, 3, 4, &pass);
  EXPECT_EQ(dest->image[5 * dest->pitch + 5], 6 + 1);
  EXPECT_TRUE(log.error_lines().empty());

  draw_layers_at_tile(dest, {&ground}, {&tileset, &other}, 0, 0, nullptr);
  EXPECT_TRUE(log.contains("DRAW_LAYERS_AT_TILE: mismatched vectors"));
  TilesetData no_sprite;
  draw_layers_at_tile(dest, {&ground}, {&no_sprite}, 0, 0, nullptr);
  EXPECT_TRUE(log.contains("FRAME_DRAW: trying to draw from/to null frame"));
  EXPECT_EQ(dest->image[5 * dest->pitch + 5], 6 + 1);

  frame_unload(&other.spr);
  frame_unload(&dest);
}

TEST_F(MapLayerDraw, ReleasingLayersAndTilesets) {
  std::vector<TileMap> layers = {filled(16, 10, 0, 1), filled(16, 10, 1, 2)};
  unloadtilemaps(layers);
  for (const TileMap& tm : layers) {
    EXPECT_TRUE(tm.data.empty());
    EXPECT_EQ(tm.wide, 16);   // the sizes stay
  }

  // Two layers sharing one record: freed once, both slots cleared.
  auto* shared = new TilesetData;
  shared->spr = tile_strip();
  auto* own = new TilesetData;
  own->spr = tile_strip();
  std::vector<TilesetData*> tilesets = {shared, own, shared, nullptr};
  unloadmaptilesets(tilesets);
  for (TilesetData* ts : tilesets) EXPECT_EQ(ts, nullptr);
}

}  // namespace
