// Colour matching: the exhaustive weighted search, the colour split tree and
// the draw palette's index and cache, dithering and quantising.
#include "gfx/colormatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "fixtures/lumps.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "support/core_state_hooks.h"
#include "support/gfx_state_hooks.h"

namespace {

// Takes red first although RGBcolor is filled blue first, so the tests can write colours in the
// usual order. Alpha is 0 unless given.
RGBcolor rgb(int r, int g, int b, int a = 0) {
  return RGBcolor{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// Gives 0xRRGGBB without alpha, so two colours that differ only in alpha compare equal.
int32_t packed(const RGBcolor& c) { return (c.r << 16) | (c.g << 8) | c.b; }

// 256 distinct colours spread over the cube.
void distinct_palette(RGBcolor pal[256]) {
  // Multiplying by an odd number modulo 256 hits each value once, so red alone already makes the
  // entries distinct. Entry 1 is (37, 112, 7).
  for (int i = 0; i < 256; ++i) pal[i] = rgb((i * 37) & 0xFF, (i * 101 + 11) & 0xFF, (i * 7) & 0xFF);
}

// A hint or exclude of -1 means there is none. exclude is a palette index, and the search leaves
// out the colour found there, not just that one entry.
struct ColourCase {
  const char* what;
  int r, g, b, firstindex, hint, exclude;
  int expected;
};

TEST(NearestPaletteColour, TableOfCases) {
  RGBcolor pal[256];
  // Light grey fills the unused entries, far from the colours asked for, so they do not win by
  // accident.
  for (auto& c : pal) c = rgb(250, 250, 250);
  pal[2] = rgb(100, 100, 102);
  pal[9] = rgb(100, 100, 98);    // as far from (100, 100, 100) as entry 2
  pal[7] = rgb(10, 20, 30);
  pal[200] = rgb(10, 20, 30);    // the same colour again, higher up
  pal[40] = rgb(0, 0, 0, 0);
  pal[41] = rgb(0, 0, 0, 0);     // same 32-bit value as 40
  pal[42] = rgb(0, 0, 0, 9);     // same colour, other alpha
  // For red 300 the weights of the next test give entry 43 about 14341 and entry 44 about 26933.
  // Clamped to 255 it would be 8100 against about 7246, and entry 44 would win.
  pal[43] = rgb(255, 45, 0);     // nearer to red 300 than entry 44 only when the
  pal[44] = rgb(205, 0, 0);      // red difference is taken from 300, not 255

  const ColourCase cases[] = {
      {"exact colour", 10, 20, 30, 0, -1, -1, 7},
      {"a hint holding the exact colour wins over a lower exact entry", 10, 20, 30, 0, 200, -1,
       200},
      {"a hint below firstindex is not taken", 10, 20, 30, 100, 7, -1, 200},
      {"a hint that does not match exactly only searches", 10, 20, 30, 0, 9, -1, 7},
      {"equal distances: the lower index", 100, 100, 100, 0, -1, -1, 2},
      {"firstindex hides the lower of a tie", 100, 100, 100, 3, -1, -1, 9},
      {"firstindex above 255 gives 0", 10, 20, 30, 256, -1, -1, 0},
      {"exclude skips every entry with the same 32-bit value", 0, 0, 0, 0, -1, 40, 42},
      {"the excluded entry's alpha is part of the match", 0, 0, 0, 0, -1, 42, 40},
      {"exclude also skips an exact match", 10, 20, 30, 0, -1, 200, 40},
      {"out-of-range red: differences use the value as given", 300, 0, 0, 0, -1, -1, 43},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearest_palette_colour(pal, c.r, c.g, c.b, c.firstindex, c.hint, c.exclude),
              c.expected)
        << c.what;
  }
}

TEST(NearestPaletteColour, WeightedDistanceFavoursGreenAndRedAtBrightReds) {
  // Green differences weigh 4; red ones weigh more the redder the pair.
  EXPECT_EQ(weighted_colour_distance(0, 10, 0, 0, 0, 0), 400);
  // The red mean is 5, so this is 51700 >> 8 = 201, about half of what the same step costs in
  // green.
  EXPECT_EQ(weighted_colour_distance(10, 0, 0, 0, 0, 0), (100 * (5 + 512)) >> 8);
  // The blue weight shrinks as the red mean grows. At mean 0 it is at its highest: 76700 >> 8 =
  // 299.
  EXPECT_EQ(weighted_colour_distance(0, 0, 10, 0, 0, 0), (100 * (767 - 0)) >> 8);
  // The same red step of 10 near full red has a mean of 250 and costs 297 instead of 201.
  EXPECT_EQ(weighted_colour_distance(255, 0, 0, 245, 0, 0), (100 * (250 + 512)) >> 8);
  // Red 10 away and blue 10 away are not the same distance on a red ground.
  RGBcolor pal[256];
  for (auto& c : pal) c = rgb(0, 255, 0);
  pal[1] = rgb(240, 0, 10);   // red off by 10 (weighted by the high red mean)
  pal[2] = rgb(250, 0, 0);    // blue off by 10 (weighted down)
  // Entry 1 costs (100 * 757) >> 8 = 295 and entry 2 costs (100 * 517) >> 8 = 201, so the blue
  // error is the cheaper one.
  EXPECT_EQ(nearest_palette_colour(pal, 250, 0, 10, 0), 2);
}

TEST(NearestPaletteColour, OfEntryIncludesTheEntryItself) {
  RGBcolor pal[256];
  for (auto& c : pal) c = rgb(255, 255, 255);
  pal[5] = rgb(1, 2, 3);
  pal[30] = rgb(1, 2, 3);
  // The last argument is the first index searched. From 0 the lower twin at 5 is found, from 6
  // only entry 30 itself is left, and from 256 nothing remains, which gives 0.
  EXPECT_EQ(nearcolor_of_entry(pal, 30, 0), 5);
  EXPECT_EQ(nearcolor_of_entry(pal, 30, 6), 30);
  EXPECT_EQ(nearcolor_of_entry(pal, 5, 256), 0);
}

// ---- The colour split tree -----------------------------------------------------------

TEST(ColourSplitTree, SolidColourIsNeverSplit) {
  std::vector<RGBcolor> px(50, rgb(12, 34, 56, 255));
  NearColorTree tree;
  gif_make_palette(tree, px.data(), int32_t(px.size()), 8);
  // Fifty equal pixels have no range to divide, so one leaf remains although 8 bits would allow
  // many more.
  EXPECT_EQ(tree.heap_count, 1);
  // Entry 0 is kept back as black with alpha 0; the leaves use the entries from 1 on.
  EXPECT_EQ(packed(tree.palette.colors[0]), 0);
  EXPECT_EQ(tree.palette.colors[0].a, 0);
  EXPECT_EQ(packed(tree.palette.colors[1]), 0x0C2238);
  for (int32_t q : {0x000000, 0xFFFFFF, 0x0C2238}) {
    // The search improves on the distance and index passed in. d therefore starts high, so that
    // the first leaf reached replaces it.
    int32_t d = 1000000, b = 0;
    nearcolor_tree_search(tree, rgb((q >> 16) & 255, (q >> 8) & 255, q & 255), d, b);
    EXPECT_EQ(b, 1);
  }
}

TEST(ColourSplitTree, EmptyRangeIsABlackLeaf) {
  NearColorTree tree;
  // With a count of 0 the null pointer is acceptable, as there are no pixels to read.
  gif_make_palette(tree, nullptr, 0, 8);
  EXPECT_EQ(tree.heap_count, 1);
  EXPECT_EQ(packed(tree.palette.colors[1]), 0);
}

TEST(ColourSplitTree, ColoursOneBlueStepApartGetLeavesOfTheirOwn) {
  std::vector<RGBcolor> px = {rgb(50, 60, 70), rgb(50, 60, 71), rgb(50, 60, 70), rgb(50, 60, 71)};
  NearColorTree tree;
  gif_make_palette(tree, px.data(), 4, 8);
  // A range of a single step is still worth a split, although each colour occurs twice.
  ASSERT_EQ(tree.heap_count, 2);
  for (int blue : {70, 71}) {
    int32_t d = 1000000, b = 0;
    nearcolor_tree_search(tree, rgb(50, 60, blue), d, b);
    // A distance of 0 shows that the leaf holds the colour itself and not an average of the two.
    EXPECT_EQ(d, 0);
    EXPECT_EQ(tree.palette.colors[b].b, blue);
  }
}

TEST(ColourSplitTree, BudgetGoesToTheHeaviestRangeAndAveragesRound) {
  // A: 100 pixels, blue range 10 (priority 1000). B: 2 pixels, blue range 20
  // (priority 40). With three colours A is split, B is averaged.
  std::vector<RGBcolor> px;
  for (int i = 0; i < 100; ++i) px.push_back(i % 2 ? rgb(0, 0, 10) : rgb(0, 0, 0));
  px.push_back(rgb(255, 255, 255));
  px.push_back(rgb(255, 255, 234));
  NearColorTree tree;
  // Two bits give four entries, and with entry 0 kept back three leaves remain.
  gif_make_palette(tree, px.data(), int32_t(px.size()), 2);
  ASSERT_EQ(tree.heap_count, 3);
  // A set, because the order in which the leaves get their entries does not matter here.
  std::set<int32_t> colours;
  for (int k = 1; k <= 3; ++k) colours.insert(packed(tree.palette.colors[k]));
  // (255 + 234 + 1) div 2 = 245: the average rounds half up.
  EXPECT_EQ(colours, (std::set<int32_t>{0x000000, 0x00000A, 0xFFFFF5}));
}

// ---- The draw palette's index -----------------------------------------------------------

class DrawPaletteIndex : public ::testing::Test {
 protected:
  // The draw palette, its tree and the answer cache are shared by the whole module. Without a
  // reset on both sides a test could be answered from the palette of the one before.
  void SetUp() override { reset_colormatch_module(); }
  void TearDown() override { reset_colormatch_module(); }
};

TEST_F(DrawPaletteIndex, AnswersEveryDistinctEntryButNeverIndexZero) {
  RGBcolor pal[256];
  distinct_palette(pal);
  // 8 bits and a first index of 1: entry 0 is left out because the drawing code must not get it as
  // an answer.
  NearColorTree* tree = nearcolor_tree_new(pal, 8, 1);
  ASSERT_NE(tree, nullptr);
  // Entry 0 shares a leaf with entry 1, so 255 distinct colours fit the 255
  // leaves and each one is found exactly.
  for (int i = 1; i < 256; ++i) EXPECT_EQ(nearcolor_tree_query(tree, packed(pal[i])), i) << i;
  // Even the exact colour of entry 0 has to be answered with some other entry.
  EXPECT_NE(nearcolor_tree_query(tree, packed(pal[0])), 0);
  // A fixed seed repeats the same queries on each run with the same C library.
  srand(7);
  for (int n = 0; n < 2000; ++n) EXPECT_NE(nearcolor_tree_query(tree, rand() & 0xFFFFFF), 0);
  // Freeing also clears the caller's pointer, which the next line checks.
  nearcolor_tree_free(tree);
  EXPECT_EQ(tree, nullptr);
}

TEST_F(DrawPaletteIndex, AnswersAreCloseToTheExhaustiveSearch) {
  RGBcolor pal[256];
  distinct_palette(pal);
  NearColorTree* tree = nearcolor_tree_new(pal, 8, 1);
  srand(11);
  // The pruning is the same on every axis, so the tree may miss the true
  // nearest colour, but never by much.
  for (int n = 0; n < 2000; ++n) {
    const RGBcolor q = rgb(rand() & 255, rand() & 255, rand() & 255);
    // Fixed weights of 3 for blue, 4 for green and 2 for red, unlike weighted_colour_distance,
    // whose weights move with the red mean.
    auto dist = [&](int i) {
      const int db = pal[i].b - q.b, dg = pal[i].g - q.g, dr = pal[i].r - q.r;
      return 3 * db * db + 4 * dg * dg + 2 * dr * dr;
    };
    // The reference search leaves out entry 0 as well, since the tree cannot answer with it.
    int best = 1;
    for (int i = 2; i < 256; ++i) best = dist(i) < dist(best) ? i : best;
    const int got = nearcolor_tree_query(tree, packed(q));
    // The fixed 192 is needed when the best distance is 0 or tiny and doubling it gives no room.
    // It equals a blue error of 8 steps.
    EXPECT_LE(dist(got), 2 * dist(best) + 3 * 64) << n;
  }
  nearcolor_tree_free(tree);
}

TEST_F(DrawPaletteIndex, NearestMasterColourClampsAndUsesTheDrawPalette) {
  RGBcolor pal[256];
  distinct_palette(pal);
  pal[77] = rgb(255, 0, 128);
  setdrawpalette(pal);
  // 300 is cut to 255 and -5 to 0, which makes the query exactly the colour of entry 77.
  EXPECT_EQ(nearest_master_color(300, -5, 128), 77);
  EXPECT_EQ(nearest_master_color(255, 0, 128), 77);
}

TEST_F(DrawPaletteIndex, SetpalRebuildsTheIndexAndClearsTheCache) {
  RGBcolor pal[256];
  for (auto& c : pal) c = rgb(200, 200, 200);
  pal[5] = rgb(0, 0, 0);
  setpal(pal);
  // Near black, so the single black entry wins over the grey ones. The call also stores the answer
  // for the check below.
  EXPECT_EQ(nearcolor_cached(1, 1, 1), 5);
  const uint32_t key = nearcolor_cache_key(1, 1, 1);
  EXPECT_EQ(nearcolor_cache[key], 5);

  // Black moves from entry 5 to entry 9, so an answer kept from the old palette would now be
  // visibly wrong.
  pal[5] = rgb(200, 200, 200);
  pal[9] = rgb(0, 0, 0);
  setpal(pal);
  // 0 marks an empty slot. That works because index 0 is not given as an answer.
  EXPECT_EQ(nearcolor_cache[key], 0) << "a palette change must forget old answers";
  EXPECT_EQ(nearcolor_cached(1, 1, 1), 9);

  // Makes sure the slot is filled, so the 0 expected below can only come from setdrawpalette.
  nearcolor_cached(1, 1, 1);
  setdrawpalette(pal);
  EXPECT_EQ(nearcolor_cache[key], 0);
}

TEST_F(DrawPaletteIndex, CacheLooksUpTheCentreOfTheKeyCell) {
  RGBcolor pal[256];
  for (auto& c : pal) c = rgb(255, 255, 255);
  pal[1] = rgb(0, 0, 0);
  // A cell spans 8 steps of red and blue and 4 of green, so (0, 0, 0) to (7, 3, 7) share one key.
  // Entry 1 matches the first of these exactly and still loses.
  pal[2] = rgb(3, 1, 3);   // the centre of the cell of (0, 0, 0)
  setpal(pal);
  // (0, 0, 0) itself is answered with the entry nearest to its cell's centre.
  EXPECT_EQ(nearcolor_cached(0, 0, 0), 2);
  EXPECT_EQ(nearcolor_cached(7, 3, 7), 2);   // same cell, cached answer
}

// ---- Dithering and quantising ---------------------------------------------------------------

// 16 grey levels 0, 17, ... 255 in entries 0..15, the rest white.
void grey_palette(RGBcolor pal[256]) {
  // The 16th level is 15 * 17 = 255, the same white as the filler, so the palette holds 16
  // different colours in all.
  for (int i = 0; i < 256; ++i) pal[i] = rgb(255, 255, 255);
  for (int i = 0; i < 16; ++i) pal[i] = rgb(i * 17, i * 17, i * 17);
}

TEST(DitherImage, GradientUsesOnlyAllowedEntriesAndKeepsItsBrightness) {
  RGBcolor pal[256];
  grey_palette(pal);
  const int w = 128, h = 8;
  std::vector<RGBcolor> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(rgb(x * 2, x * 2, x * 2, 255));
  // 0xEE is 238 and lies outside the allowed 1..15, so a pixel that was not written fails the
  // check below.
  std::vector<uint8_t> out(w * h, 0xEE);
  // The arguments after out keep the given palette, allow 4 bits, start at entry 1 and set the
  // dither limit to 50.
  dither_image(px.data(), w, h, out.data(), false, pal, 4, 1, 50);
  // The limit is passed on through a module variable, so it remains set after the call.
  EXPECT_EQ(gif_dither_limit, 50);
  for (uint8_t v : out) {
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 15);
  }
  // Error diffusion keeps the mean brightness of a column band close to the
  // input's, which a plain nearest mapping would not for in-between greys.
  for (int band = 1; band < 8; ++band) {
    // The first band is left out: black is not allowed, so its darkest pixels can only become 17
    // and its mean has to rise.
    double want = 0, got = 0;
    for (int y = 0; y < h; ++y)
      for (int x = band * 16; x < band * 16 + 16; ++x) {
        // Red stands for the brightness, as the three channels are equal in a grey.
        want += px[y * w + x].r;
        got += pal[out[y * w + x]].r;
      }
    // Each band averages 16 * 8 = 128 pixels, enough for the diffused errors to even out within 4
    // steps.
    EXPECT_NEAR(got / (16 * h), want / (16 * h), 4.0) << "band " << band;
  }
}

TEST(DitherImage, FlatInBetweenGreyMixesTwoEntriesOnlyWhenDithering) {
  RGBcolor pal[256];
  grey_palette(pal);
  const int w = 32, h = 32;
  // With 25 the nearest levels are entry 1 (17) and entry 2 (34), and neither is exact, so each
  // pixel leaves an error to pass on.
  std::vector<RGBcolor> px(w * h, rgb(25, 25, 25, 255));   // between 17 and 34
  std::vector<uint8_t> out(w * h);
  // firstindex 1 leaves 15 distinct colours for the 15 leaves of 4 bits.
  dither_image(px.data(), w, h, out.data(), false, pal, 4, 1, 50);
  EXPECT_EQ(std::set<uint8_t>(out.begin(), out.end()), (std::set<uint8_t>{1, 2}));
  dither_image(px.data(), w, h, out.data(), false, pal, 4, 1, 0);
  // A limit of 0 passes no error on, so equal pixels all get the same entry.
  EXPECT_EQ(std::set<uint8_t>(out.begin(), out.end()).size(), 1u);
}

TEST(DitherImage, OptimizeBuildsThePaletteFromTheImage) {
  RGBcolor pal[256];
  grey_palette(pal);
  std::vector<RGBcolor> px;
  for (int i = 0; i < 30; ++i)
    px.push_back(i % 3 == 0 ? rgb(200, 10, 10, 255) : i % 3 == 1 ? rgb(10, 200, 10, 255)
                                                                  : rgb(10, 10, 200, 255));
  std::vector<uint8_t> out(px.size());
  // The palette is an output here: the grey levels in pal are replaced by colours taken from the
  // image.
  dither_image(px.data(), 6, 5, out.data(), true, pal, 8, 0, 0);
  EXPECT_EQ(packed(pal[0]), 0);
  // The finished palette is opaque throughout, also in the reserved black entry, which had alpha 0
  // in the bare tree.
  EXPECT_EQ(pal[0].a, 255);
  for (size_t i = 0; i < px.size(); ++i) {
    EXPECT_NE(out[i], 0);
    // Three colours fit the leaves with room to spare, so the mapping loses nothing.
    EXPECT_EQ(packed(pal[out[i]]), packed(px[i]));
    EXPECT_EQ(pal[out[i]].a, 255);
  }
}

class Quantize : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    reset_colormatch_module();
  }
  void TearDown() override { reset_colormatch_module(); }

  // px must hold w * h colours. The tests do not destroy the Surface, because quantize_surface
  // takes it over and clears their pointer.
  Surface* surface32(int w, int h, const std::vector<RGBcolor>& px) {
    Surface* s = nullptr;
    EXPECT_EQ(gfx_surfaceCreate(w, h, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &s), 0);
    for (int i = 0; i < w * h; ++i) s->colors32()[i] = px[i];
    return s;
  }
};

