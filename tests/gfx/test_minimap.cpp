// Minimaps of small maps built here: tilesets whose tiles have known pixel
// patterns, so that each output pixel can be checked against the tile pixels
// it reduces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/maps/tilesetdata.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/minimap.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// SetUp installs this as the gfx_supports_variable_resolution hook; -1 is nonzero, so the answer
// counts as true.
int32_t variable_resolution() { return -1; }

// Pixel (x, y) of tileset tile n.
using Pattern = uint8_t (*)(int n, int x, int y);

// The steps of 7 across and 3 down make a shifted or transposed copy show up. The cast wraps at
// 256: tile 3 at (19, 19) is 120 + 133 + 57 + 1 = 311, stored as 55.
uint8_t gradient(int n, int x, int y) { return uint8_t(n * 40 + x * 7 + y * 3 + 1); }
// Each 2 x 2 block holds one colour three times and another once.
uint8_t blocks(int n, int x, int y) {
  // Tile 1 at (2, 3) gives 10 + 1 + 10 + 1 = 22, and only the odd-odd corner of that block, (3,
  // 3), gives 23.
  const uint8_t c = uint8_t(n * 10 + x / 2 + (y / 2) * 10 + 1);
  return (x % 2 == 1 && y % 2 == 1) ? uint8_t(c + 1) : c;
}
// Tiles 0 to 3 come out as 5, 35, 65 and 95, none of which equals the 9 that SetUp gives to
// uilook[0].
uint8_t solid(int n, int, int) { return uint8_t(n * 30 + 5); }

class Minimap : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    gfx_supports_variable_resolution = variable_resolution;
    reset_gfxstate_for_tests();
    reset_presentation_state();
    // The automatic zoom tests depend on this page size: their expected zooms are 320 and 200
    // divided by the map's width and height.
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    default_master_palette(master_palette);
    setpal(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    // Set after DefaultUIColors, which fills uilook and would overwrite it. The value 9 lets
    // undrawn background be told apart from a solid tile.
    uilook[0] = 9;
    mode_setup();
    // Counted after mode_setup, so that frames which exist once setup is done belong to the
    // baseline and are not taken for leaks.
    frames_at_start = live_frame_record_count();
  }
  void TearDown() override {
    // The strips belong to the fixture and must go before the count below, or they would be
    // reported as leaked frames.
    for (TilesetData& t : tilesets) frame_unload(&t.spr);
    EXPECT_EQ(live_frame_record_count(), frames_at_start) << "a Frame leaked";
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    headless_backend_uninstall();
    vpage_bitdepth = 8;
  }

  // One tileset per layer, each a 20 x 3200 strip of 160 tiles.
  void make_tilesets(int count, Pattern pattern) {
    // Assigning over the vector would lose the old strips' pointers without releasing them, so a
    // second call in one test unloads them first.
    for (TilesetData& t : tilesets) frame_unload(&t.spr);
    tilesets.assign(count, TilesetData{});
    for (TilesetData& t : tilesets) {
      t.spr = frame_new(20, 3200);
      // Tile n fills rows n * 20 to n * 20 + 19 of the strip, and the index takes the pitch to be
      // 20: pixel (3, 1) of tile 2 is at row 41, index 823.
      for (int n = 0; n < 160; ++n)
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) t.spr->image[(n * 20 + y) * 20 + x] = pattern(n, x, y);
    }
    // These point into the tilesets vector, so they are rebuilt after each assign and hold only
    // until the next one.
    pointers.clear();
    for (TilesetData& t : tilesets) pointers.push_back(&t);
  }
  // A layer whose tile (x, y) is value(x, y).
  static TileMap layer(int w, int h, int layernum, int (*value)(int, int)) {
    TileMap m;
    m.wide = w;
    m.high = h;
    m.layernum = layernum;
    m.data.resize(size_t(w) * h);
    // Tiles are stored row by row: tile (x, y) is at y * w + x, and value's result is cut to a
    // byte.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.data[size_t(y) * w + x] = uint8_t(value(x, y));
    return m;
  }
  // The pointers are borrowed: the layers vector must outlive them and must not grow while they
  // are in use.
  static std::vector<TileMap*> ptrs(std::vector<TileMap>& layers) {
    std::vector<TileMap*> out;
    for (TileMap& m : layers) out.push_back(&m);
    return out;
  }
  // Steps by pitch, not by width, since the rows of a frame may be longer than its visible part.
  static int px(Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }

  std::vector<TilesetData> tilesets;
  std::vector<TilesetData*> pointers;
  int64_t frames_at_start = 0;
  LogCapture log;
};

