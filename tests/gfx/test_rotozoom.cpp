// Rotation and zoom: result sizes (plain zooms and rotated bounding boxes),
// mirroring, the zero background, 8-bit masks, smoothing, quarter turns,
// and the Frame-level entry in 8-bit and 32-bit modes.
#include "gfx/rotozoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "core/needs_backends.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "support/log_capture.h"
#include "gfx/support_frames.h"

namespace {

using namespace gfx_test;

// An 8-bit Surface whose pixel (x, y) is 1 + x + 16 * y, optionally with a
// mask of 10 + x + y.
Surface* numbered8(int w, int h, bool with_mask = false) {
  // Pixel values are distinct only while w is at most 16, because rows are 16 apart, and they stay
  // nonzero while the largest sum is under 256. The biggest picture made here, 9x7, ends at 1 + 8
  // + 16 * 6 = 105. A nonzero source lets a test tell copied pixels from the zero background.
  Surface* s = new_surface(w, h, SURFACE_8BIT);
  // The mask gets w * h bytes but is indexed through pitch below, so this relies on pitch being
  // equal to w.
  if (with_mask) s->mask = static_cast<uint8_t*>(std::calloc(size_t(w) * h, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s->pixels8()[y * s->pitch + x] = uint8_t(1 + x + 16 * y);
      if (with_mask) s->mask[y * s->pitch + x] = uint8_t(10 + x + y);
    }
  return s;
}

// A 32-bit Surface with a distinct opaque colour per pixel.
Surface* numbered32(int w, int h) {
  // x goes in the second byte and y in the lowest, so pixel (6, 4) is 0xFF000604. Colours stay
  // unique while both coordinates are below 256.
  Surface* s = new_surface(w, h, SURFACE_32BIT);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->pixels32()[y * s->pitch + x] = 0xFF000000u | (x << 8) | y;
  return s;
}

// Reads one pixel as a 32-bit number in either format, so a test can use the same comparison for
// palette indexes and full colours. Pitch counts pixels, not bytes, in both branches.
uint32_t at(const Surface* s, int x, int y) {
  return s->format == SURFACE_32BIT ? s->pixels32()[y * s->pitch + x]
                                    : s->pixels8()[y * s->pitch + x];
}

class Rotozoom : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    // Taken after the defaults are set, so TearDown puts back whatever depth that call left in
    // force. Tests may then assign vpage_bitdepth freely.
    saved_depth = vpage_bitdepth;
    live.emplace();
  }
  void TearDown() override {
    vpage_bitdepth = saved_depth;
    live->expect_unchanged();
  }
  int32_t saved_depth = 0;
  // Optional so that it is constructed in SetUp, after the defaults, rather than with the fixture.
  // The locals of a test body are destroyed before TearDown runs, so surfaces and frames held in
  // SurfRef and FrameRef are already gone when the comparison is made.
  std::optional<LiveObjects> live;
};

// ---- Sizes -------------------------------------------------------------------------------------

