// The smooth zoom blitters: plain enlargement into a pitched destination, the
// smoothing rule on a checkerboard, the rows each variant smooths, and the
// staged enlargement of large smoothed zooms.
#include "gfx/smoothzoom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> random_image(int w, int h, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> img(static_cast<size_t>(w) * h);
  for (auto& p : img) p = static_cast<uint8_t>(rng() % colours);
  return img;
}

// A palette whose colours all differ, so index and colour comparisons agree.
std::vector<RGBcolor> distinct_palette() {
  std::vector<RGBcolor> pal(256);
  for (int i = 0; i < 256; ++i)
    pal[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255};
  return pal;
}
uint32_t word(const RGBcolor& c) {
  return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24;
}

std::vector<uint8_t> zoom8(const std::vector<uint8_t>& src, int w, int h, int zoom, int smooth) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * zoom * h * zoom);
  smoothzoomblit_8_to_8(src.data(), out.data(), w, h, w * zoom, zoom, smooth);
  return out;
}

TEST(SmoothZoom, ZoomOneCopiesRowsAndLeavesTheRestOfAPitchedRow) {
  const int w = 5, h = 3, pitch = 9;
  auto src = random_image(w, h, 200, 1);
  std::vector<uint8_t> dest(pitch * h, 0xEE);
  smoothzoomblit_8_to_8(src.data(), dest.data(), w, h, pitch, 1, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < pitch; ++x)
      EXPECT_EQ(dest[y * pitch + x], x < w ? src[y * w + x] : 0xEE) << x << "," << y;
}

// Without smoothing every source pixel is a zoom x zoom block, for every
// variant and zoom (4 and up included: no staging without smoothing).
TEST(SmoothZoom, PlainEnlargementMakesBlocksInEveryVariant) {
  const int w = 7, h = 5;
  auto src = random_image(w, h, 256, 2);
  auto pal = distinct_palette();
  std::vector<uint32_t> src32(src.size());
  for (size_t i = 0; i < src.size(); ++i) src32[i] = word(pal[src[i]]);
  for (int zoom : {1, 2, 3, 4, 5, 8, 16}) {
    const int pitch = w * zoom + 3;
    std::vector<uint8_t> d8(pitch * h * zoom);
    std::vector<uint32_t> d32(pitch * h * zoom), e32(pitch * h * zoom);
    smoothzoomblit_8_to_8(src.data(), d8.data(), w, h, pitch, zoom, 0);
    smoothzoomblit_8_to_32(src.data(), d32.data(), w, h, pitch, zoom, 0, pal.data());
    smoothzoomblit_32_to_32(src32.data(), e32.data(), w, h, pitch, zoom, 0);
    for (int y = 0; y < h * zoom; ++y)
      for (int x = 0; x < w * zoom; ++x) {
        uint8_t want = src[(y / zoom) * w + x / zoom];
        ASSERT_EQ(d8[y * pitch + x], want) << "zoom " << zoom << " at " << x << "," << y;
        ASSERT_EQ(d32[y * pitch + x], word(pal[want])) << "zoom " << zoom;
        ASSERT_EQ(e32[y * pitch + x], word(pal[want])) << "zoom " << zoom;
      }
  }
}

TEST(SmoothZoom, CheckerboardAtZoomTwoSmoothsOnlyRowOne) {
  const std::vector<uint8_t> src = {1, 2, 2, 1};
  auto out = zoom8(src, 2, 2, 2, 1);
  const std::vector<uint8_t> want = {
      1, 1, 2, 2,   // row 0: not visited
      1, 2, 2, 2,   // row 1: (1,1) takes the 2 of its up-right and down-left
      2, 2, 1, 1,   // row 2: not visited at zoom 2
      2, 2, 1, 1,   // row 3: the last row is never visited
  };
  EXPECT_EQ(out, want);
}

// The 8-bit and the 32-bit variants visit the same rows at zooms 2 and 3,
// and different ones at 5 (the 8-bit one only each block's last row).
TEST(SmoothZoom, VariantsAgreeThroughThePaletteWhereTheirRowsAgree) {
  const int w = 9, h = 7;
  auto src = random_image(w, h, 3, 3);   // few colours: many equal diagonals
  auto pal = distinct_palette();
  std::vector<uint32_t> src32(src.size());
  for (size_t i = 0; i < src.size(); ++i) src32[i] = word(pal[src[i]]);
  for (int zoom : {2, 3, 4, 5, 6, 8, 9, 12, 16}) {
    auto d8 = zoom8(src, w, h, zoom, 1);
    std::vector<uint32_t> d32(d8.size()), e32(d8.size());
    smoothzoomblit_8_to_32(src.data(), d32.data(), w, h, w * zoom, zoom, 1, pal.data());
    smoothzoomblit_32_to_32(src32.data(), e32.data(), w, h, w * zoom, zoom, 1);
    EXPECT_EQ(d32, e32) << "zoom " << zoom;
    bool same_rows = zoom != 5;   // staged zooms end in a x2 or x3 stage, or x4 unsmoothed
    size_t mismatches = 0;
    for (size_t i = 0; i < d8.size(); ++i) mismatches += d32[i] != word(pal[d8[i]]);
    if (same_rows)
      EXPECT_EQ(mismatches, 0u) << "zoom " << zoom;
    else
      EXPECT_GT(mismatches, 0u) << "zoom " << zoom;
  }
}

// Large smoothed zooms are the stages of the table, each smoothed (the last
// stage of 16 not).
TEST(SmoothZoom, LargeSmoothedZoomsAreDoneInStages) {
  const int w = 6, h = 5;
  auto src = random_image(w, h, 3, 4);
  struct Case {
    int zoom;
    std::vector<int> stages;
    int last_smooth;
  };
  const Case cases[] = {{4, {2, 2}, 1},    {6, {3, 2}, 1},    {9, {3, 3}, 1},
                        {8, {2, 2, 2}, 1}, {12, {2, 3, 2}, 1}, {16, {2, 2, 4}, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> ref = src;
    int cw = w, ch = h;
    for (size_t i = 0; i < c.stages.size(); ++i) {
      int s = c.stages[i];
      bool last = i + 1 == c.stages.size();
      ref = zoom8(ref, cw, ch, s, last ? c.last_smooth : 1);
      cw *= s;
      ch *= s;
    }
    EXPECT_EQ(zoom8(src, w, h, c.zoom, 1), ref) << "zoom " << c.zoom;
  }
}

TEST(SmoothZoom, OtherZoomsAreNotStaged) {
  uint8_t src = 0, dest = 0;
  for (int zoom : {1, 2, 3, 5, 7, 10})
    EXPECT_EQ(multismoothblit(8, 8, &src, &dest, 1, 1, 1, zoom, 1, nullptr), 0) << zoom;
  EXPECT_EQ(multismoothblit(8, 8, &src, &dest, 1, 1, 1, 4, 0, nullptr), 0);
}

TEST(SmoothZoomDeathTest, InvalidDepthPairEndsTheProgram) {
  uint32_t src = 0;
  uint8_t dest = 0;
  EXPECT_DEATH(multismoothblit(32, 8, &src, &dest, 1, 1, 1, 4, 1, nullptr), "destbitdepth == 32");
  EXPECT_DEATH(multismoothblit(16, 32, &src, &dest, 1, 1, 1, 4, 1, nullptr), "srcbitdepth == 8");
}

}  // namespace