// Gives 1, 2 or 3 along diagonals and never 0, so neighbouring tiles differ and no test using it
// depends on how tile 0 is treated.
int checker(int x, int y) { return 1 + (x + y) % 3; }

TEST_F(Minimap, TheLargestZoomThatFitsThePageAtMostTwenty) {
  make_tilesets(1, solid);
  struct Case {
    int w, h, zoom;
  };
  // The smaller quotient decides: 320 / 100 and 200 / 60 both round down to 3, while 10 x 10
  // allows 32 across but only 20 down. For 320 x 201 the height gives 0, yet the zoom is still 1
  // and the result is taller than the page.
  for (const Case c : {Case{100, 60, 3}, Case{10, 10, 20}, Case{16, 10, 20}, Case{320, 201, 1}}) {
    std::vector<TileMap> layers{layer(c.w, c.h, 0, checker)};
    // A zoom of -1 asks create_minimap to choose; the variable is passed by reference and holds
    // the chosen zoom afterwards.
    int32_t zoom = -1;
    Frame* mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapMostCommon);
    ASSERT_NE(mm, nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(zoom, c.zoom) << c.w << "x" << c.h;
    EXPECT_EQ(mm->w, c.w * c.zoom);
    EXPECT_EQ(mm->h, c.h * c.zoom);
    // The single reference is the caller's, so the frame_unload below has to free the frame or
    // TearDown reports it.
    EXPECT_EQ(mm->refcount, 1);
    frame_unload(&mm);
  }
}

TEST_F(Minimap, MostCommonColourAtZoomTwentyCopiesEveryTilePixel) {
  make_tilesets(1, gradient);
  std::vector<TileMap> layers{layer(16, 10, 0, checker)};
  int32_t zoom = 20;
  Frame* mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapMostCommon);
  ASSERT_NE(mm, nullptr);
  // Checking all 160 tiles is not needed: the steps of 3 and 5 visit rows 0, 3, 6, 9 and columns
  // 0, 5, 10, 15, which include the last row and column.
  for (int ty = 0; ty < 10; ty += 3)
    for (int tx = 0; tx < 16; tx += 5)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          ASSERT_EQ(px(mm, tx * 20 + x, ty * 20 + y), gradient(checker(tx, ty), x, y))
              << tx << "," << ty << " " << x << "," << y;
  frame_unload(&mm);
}

TEST_F(Minimap, AtZoomTenEachPixelReducesATwoByTwoBlock) {
  make_tilesets(1, blocks);
  std::vector<TileMap> layers{layer(16, 10, 0, checker)};
  for (int32_t algo : {minimapMostCommon, minimapRandomSample}) {
    int32_t zoom = 10;
    Frame* mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, algo);
    ASSERT_NE(mm, nullptr);
    for (int ty = 0; ty < 10; ++ty)
      for (int tx = 0; tx < 16; ++tx)
        for (int j = 0; j < 10; ++j)
          for (int i = 0; i < 10; ++i) {
            // With 20 tile pixels reduced to 10, output pixel (i, j) of a tile covers tile pixels
            // 2i to 2i + 1 and 2j to 2j + 1.
            const int got = px(mm, tx * 10 + i, ty * 10 + j);
            const int n = checker(tx, ty);
            if (algo == minimapMostCommon) {
              // The top left pixel of a block always has the colour that appears three times, so
              // it is the expected majority.
              ASSERT_EQ(got, blocks(n, 2 * i, 2 * j)) << "majority " << i << "," << j;
            } else {
              // Some pixel of the same block.
              const int c = blocks(n, 2 * i, 2 * j);
              ASSERT_TRUE(got == c || got == c + 1) << "sample " << i << "," << j;
            }
          }
    frame_unload(&mm);
  }
}