TEST_F(Rotozoom, ResultSizesTable) {
  // Unrotated sizes are floor(size * zoom + 0.5) with a minimum of 1: zoom 0 on 100 pixels gives
  // floor(0.1 + 0.5) = 0, raised to 1. Rotated sizes are twice a half extent that was rounded up,
  // so they are even: 20x10 at 30 degrees has a half width of 8.66 + 2.5 = 11.16, up to 12, which
  // gives 24.
  struct Case {
    int w, h;
    double angle, zx, zy;
    int want_w, want_h;
  } cases[] = {
      {10, 10, 0, 2, 3, 20, 30},
      {100, 100, 0, 0, 0, 1, 1},          // zoom 0 is 0.001
      {10, 10, 0, 0.25, 0.35, 3, 4},      // floor(2.5 + 0.5), floor(3.5 + 0.5)
      {10, 10, 0, -2, -1, 20, 10},        // mirroring does not change the size
      {10, 10, 0.0005, 1, 1, 10, 10},     // this close to 0 is no rotation
      {10, 10, -0.001, 1, 1, 10, 10},
      {10, 10, 0.002, 1, 1, 12, 12},      // but this is: the box of half size ceil(5.0002)
      {10, 10, 45, 1, 1, 16, 16},         // half size ceil(7.07)
      {20, 10, 30, 1, 1, 24, 20},         // ceil(8.66 + 2.5), ceil(5 + 4.33)
      {20, 10, -30, 1, 1, 24, 20},
      {20, 10, 30, 2, 2, 46, 38},         // ceil(17.32 + 5), ceil(10 + 8.66)
      {1, 1, 45, 1, 1, 2, 2},             // half sizes of 0 still give at least 1
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    rotozoom_surface_size(c.w, c.h, c.angle, c.zx, c.zy, w, h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h << " angle " << c.angle << " zoom " << c.zx;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h << " angle " << c.angle << " zoom " << c.zy;
    // The surfaces really produced must agree with the size function, in both formats, so a change
    // to the size rule has to reach both.
    for (int format : {SURFACE_8BIT, SURFACE_32BIT}) {
      SurfRef src(new_surface(c.w, c.h, format));
      SurfRef out(surface_rotozoom(src, c.angle, c.zx, c.zy, 1));
      ASSERT_TRUE(out.s);
      EXPECT_EQ(out->width, c.want_w);
      EXPECT_EQ(out->height, c.want_h);
      EXPECT_EQ(out->format, format);
      EXPECT_EQ(out->usage, SURFACE_USAGE_GRAPHICS);
    }
  }
}

// Clamping drops the sign and then applies the minimum, so -3 becomes 3 rather than the minimum.
// Mirroring therefore has to be decided from the zoom before it is clamped.
TEST_F(Rotozoom, ZoomClampAndNullSource) {
  EXPECT_DOUBLE_EQ(rotozoom_clamp_zoom(-3), 3);
  EXPECT_DOUBLE_EQ(rotozoom_clamp_zoom(0), ROTOZOOM_MIN_ZOOM);
  EXPECT_DOUBLE_EQ(rotozoom_clamp_zoom(-0.0001), ROTOZOOM_MIN_ZOOM);
  EXPECT_EQ(surface_rotozoom(nullptr, 0, 1, 1, 0), nullptr);
}

// ---- Pixels ------------------------------------------------------------------------------------

TEST_F(Rotozoom, IntegerZoomRepeatsEachPixelAndKeepsTheMask) {
  SurfRef src(numbered8(3, 2, true));
  SurfRef out(surface_rotozoom(src, 0, 2, 3, 0));
  ASSERT_TRUE(out.s);
  ASSERT_TRUE(out->mask);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Integer division undoes the zoom: output (5, 4) comes from source (2, 1), so the pixel is
      // 1 + 2 + 16 = 19 and its mask is 10 + 2 + 1 = 13.
      ASSERT_EQ(at(out, x, y), 1u + x / 2 + 16 * (y / 3)) << x << "," << y;
      ASSERT_EQ(out->mask[y * out->pitch + x], 10 + x / 2 + y / 3) << x << "," << y;
    }
}

TEST_F(Rotozoom, NegativeZoomMirrorsExactly) {
  for (int format : {SURFACE_8BIT, SURFACE_32BIT}) {
    SurfRef src(format == SURFACE_8BIT ? numbered8(7, 5) : numbered32(7, 5));
    // Smoothing is on for the two single mirrors, so the 32-bit results also show that zoom 1
    // samples exactly on source pixels. A fractional shift would blend neighbours and break the
    // equality.
    SurfRef lr(surface_rotozoom(src, 0, -1, 1, 1));
    SurfRef tb(surface_rotozoom(src, 0, 1, -1, 1));
    SurfRef both(surface_rotozoom(src, 0, -1, -1, 0));
    ASSERT_TRUE(lr.s && tb.s && both.s);
    ASSERT_EQ(lr->width, 7);
    ASSERT_EQ(lr->height, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        ASSERT_EQ(at(lr, x, y), at(src, 6 - x, y)) << format << " " << x << "," << y;
        ASSERT_EQ(at(tb, x, y), at(src, x, 4 - y)) << format << " " << x << "," << y;
        ASSERT_EQ(at(both, x, y), at(src, 6 - x, 4 - y)) << format << " " << x << "," << y;
      }
  }
}

