// The demo game and the map commands of enginetool, from outside: the demo
// is the same bytes every run, map-info reports what map preparation
// loaded, and map-render draws a small map exactly as its tiles say.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/sprite_lumps.h"
#include "fixtures/tileset_lumps.h"
#include "support/test_files.h"

namespace {

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The palette indices of an 8-bit BMP, top row first.
std::vector<uint8_t> bmp8_pixels(const std::string& b, int& w, int& h) {
  w = h = 0;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || uint8_t(b[28]) != 8) return {};
  const uint32_t offset = le32(b, 10);
  w = int(le32(b, 18));
  h = int(int32_t(le32(b, 22)));
  const bool bottom_up = h > 0;
  if (h < 0) h = -h;
  const size_t stride = (size_t(w) + 3) / 4 * 4;
  std::vector<uint8_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const size_t row = offset + stride * size_t(bottom_up ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint8_t(b.at(row + x));
  }
  return px;
}

TEST(MapToolCommands, TheDemoGameIsTheSameBytesEveryRun) {
  fixtures::TempDir dir("qnd_demo_same");
  ASSERT_EQ(run_enginetool(dir.path(), "make-game a").exit_code, 0);
  ASSERT_EQ(run_enginetool(dir.path(), "make-game b").exit_code, 0);
  const std::string rpg = fixtures::read_file_bytes(dir.at("a/demo.rpg"));
  ASSERT_FALSE(rpg.empty());
  EXPECT_EQ(rpg, fixtures::read_file_bytes(dir.at("b/demo.rpg")));
  EXPECT_EQ(fixtures::read_file_bytes(dir.at("a/demo.rpgdir/demo.t00")),
            fixtures::read_file_bytes(dir.at("b/demo.rpgdir/demo.t00")));
  // Both forms of the game play the same map.
  for (const char* game : {"a/demo.rpgdir", "a/demo.rpg"}) {
    CommandRun run = run_enginetool(dir.path(), std::string("map-info ") + game + " 0");
    ASSERT_EQ(run.exit_code, 0) << game;
    for (const char* line : {"name=Meadow\n", "width=24\n", "height=15\n", "layers=2\n",
                             "layer0_tileset=0\n", "npc 0 id=1 pool=0 x=160 y=100 dir=2\n",
                             "door 0 x=20 y=7\n", "link 0 src=0 dest=0 map=1\n", "gmap31=1\n",
                             "sort1=walkabout layer 1\n"})
      EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  CommandRun map1 = run_enginetool(dir.path(), "map-info a/demo.rpg 1");
  EXPECT_NE(map1.out.find("name=Cellar\n"), std::string::npos) << map1.out;
  EXPECT_NE(map1.out.find("link 0 src=0 dest=0 map=0\n"), std::string::npos) << map1.out;
  EXPECT_EQ(run_enginetool(dir.path(), "map-info a/demo.rpg 7").exit_code, 1);
  EXPECT_EQ(run_enginetool(dir.path(), "map-info a/demo.rpg x").exit_code, 1);
}

// A 16 x 10 map (the smallest) of one layer: each tile of the tileset is a pattern of its
// own, one map tile is animated (value 160 shows the pattern's first tile,
// 9, at tick 0), and the picture must hold exactly those tiles.
TEST(MapToolCommands, MapRenderDrawsEachTileOfASmallMap) {
  fixtures::TempDir dir("qnd_map_render");
  auto tile_pixel = [](int tile, int x, int y) { return uint8_t(16 + (tile * 7 + x + y * 3) % 200); };
  fixtures::Pixels page(320 * 200, 0);
  for (int tile = 0; tile < 160; ++tile)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) page[size_t(tile / 16 * 20 + y) * 320 + tile % 16 * 20 + x] = tile_pixel(tile, x, y);
  std::vector<uint8_t> tiles(160);
  std::vector<int> shown(160);
  for (int i = 0; i < 160; ++i) {
    tiles[size_t(i)] = uint8_t(i % 23 == 5 ? 160 : (i * 13) % 150 + 1);
    shown[size_t(i)] = tiles[size_t(i)] == 160 ? 9 : tiles[size_t(i)];
  }

  fixtures::GameData game = fixtures::current_game_data();
  game.prefix = "tiny";
  game.archinym_lmp = "tiny\n";
  game.gen[0] = 0;
  fixtures::TapPattern anim;
  anim.range_start = 9;
  std::string pal = fixtures::word_bytes({4, 768});
  for (int i = 0; i < 256; ++i) pal += std::string{char(i), char(255 - i), char(i / 2)};
  game.extra = {
      {"palettes.bin", pal},
      {"tiny.til", fixtures::planar_page_bytes(page)},
      {"tiny.tap", fixtures::tap_lump_bytes({anim, fixtures::TapPattern{}})},
      {"tiny.map", std::string(764, '\0')},
      {"tiny.t00", fixtures::tilemap_file_bytes(16, 10, std::string(tiles.begin(), tiles.end()))},
      {"tiny.p00", fixtures::tilemap_file_bytes(16, 10, std::string(160, '\0'))},
      {"tiny.e00", fixtures::tilemap_file_bytes(16, 10, std::string(160, '\0'))},
      {"tiny.n00", fixtures::npc_def_bytes({fixtures::new_npc_def_words()})},
      {"tiny.l00", fixtures::npc_location_bytes({})},
  };
  ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("tiny.rpgdir"), game));
  ASSERT_EQ(run_enginetool(dir.path(), "map-render tiny.rpgdir 0 out.bmp").exit_code, 0);

  const std::string bmp = fixtures::read_file_bytes(dir.at("out.bmp"));
  int w = 0, h = 0;
  const std::vector<uint8_t> px = bmp8_pixels(bmp, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  // The master palette is the game's: entry 10 is (10, 245, 5).
  EXPECT_EQ(uint8_t(bmp[54 + 10 * 4 + 2]), 10);
  EXPECT_EQ(uint8_t(bmp[54 + 10 * 4 + 1]), 245);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[size_t(y) * w + x] != tile_pixel(shown[size_t(y / 20 * 16 + x / 20)], x % 20, y % 20)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