TEST_F(Minimap, MajorityVoteKeepsTheFirstCandidateOnATie) {
  // At zoom 10, output pixel (0, 0) looks at only four tile pixels, with indices 0, 1, 20 and 21,
  // so the cases set just those.
  Frame* tile = frame_new(20, 20, 1, true);
  struct Case {
    uint8_t col0[2], col1[2];   // columns first: (0,0),(0,1) then (1,0),(1,1)
    int expected;
  };
  // In the first two cases each colour has two votes and the one met first wins. The third has 7
  // winning by three to one, and the last shows that colour 0 is counted like any other.
  const Case cases[] = {
      {{5, 7}, {5, 7}, 5},
      {{7, 5}, {7, 5}, 7},
      {{5, 7}, {7, 7}, 7},
      {{0, 0}, {3, 0}, 0},
  };
  for (const Case& c : cases) {
    tile->image[0] = c.col0[0];
    tile->image[20] = c.col0[1];
    tile->image[1] = c.col1[0];
    tile->image[21] = c.col1[1];
    EXPECT_EQ(minimap_tile_majority(0, 0, 10, tile), c.expected)
        << int(c.col0[0]) << int(c.col0[1]) << int(c.col1[0]) << int(c.col1[1]);
  }
  frame_unload(&tile);
}

TEST_F(Minimap, ARandomDrawOfExactlyOneStaysInsideTheTile) {
  Frame* tile = frame_new(20, 20, 1, true);
  // Wrapping at 251 instead of 256 keeps values in a byte while nearby pixels still differ, so a
  // read from the wrong place is noticed.
  for (int i = 0; i < 400; ++i) tile->image[i] = uint8_t(i % 251);
  // The seed whose next state is 2^32 - 1, so that simple_rand gives 1.
  const uint32_t a = 1103515245u;
  uint32_t inverse = a;   // right in the low 3 bits; each Newton step doubles that
  // The correct low bits go 3, 6, 12, 24, 48, so four steps would already cover 32 bits; unsigned
  // wraparound does the reduction modulo 2^32.
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  // Solves a * seed + 12345 = 2^32 - 1 for seed, modulo 2^32, by subtracting 12345 and multiplying
  // by the inverse of a.
  uint32_t seed = (0xFFFFFFFFu - 12345u) * inverse;
  // simple_rand advances the state it is given, so the check runs on a copy and leaves seed for
  // the real call.
  uint32_t probe = seed;
  ASSERT_EQ(simple_rand(probe), 1.0);
  // A draw of 1 added to 19 would point at 20, outside the tile; the last pixel is expected
  // instead, with value 399 % 251 = 148.
  EXPECT_EQ(minimap_tile_sample(19, 19, 1.0, seed, tile), tile->image[19 * 20 + 19]);
  frame_unload(&tile);
}

TEST_F(Minimap, SmoothMinimapsOnEightAndThirtyTwoBitPages) {
  make_tilesets(1, solid);
  std::vector<TileMap> layers{layer(16, 10, 0, checker)};
  // On 8-bit pages "smooth" is smooth then matched: an 8-bit result whose
  // solid tiles keep their colour.
  int32_t zoom = 4;
  Frame* mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapSmooth);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(mm->surf, nullptr);
  for (int tx = 0; tx < 4; ++tx) {
    const RGBcolor want = master_palette[solid(checker(tx, 0), 0, 0)];
    // Colours are compared, not indices, because matching may pick another index that holds the
    // same colour.
    const RGBcolor got = master_palette[px(mm, tx * 4 + 1, 2)];
    EXPECT_EQ(got.r, want.r) << tx;
    EXPECT_EQ(got.g, want.g) << tx;
    EXPECT_EQ(got.b, want.b) << tx;
  }
  frame_unload(&mm);

  // On 32-bit pages it is a 32-bit image of the same colours.
  vpage_bitdepth = 32;
  mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapSmooth);
  ASSERT_NE(mm, nullptr);
  ASSERT_NE(mm->surf, nullptr);
  ASSERT_EQ(mm->surf->format, SURFACE_32BIT);
  const RGBcolor want = master_palette[solid(checker(2, 1), 0, 0)];
  // Pixel (9, 6) lies inside tile (2, 1) at zoom 4; checker gives tile 1 there, so the colour is
  // master palette entry 35.
  const RGBcolor got = mm->surf->colors32()[(1 * 4 + 2) * mm->surf->pitch + 2 * 4 + 1];
  EXPECT_EQ(got.r, want.r);
  EXPECT_EQ(got.g, want.g);
  EXPECT_EQ(got.b, want.b);
  frame_unload(&mm);
}