TEST_F(Rotozoom, MirroredZoomIsTheMirrorImageOfTheZoom) {
  // At these factors samples fall exactly on pixel edges: the mirrored zoom
  // must still be the zoom's mirror image, not a differently sampled one.
  SurfRef src(numbered8(10, 6));
  SurfRef src32(numbered32(10, 6));
  for (Surface* s : {src.s, src32.s})
    for (int smooth : {0, 1}) {
      SurfRef plain(surface_rotozoom(s, 0, 1.7, 0.5, smooth));
      SurfRef mirrored(surface_rotozoom(s, 0, -1.7, -0.5, smooth));
      ASSERT_TRUE(plain.s && mirrored.s);
      ASSERT_EQ(plain->width, mirrored->width);
      ASSERT_EQ(plain->height, mirrored->height);
      // Both results are 17x3, from 10 * 1.7 and floor(3 + 0.5). The sizes are asserted equal
      // first because the loop indexes both surfaces with these dimensions; mirrored (0, 0) must
      // match plain (16, 2).
      const int w = plain->width, h = plain->height;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(at(mirrored, x, y), at(plain, w - 1 - x, h - 1 - y)) << x << "," << y;
    }
}

TEST_F(Rotozoom, RotationLeavesUncoveredPixelsZeroAndCentreIntact) {
  SurfRef src8(new_surface(10, 10, SURFACE_8BIT));
  std::memset(src8->pixels, 7, 100);
  src8->mask = static_cast<uint8_t*>(std::malloc(100));
  std::memset(src8->mask, 1, 100);
  SurfRef src32(new_surface(10, 10, SURFACE_32BIT));
  for (int i = 0; i < 100; ++i) src32->pixels32()[i] = 0xFF102030u;
  for (int smooth : {0, 1}) {
    SurfRef out8(surface_rotozoom(src8, 45, 1, 1, smooth));
    SurfRef out32(surface_rotozoom(src32, 45, 1, 1, smooth));
    ASSERT_TRUE(out8.s && out32.s);
    ASSERT_EQ(out8->width, 16);
    // Turned by 45 degrees, the square becomes a diamond reaching 7.07 from the middle along each
    // axis. A corner pixel's centre is 7.5 away on both axes, far outside it.
    for (XYPair corner : {XYPair{0, 0}, XYPair{15, 0}, XYPair{0, 15}, XYPair{15, 15}}) {
      EXPECT_EQ(at(out8, corner.x, corner.y), 0u);
      EXPECT_EQ(out8->mask[corner.y * 16 + corner.x], 0);
      EXPECT_EQ(at(out32, corner.x, corner.y), 0u);   // all four bytes: transparent
    }
    // These pixel centres lie at most 1.5 from the middle on each axis, well inside the diamond,
    // so even smoothing meets no background here.
    for (int y = 6; y <= 9; ++y)
      for (int x = 6; x <= 9; ++x) {
        EXPECT_EQ(at(out8, x, y), 7u);
        EXPECT_EQ(out8->mask[y * 16 + x], 1);
        EXPECT_EQ(at(out32, x, y), 0xFF102030u);   // smoothing a flat colour keeps it
      }
  }
}

TEST_F(Rotozoom, QuarterTurnCounterClockwiseMovesTopRightToTopLeft) {
  SurfRef src(numbered8(4, 4));
  SurfRef out(surface_rotozoom(src, 90, 1, 1, 0));
  ASSERT_TRUE(out.s);
  // Half extents are rounded up, so the smallest excess over 2 in the rotated extent would make
  // this 6 instead of 4.
  ASSERT_EQ(out->width, 4);
  ASSERT_EQ(out->height, 4);
  SurfRef turned(rotateSurface90Degrees(src, 3));   // three clockwise = one counter-clockwise
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(at(out, x, y), at(turned, x, y)) << x << "," << y;
  // Pins the direction independently of rotateSurface90Degrees: the source's top right pixel,
  // value 4, must land at the top left.
  EXPECT_EQ(at(out, 0, 0), at(src, 3, 0));
}

TEST_F(Rotozoom, EightBitIgnoresSmoothing) {
  SurfRef src(numbered8(9, 7, true));
  // Covers both the plain zoom and the rotated case. 8-bit pixels are palette indexes, and
  // averaging two indexes would give an unrelated colour.
  for (double angle : {0.0, 33.0}) {
    SurfRef a(surface_rotozoom(src, angle, 1.6, -0.7, 0));
    SurfRef b(surface_rotozoom(src, angle, 1.6, -0.7, 1));
    ASSERT_TRUE(a.s && b.s);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    const size_t n = size_t(a->width) * a->height;
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, n), 0);
    EXPECT_EQ(std::memcmp(a->mask, b->mask, n), 0);
  }
}