TEST_F(Quantize, TransparencyAndExactColours) {
  RGBcolor pal[256];
  for (auto& c : pal) c = rgb(128, 128, 128);
  pal[0] = rgb(0, 0, 0);
  pal[3] = rgb(255, 0, 0);
  pal[4] = rgb(0, 255, 0);
  // Counted before the Surface is made, so an equal count afterwards proves that it was released.
  const int live = live_surface_count();
  Surface* s = surface32(4, 1, {rgb(0, 0, 0, 0),       // alpha 0 (entry 0's colour)
                                rgb(255, 0, 0, 0),     // alpha 0 (entry 3's colour)
                                rgb(0, 255, 0, 255),   // the transparent colour
                                rgb(255, 0, 0, 255)});
  QuantizeOptions opts;
  opts.firstindex = 1;
  // Written as 0xRRGGBB, so this is the pure green of entry 4. Such pixels must become 0 although
  // the palette has an exact match.
  opts.transparent = 0x00FF00;
  Frame* f = quantize_surface(s, pal, opts);
  EXPECT_EQ(s, nullptr) << "the Surface is always released";
  EXPECT_EQ(live_surface_count(), live);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->w, 4);
  // The first two pixels have alpha 0, the third has the transparent colour, and only the last is
  // looked up, giving 3. The 0 is allowed in spite of firstindex 1.
  EXPECT_EQ(std::vector<uint8_t>(f->image, f->image + 4), (std::vector<uint8_t>{0, 0, 0, 3}));
  frame_unload(&f);
}