int zero(int, int) { return 0; }

TEST_F(Minimap, AnUpperFirstLayerIsDrawnOverTheBackgroundColour) {
  make_tilesets(2, solid);
  // Layer 0 draws tile 0 where it holds 0; a first layer numbered 1 draws
  // nothing there, leaving UI colour 0.
  for (int32_t first : {0, 1}) {
    // With first = 0 the lower layer paints colour 5 and the zeros of layer 1 leave it visible.
    // With first = 1 neither layer paints.
    std::vector<TileMap> layers{layer(16, 10, first, zero), layer(16, 10, first + 1, zero)};
    int32_t zoom = 2;
    Frame* mm = create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapMostCommon);
    ASSERT_NE(mm, nullptr);
    EXPECT_EQ(px(mm, 5, 5), first == 0 ? solid(0, 0, 0) : uilook[0]) << first;
    frame_unload(&mm);
  }
}

TEST_F(Minimap, ATimeLimitLeavesTheRemainingRowsInTheBackgroundColour) {
  make_tilesets(1, solid);
  std::vector<TileMap> layers{layer(16, 10, 0, checker)};
  MinimapGenerator gen;
  ASSERT_TRUE(gen.constructor(ptrs(layers), pointers, nullptr, 2, minimapMostCommon));
  // The limit is already exceeded at the start, yet one row is drawn, so repeated calls make
  // progress. The test does not unload mm: gen is destroyed when the body ends, before TearDown
  // counts frames.
  Frame* mm = gen.run(-1.0);   // out of time after the first row
  EXPECT_EQ(gen.next_row, 1);
  EXPECT_EQ(px(mm, 1, 1), solid(checker(0, 0), 0, 0));
  // At zoom 2, y = 3 lies in map row 1, the first row not yet drawn.
  EXPECT_EQ(px(mm, 1, 3), uilook[0]);
  // Resumes at next_row and writes into the same frame, so mm shows the finished rows without
  // being fetched again.
  gen.run(60.0);   // and the rest
  EXPECT_EQ(gen.next_row, 10);
  EXPECT_EQ(px(mm, 1, 19), solid(checker(0, 9), 0, 0));
}

TEST_F(Minimap, FewerTilesetsThanLayersGivesNoMinimap) {
  make_tilesets(1, solid);
  std::vector<TileMap> layers{layer(16, 10, 0, checker), layer(16, 10, 1, checker)};
  headless_queue_press(1);   // dismisses the error screen
  int32_t zoom = 3;
  EXPECT_EQ(create_minimap(ptrs(layers), pointers, nullptr, zoom, minimapMostCommon), nullptr);
  EXPECT_TRUE(log.contains("MINIMAPGENERATOR.constructor: tilesets array short"));
  // A refused call leaves the caller's zoom as it was.
  EXPECT_EQ(zoom, 3);

  // No layer at all, or an empty one: nothing to size a minimap by.
  std::vector<TileMap> empty{TileMap{}};
  headless_queue_press(1);
  EXPECT_EQ(create_minimap({}, pointers, nullptr, zoom, minimapMostCommon), nullptr);
  EXPECT_TRUE(log.contains("MINIMAPGENERATOR.constructor: no map"));
  EXPECT_EQ(create_minimap(ptrs(empty), pointers, nullptr, zoom, minimapMostCommon), nullptr);

  // More tilesets than layers: the extra ones are not used.
  make_tilesets(3, solid);
  std::vector<TileMap> one{layer(16, 10, 0, checker)};
  Frame* mm = create_minimap(ptrs(one), pointers, nullptr, zoom, minimapMostCommon);
  ASSERT_NE(mm, nullptr);
  EXPECT_EQ(px(mm, 0, 0), solid(checker(0, 0), 0, 0));
  EXPECT_FALSE(log.contains("mismatched vectors"));
  frame_unload(&mm);
}

}  // namespace