TEST_F(Rotozoom, SmoothZoomOfThirtyTwoBitsInterpolates) {
  SurfRef src(new_surface(2, 1, SURFACE_32BIT));
  src->pixels32()[0] = 0xFF000000u;
  src->pixels32()[1] = 0xFFFFFFFFu;
  SurfRef rough(surface_rotozoom(src, 0, 4, 1, 0));
  SurfRef smooth(surface_rotozoom(src, 0, 4, 1, 1));
  ASSERT_TRUE(rough.s && smooth.s);
  std::vector<uint32_t> r, s;
  for (int x = 0; x < 8; ++x) {
    // The source is black and white, so the low byte alone stands for every colour channel.
    r.push_back(at(rough, x, 0) & 0xFF);
    s.push_back(at(smooth, x, 0) & 0xFF);
  }
  EXPECT_EQ(r, (std::vector<uint32_t>{0, 0, 0, 0, 255, 255, 255, 255}));
  EXPECT_EQ(s.front(), 0u);   // the ends repeat the edge pixels
  EXPECT_EQ(s.back(), 255u);
  // Only the rising order is required, which leaves the exact blending weights open.
  for (int x = 1; x < 8; ++x) EXPECT_GE(s[x], s[x - 1]);
  // Pixel 3 is the last one the rough zoom leaves black, so a value strictly between 0 and 255
  // proves that blending took place.
  EXPECT_GT(s[3], 0u);
  EXPECT_LT(s[3], 255u);
  EXPECT_EQ(at(smooth, 3, 0) >> 24, 0xFFu);   // opaque stays opaque
}

TEST_F(Rotozoom, QuarterTurnsOfBothFormats) {
  LogCapture log;
  EXPECT_EQ(rotateSurface90Degrees(nullptr, 1), nullptr);
  EXPECT_TRUE(log.contains("rotateSurface90Degrees: NULL source surface"));
  SurfRef src(numbered8(3, 2, true));
  // Turns count clockwise and wrap modulo 4: -1 equals three turns, and 4 gives back the original
  // layout.
  SurfRef one(rotateSurface90Degrees(src, 1));
  SurfRef minus_one(rotateSurface90Degrees(src, -1));
  SurfRef four(rotateSurface90Degrees(src, 4));
  ASSERT_TRUE(one.s && minus_one.s && four.s);
  ASSERT_EQ(one->width, 2);
  ASSERT_EQ(one->height, 3);
  // Clockwise: the left column, read bottom to top, becomes the top row.
  EXPECT_EQ(at(one, 0, 0), at(src, 0, 1));
  EXPECT_EQ(at(one, 1, 0), at(src, 0, 0));
  EXPECT_EQ(at(one, 1, 2), at(src, 2, 0));
  // The mask turns with the pixels: the top left now holds source (0, 1), whose mask is 10 + 0 + 1
  // = 11.
  EXPECT_EQ(one->mask[0], src->mask[1 * 3 + 0]);
  EXPECT_EQ(at(minus_one, 0, 0), at(src, 2, 0));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(four->pixels8()[i], src->pixels8()[i]);
  SurfRef src32(numbered32(3, 2));
  SurfRef half(rotateSurface90Degrees(src32, 2));
  EXPECT_EQ(at(half, 0, 0), at(src32, 2, 1));
}

// ---- frame_rotozoom ----------------------------------------------------------------------------

TEST_F(Rotozoom, FrameInEightBitModeTransformsItsOwnPixels) {
  vpage_bitdepth = 8;
  FrameRef f(frame_new(4, 3, 1, true, true));
  for (int i = 0; i < 12; ++i) {
    // The mask alternates by column because the width is even. Mirroring swaps odd and even
    // columns, so a mask left unmirrored would be caught below.
    f->image[i] = uint8_t(i + 1);
    f->mask[i] = i % 2 ? 0 : 1;
  }
  // A nonzero offset, so that the {0, 0} expected below shows it is not carried over to the
  // result.
  f->offset = XYPair{5, 6};
  for (int smooth : {0, 1}) {   // smoothing needs 32-bit pages
    FrameRef out(frame_rotozoom(f, nullptr, 0, -1, 2, smooth));
    ASSERT_TRUE(out.f);
    ASSERT_TRUE(out->surf);
    EXPECT_EQ(out->surf->format, SURFACE_8BIT);
    EXPECT_EQ(out->w, 4);
    EXPECT_EQ(out->h, 6);
    EXPECT_EQ(out->offset, (XYPair{0, 0}));
    ASSERT_TRUE(out->surf->mask);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 4; ++x) {
        // y / 2 undoes the vertical zoom and 3 - x the mirroring: output (0, 5) reads index 2 * 4
        // + 3 = 11, the last source pixel.
        const int si = (y / 2) * 4 + (3 - x);
        ASSERT_EQ(at(out->surf, x, y), f->image[si]) << x << "," << y;
        ASSERT_EQ(out->surf->mask[y * 4 + x], f->mask[si]) << x << "," << y;
      }
  }
}