TEST_F(Quantize, FastUsesTheDrawPaletteWhateverPaletteIsPassed) {
  RGBcolor draw[256], other[256];
  // The two palettes differ only in where they hold the test colour, so the index in the result
  // tells which one was used.
  for (int i = 0; i < 256; ++i) draw[i] = other[i] = rgb(128, 128, 128);
  draw[9] = rgb(10, 200, 30);
  other[4] = rgb(10, 200, 30);
  setdrawpalette(draw);
  Surface* s = surface32(1, 1, {rgb(10, 200, 30, 255)});
  QuantizeOptions opts;
  opts.fast = true;
  Frame* f = quantize_surface(s, other, opts);
  ASSERT_NE(f, nullptr);
  // An answer of 4 would mean that the palette passed in had been searched.
  EXPECT_EQ(f->image[0], 9);
  frame_unload(&f);
}

TEST_F(Quantize, DitheredPixelsWithAlphaZeroBecomeZero) {
  RGBcolor pal[256];
  grey_palette(pal);
  std::vector<RGBcolor> px(16, rgb(120, 120, 120, 255));
  // A single transparent pixel amid equal neighbours, so a wrong treatment of it or of those
  // around it shows up.
  px[5].a = 0;
  Surface* s = surface32(4, 4, px);
  QuantizeOptions opts;
  opts.dither = true;
  opts.dither_limit = 50;
  opts.firstindex = 1;
  Frame* f = quantize_surface(s, pal, opts);
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 16; ++i) {
    if (i == 5) {
      EXPECT_EQ(f->image[i], 0);
    } else {
      // 120 lies between entry 7 (119) and entry 8 (136), so diffusion may use either but nothing
      // further away.
      EXPECT_GE(f->image[i], 7);
      EXPECT_LE(f->image[i], 8);
    }
  }
  frame_unload(&f);
}

TEST_F(Quantize, EightBitSurfaceIsRefused) {
  fixtures::TempDir dir("qnd_quantize");
  // The refusal is reported through the debug log. Its state is reset before log_dir is set, so
  // the message goes to the temporary directory and can be read back below.
  reset_debug_log_state();
  reset_error_reporter_state();
  set_message_fallback_waits_for_tests(false);
  log_dir = dir.path() + "/";
  Surface* s = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s), 0);
  // Counted after the Surface was made, unlike in the first test, so its release shows as one
  // less.
  const int live = live_surface_count();
  RGBcolor pal[256] = {};
  // Even a refused Surface is released and the caller's pointer cleared, so callers need no
  // cleanup of their own on failure.
  EXPECT_EQ(quantize_surface(s, pal, QuantizeOptions{}), nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(live_surface_count(), live - 1);
  EXPECT_NE(fixtures::read_file_bytes(dir.at("g_debug.txt"))
                .find("quantize_surface only works on 32 bit Surfaces"),
            std::string::npos);
  // The log and error state are global, so they are reset again for the tests that follow.
  reset_error_reporter_state();
  reset_debug_log_state();
}

}  // namespace