TEST_F(Rotozoom, FrameWithoutOwnPixelsGivesNullSilentlyInEightBitMode) {
  vpage_bitdepth = 8;
  LogCapture log;
  SurfRef s(new_surface(4, 4, SURFACE_32BIT));
  FrameRef backed(frame_with_surface(s));
  EXPECT_EQ(frame_rotozoom(backed, nullptr, 0, 2, 2, 0), nullptr);
  // A frame without 8-bit pixels of its own yields null without a message, unlike the null frame
  // in NullFrameIsReported.
  EXPECT_FALSE(log.contains("FRAME_ROTOZOOM"));
}

TEST_F(Rotozoom, FrameInThirtyTwoBitModeGoesThroughThePalettes) {
  vpage_bitdepth = 32;
  RGBcolor saved[256];
  std::memcpy(saved, draw_palette, sizeof saved);
  RGBcolor pal[256] = {};
  pal[1] = RGBcolor{1, 2, 3, 255};
  pal[3] = RGBcolor{30, 20, 10, 255};
  pal[9] = RGBcolor{90, 80, 70, 255};
  setdrawpalette(pal);
  FrameRef f(frame_new(2, 2, 1, true));
  std::memset(f->image, 1, 4);
  Palette16* pal16 = palette16_new();
  pal16->col[1] = 9;
  FrameRef plain(frame_rotozoom(f, nullptr, 0, 1, 1, 1));
  FrameRef remapped(frame_rotozoom(f, pal16, 0, 1, 1, 1));
  palette16_unload(&pal16);
  // Changed only after the first two calls, so it affects just the rough result. That one must
  // keep the index 3 itself instead of the colour of entry 3.
  f->image[0] = 3;
  FrameRef rough(frame_rotozoom(f, nullptr, 0, 1, 1, 0));   // 8-bit path even in 32-bit mode
  // Restored before the assertions, since a failed ASSERT returns at once and would leave the test
  // palette set for later tests.
  setdrawpalette(saved);
  ASSERT_TRUE(plain.f && remapped.f && rough.f);
  ASSERT_EQ(plain->surf->format, SURFACE_32BIT);
  // The first colour component lands in the lowest byte, so {1, 2, 3, 255} reads as 0xFF030201.
  EXPECT_EQ(at(plain->surf, 0, 0), 0xFF030201u);      // draw palette entry 1
  EXPECT_EQ(at(remapped->surf, 1, 1), 0xFF46505Au);   // entry 9, through the Palette16
  EXPECT_EQ(rough->surf->format, SURFACE_8BIT);
  EXPECT_EQ(at(rough->surf, 0, 0), 3u);
}

TEST_F(Rotozoom, SmoothTwoOnlyScalesWithSizesRoundedHalfToEven) {
  vpage_bitdepth = 32;
  // Ties go to the even number: 2.5 gives 2 and 4.5 gives 4, while 3.5 gives 4 and 7.5 gives 8. 4
  // * 0.1 rounds to 0 and is raised to 1. A negative zoom is not made positive as in the other
  // modes: 4 * -2 = -8 also ends at 1, not 8.
  struct Case {
    int w;
    double zoom;
    int want;
  } cases[] = {{5, 0.5, 2}, {7, 0.5, 4}, {3, 1.5, 4}, {5, 1.5, 8}, {4, 0.1, 1}, {4, -2, 1}};
  for (const Case& c : cases) {
    FrameRef f(frame_new(c.w, c.w, 1, true));
    FrameRef out(frame_rotozoom(f, nullptr, 45, c.zoom, c.zoom, 2));   // the angle is ignored
    ASSERT_TRUE(out.f);
    EXPECT_EQ(out->w, c.want) << c.w << " * " << c.zoom;
    EXPECT_EQ(out->h, c.want) << c.w << " * " << c.zoom;
  }
}

TEST_F(Rotozoom, NullFrameIsReported) {
  vpage_bitdepth = 8;
  LogCapture log;
  EXPECT_EQ(frame_rotozoom(nullptr, nullptr, 0, 1, 1, 0), nullptr);
  EXPECT_TRUE(log.contains("FRAME_ROTOZOOM: rotozoom returned NULL"));
}

}  // namespace
