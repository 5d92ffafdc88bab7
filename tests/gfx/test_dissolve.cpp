// Dissolves: the masks that each reshaping kind leaves at chosen ticks
// (worked out by hand from the rules), their repeatability, the ends of the
// tick range, and where and how the drawing kinds put the sprite.
#include "gfx/dissolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/random.h"
#include "gfx/blit.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"
#include "gfx/support_frames.h"

namespace {

using namespace gfx_test;

// A w x h Frame without a mask whose pixel (x, y) is 1 + x + 16 * y.
Frame* numbered(int w, int h) { return numbered_frame(w, h); }
Frame* filled(int w, int h, int colour) { return filled_frame(w, h, colour); }

// The mask as rows of '#' (opaque) and '.' (vanished).
std::vector<std::string> mask_rows(Frame* f) {
  std::vector<std::string> rows;
  for (int y = 0; y < f->h; ++y) {
    std::string r;
    for (int x = 0; x < f->w; ++x) r += mk(f, x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

int opaque_count(Frame* f) {
  int n = 0;
  for (int i = 0; i < f->w * f->h; ++i) n += f->mask[i] != 0;
  return n;
}

bool same_pixels(Frame* a, Frame* b) {
  return a->w == b->w && a->h == b->h &&
         std::memcmp(a->image, b->image, size_t(a->w) * a->h) == 0 &&
         (!a->mask) == (!b->mask) &&
         (!a->mask || std::memcmp(a->mask, b->mask, size_t(a->w) * a->h) == 0);
}

class Dissolve : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    DrawOptions_constructor(def_drawoptions, 1);
    saved_depth = vpage_bitdepth;
    vpage_bitdepth = 8;
    std::memcpy(saved_palette, draw_palette, sizeof saved_palette);
    RGBcolor greys[256];
    for (int i = 0; i < 256; ++i) greys[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
    setdrawpalette(greys);
    saved_dither = dither_mode;
    dither_mode = 2;   // exact matching: index i is grey i
    live.emplace();
  }
  void TearDown() override {
    setdrawpalette(saved_palette);
    dither_mode = saved_dither;
    vpage_bitdepth = saved_depth;
    live->expect_unchanged();
  }
  RGBcolor saved_palette[256];
  int32_t saved_depth = 0;
  int32_t saved_dither = 0;
  std::optional<LiveObjects> live;
};

// ---- frame_dissolved: the ends and the errors ------------------------------------------------

TEST_F(Dissolve, BeforeTheFirstTickAnExactCopyAfterTheLastABlankOne) {
  FrameRef f(numbered(5, 4));
  for (int kind = 0; kind < 12; ++kind) {
    FrameRef same(frame_dissolved(f, 10, 0, kind));
    ASSERT_TRUE(same.f);
    EXPECT_NE(same.f, f.f);
    EXPECT_TRUE(same_pixels(same, f)) << kind;   // no mask added either
    FrameRef gone(frame_dissolved(f, 10, 11, kind));
    ASSERT_TRUE(gone.f);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(gone->image[i], 0) << kind;
  }
}

TEST_F(Dissolve, MissingImageAndUnknownKind) {
  LogCapture log;
  EXPECT_EQ(frame_dissolved(nullptr, 10, 5, 0), nullptr);
  FrameRef bare(frame_new(4, 4, 1, false, false, false, true));
  EXPECT_EQ(frame_dissolved(bare, 10, 5, 0), nullptr);
  EXPECT_EQ(log.count("FRAME_DISSOLVED:  NULL Frame.image"), 2);

  FrameRef f(numbered(3, 2));
  FrameRef copy(frame_dissolved(f, 10, 5, 20));
  EXPECT_TRUE(log.contains("frame_dissolved: unsupported effect 20"));
  ASSERT_TRUE(copy.f && copy->mask);
  EXPECT_EQ(std::memcmp(copy->image, f->image, 6), 0);
  EXPECT_EQ(std::memcmp(copy->mask, f->image, 6), 0);   // the added mask copies the image
}

TEST_F(Dissolve, ViewsDissolveAsCompactCopies) {
  FrameRef big(numbered(8, 8));
  FrameRef view(frame_new_view(big, 2, 3, 4, 4));
  FrameRef out(frame_dissolved(view, 8, 2, dissolveDiagonalVanish));   // k = round(2) = 2
  ASSERT_TRUE(out.f);
  EXPECT_EQ(out->pitch, 4);
  EXPECT_EQ(mask_rows(out), (std::vector<std::string>{"...#", "..##", ".###", "####"}));
  EXPECT_EQ(px(out, 3, 3), px(big, 5, 6));
}

// ---- frame_dissolved: the reshaping kinds ----------------------------------------------------

TEST_F(Dissolve, RandomScatterIsRepeatableGrowsAndEndsEmpty) {
  FrameRef f(filled(32, 32, 5));
  std::vector<std::string> before;
  int last = 32 * 32;
  for (int t = 1; t <= 20; ++t) {
    FrameRef a(frame_dissolved(f, 20, t, dissolveRandomScatter));
    FrameRef b(frame_dissolved(f, 20, t, dissolveRandomScatter));
    ASSERT_EQ(mask_rows(a), mask_rows(b)) << "tick " << t;
    // Once gone, a pixel stays gone.
    const std::vector<std::string> rows = mask_rows(a);
    if (!before.empty()) {
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          if (before[y][x] == '.') {
            ASSERT_EQ(rows[y][x], '.') << t << " " << x << "," << y;
          }
        }
    }
    before = rows;
    const int n = opaque_count(a);
    EXPECT_LE(n, last);
    last = n;
    if (t == 10) {   // about half has gone
      EXPECT_GT(n, 32 * 32 * 3 / 10);
      EXPECT_LT(n, 32 * 32 * 7 / 10);
    }
  }
  EXPECT_EQ(last, 0);   // the last threshold is above 2^20
}

TEST_F(Dissolve, CrossfadeMasksTable) {
  FrameRef f(filled(4, 4, 5));
  struct Case {
    int t;
    std::vector<std::string> want;
  } cases[] = {
      // n = round(2 * 16 * 2 / 10) = 6 pixels visited; the even ones vanish.
      {2, {".#.#", "#.##", "####", "####"}},
      {5, {".#.#", "#.#.", ".#.#", "#.#."}},   // the middle: every even pixel, nothing else
      // all even gone, then n = round(3 * 16 * 2 / 10) = 10 pixels: odd ones vanish.
      {8, {"....", "....", "...#", "#.#."}},
      {10, {"....", "....", "....", "...."}},
  };
  for (const Case& c : cases) {
    FrameRef out(frame_dissolved(f, 10, c.t, dissolveCrossfade));
    EXPECT_EQ(mask_rows(out), c.want) << "tick " << c.t;
  }
}

TEST_F(Dissolve, DiagonalVanishTakesTheCornerUpToK) {
  FrameRef f(filled(10, 10, 5));
  FrameRef out(frame_dissolved(f, 20, 5, dissolveDiagonalVanish));   // k = 5
  EXPECT_EQ(10 * 10 - opaque_count(out), 21);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(mk(out, x, y) == 0, x + y <= 5) << x << "," << y;
}

TEST_F(Dissolve, SinkIntoGroundSlidesTheSpriteDown) {
  FrameRef f(numbered(3, 10));
  FrameRef out(frame_dissolved(f, 10, 3, dissolveSinkIntoGround));   // k = 3
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x) {
      if (y < 3) {
        ASSERT_EQ(mk(out, x, y), 0) << x << "," << y;
      } else {
        ASSERT_EQ(px(out, x, y), px(f, x, y - 3)) << x << "," << y;
        ASSERT_NE(mk(out, x, y), 0) << x << "," << y;
      }
    }
}

TEST_F(Dissolve, SquashPressesRowsOntoTheBottom) {
  FrameRef f(numbered(2, 4));
  // r = 0.5: targets round(y / 2 + 2) = 2, 2 (2.5 to even), 3, 3 (3.5 to 4, limited).
  FrameRef half(frame_dissolved(f, 10, 5, dissolveSquash));
  EXPECT_EQ(mask_rows(half), (std::vector<std::string>{"..", "..", "##", "##"}));
  EXPECT_EQ(px(half, 0, 2), px(f, 0, 0));   // row 0 was the last to land on row 2
  EXPECT_EQ(px(half, 0, 3), px(f, 0, 2));
  FrameRef full(frame_dissolved(f, 10, 10, dissolveSquash));
  EXPECT_EQ(mask_rows(full), (std::vector<std::string>{"..", "..", "..", "##"}));
  EXPECT_EQ(px(full, 1, 3), px(f, 1, 0));
}

TEST_F(Dissolve, MeltSagsAndAtTheEndLiesOnTheBottomRow) {
  FrameRef f(numbered(8, 8));
  FrameRef a(frame_dissolved(f, 100, 30, dissolveMelt));
  FrameRef b(frame_dissolved(f, 100, 30, dissolveMelt));
  EXPECT_TRUE(same_pixels(a, b));
  EXPECT_LE(opaque_count(a), 64);
  // At the end every speed rounds to 0: each column falls onto the bottom
  // row, where the top row's pixel lands last.
  FrameRef end(frame_dissolved(f, 100, 100, dissolveMelt));
  for (int y = 0; y < 7; ++y) EXPECT_EQ(mask_rows(end)[y], "........");
  for (int x = 0; x < 8; ++x) {
    EXPECT_NE(mk(end, x, 7), 0);
    EXPECT_EQ(px(end, x, 7), px(f, x, 0));
  }
  // Early on the speeds are near a full row a tick: little moves.
  FrameRef early(frame_dissolved(f, 100, 1, dissolveMelt));
  EXPECT_EQ(mask_rows(early)[7], "########");
}

TEST_F(Dissolve, VaporizeDependsOnTheGeneratorAndSparesRowsBelowTheLine) {
  FrameRef f(numbered(6, 12));
  reseed_random(42);
  FrameRef a(frame_dissolved(f, 11, 5, dissolveVaporize));   // k = 5, n = 1: at most 5 rows kept
  reseed_random(42);
  FrameRef b(frame_dissolved(f, 11, 5, dissolveVaporize));
  reset_random_state();
  EXPECT_TRUE(same_pixels(a, b));
  for (int x = 0; x < 6; ++x) {
    int kept = 0;
    for (int y = 0; y <= 5; ++y) kept += mk(a, x, y) != 0;
    EXPECT_LE(kept, 5) << x;
    for (int y = 6; y < 12; ++y) {
      EXPECT_EQ(px(a, x, y), px(f, x, y));
      EXPECT_NE(mk(a, x, y), 0);
    }
    // What is kept above the line comes from rows at or below it, in order.
    int last_row = -1;
    for (int y = 0; y <= 5; ++y)
      if (mk(a, x, y)) {
        const int from = (px(a, x, y) - 1) / 16;
        EXPECT_GE(from, y);
        EXPECT_GT(from, last_row);
        last_row = from;
      }
  }
}

TEST_F(Dissolve, PhaseOutStreaksTheLineColourUpward) {
  FrameRef f(numbered(3, 30));
  // No mask: the working copy's mask starts as the image.
  px(f, 2, 23) = 0;   // a transparent pixel on the phase line: its column is left alone
  // k = round(28 * 0.8 + 1) = 23, lo = 13.
  FrameRef out(frame_dissolved(f, 10, 8, dissolvePhaseOut));
  for (int x = 0; x < 2; ++x) {
    EXPECT_EQ(mk(out, x, 23), 1);
    for (int y = 13; y <= 22; ++y) {
      EXPECT_EQ(px(out, x, y), px(f, x, 23)) << x << "," << y;
      EXPECT_EQ(mk(out, x, y), 1);
    }
    for (int y = 2; y <= 12; ++y) {   // the colour that was just above the line
      EXPECT_EQ(px(out, x, y), px(f, x, 22)) << x << "," << y;
      EXPECT_EQ(mk(out, x, y), 1);
    }
    EXPECT_EQ(mk(out, x, 0), 0);
    EXPECT_EQ(mk(out, x, 1), 0);
  }
  for (int y = 0; y <= 21; ++y) EXPECT_EQ(mk(out, 2, y), 0) << y;
  EXPECT_NE(mk(out, 2, 22), 0);
  for (int y = 24; y < 30; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(px(out, x, y), px(f, x, y));
}

TEST_F(Dissolve, PhaseOutOfAOneRowSpriteStaysInBounds) {
  FrameRef f(numbered(4, 1));
  for (int t = 1; t <= 4; ++t) {
    FrameRef out(frame_dissolved(f, 4, t, dissolvePhaseOut));
    ASSERT_TRUE(out.f);
  }
}

TEST_F(Dissolve, SqueezeAndShrinkMovePixelsTowardTheirTargets) {
  FrameRef f(numbered(5, 3));
  // r = 0.5: columns round(x / 2 + 1) = 1, 2 (1.5), 2, 2 (2.5), 3; the last one wins.
  FrameRef squeeze(frame_dissolved(f, 10, 5, dissolveSqueeze));
  EXPECT_EQ(mask_rows(squeeze), (std::vector<std::string>{".###.", ".###.", ".###."}));
  EXPECT_EQ(px(squeeze, 1, 1), px(f, 0, 1));
  EXPECT_EQ(px(squeeze, 2, 1), px(f, 3, 1));
  EXPECT_EQ(px(squeeze, 3, 1), px(f, 4, 1));
  // Rows round(y / 2 + 1) = 1, 2 (1.5), 2.
  FrameRef shrink(frame_dissolved(f, 10, 5, dissolveShrink));
  EXPECT_EQ(mask_rows(shrink), (std::vector<std::string>{".....", ".###.", ".###."}));
  EXPECT_EQ(px(shrink, 2, 2), px(f, 3, 2));
  // To the centre: rows round(y / 2 + 0.5) = 0 (0.5), 1, 2 (1.5).
  FrameRef centre(frame_dissolved(f, 10, 5, dissolveShrinkToCenter));
  EXPECT_EQ(mask_rows(centre), (std::vector<std::string>{".###.", ".###.", ".###."}));
  EXPECT_EQ(px(centre, 2, 2), px(f, 3, 2));
  // At the end everything is one pixel: bottom middle, or the centre.
  FrameRef gone(frame_dissolved(f, 10, 10, dissolveShrink));
  EXPECT_EQ(mask_rows(gone), (std::vector<std::string>{".....", ".....", "..#.."}));
  EXPECT_EQ(px(gone, 2, 2), px(f, 4, 2));
  FrameRef dot(frame_dissolved(f, 10, 10, dissolveShrinkToCenter));
  EXPECT_EQ(mask_rows(dot), (std::vector<std::string>{".....", "..#..", "....."}));
}

TEST_F(Dissolve, SqueezeKeepsColourZeroTransparentOrFollowsTheMask) {
  FrameRef f(numbered(3, 1));
  px(f, 0, 0) = 0;
  FrameRef out(frame_dissolved(f, 10, 1, dissolveSqueeze));   // r = 0.1: columns 0, 1, 2
  EXPECT_EQ(mask_rows(out), (std::vector<std::string>{".##"}));
  FrameRef masked(frame_new(3, 1, 1, true, true));
  std::memset(masked->image, 9, 3);
  mk(masked, 1, 0) = 1;
  FrameRef out2(frame_dissolved(masked, 10, 1, dissolveSqueeze));
  EXPECT_EQ(mask_rows(out2), (std::vector<std::string>{".#."}));
}

TEST_F(Dissolve, FlickerHidesOnTheTicksWorkedOutByHand) {
  FrameRef f(numbered(2, 2));
  // tlength 10: the first jumps go from tick 4 to 5, from 6 to 8 and from 9 to 14.
  const std::set<int> hidden = {4, 6, 7, 9, 10};
  for (int t = 1; t <= 10; ++t) {
    FrameRef out(frame_dissolved(f, 10, t, dissolveFlicker));
    ASSERT_TRUE(out.f && out->mask);
    if (hidden.count(t)) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out->image[i], 0) << "tick " << t;
        EXPECT_EQ(out->mask[i], 0) << "tick " << t;
      }
    } else {
      EXPECT_EQ(std::memcmp(out->image, f->image, 4), 0) << "tick " << t;
      EXPECT_EQ(opaque_count(out), 4) << "tick " << t;
    }
  }
}

// ---- frame_draw_dissolved --------------------------------------------------------------------

// The bounding box {left, top, right, bottom} of pixels that differ from
// colour bg, or {-1, ...} when none do.
SurfaceRect changed_box(Frame* dest, int bg) {
  SurfaceRect box{-1, -1, -1, -1};
  for (int y = 0; y < dest->h; ++y)
    for (int x = 0; x < dest->w; ++x)
      if (px(dest, x, y) != bg) {
        if (box.left < 0 || x < box.left) box.left = x;
        if (box.top < 0) box.top = y;
        box.right = std::max(box.right, x);
        box.bottom = y;
      }
  return box;
}

void expect_box(const SurfaceRect& got, const SurfaceRect& want, const std::string& what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

TEST_F(Dissolve, DrawOutsideTheTickRange) {
  FrameRef sprite(filled(4, 4, 200));
  FrameRef dest(filled(10, 10, 0));
  frame_draw_dissolved(sprite, nullptr, 2, 2, true, dest, nullptr, 10, 11, dissolveFade);
  expect_box(changed_box(dest, 0), {-1, -1, -1, -1}, "after the end");
  frame_draw_dissolved(sprite, nullptr, 2, 2, true, dest, nullptr, 10, 0, dissolveFade);
  expect_box(changed_box(dest, 0), {2, 2, 5, 5}, "before the start");
  EXPECT_EQ(px(dest, 3, 3), 200);
}

TEST_F(Dissolve, FadesBlendWithTheDestination) {
  FrameRef sprite(filled(4, 4, 200));
  struct Case {
    int kind, t;
    int want;
    const char* what;
  } cases[] = {
      {dissolveFade, 5, 120, "fade half way: 200 / 2 + 40 / 2"},
      {dissolveFade, 10, 40, "fade at the end: nothing left"},
      {dissolveGhostlyFade, 5, 240, "ghostly at the middle: added at full strength"},
      {dissolveGhostlyFade, 10, 40, "ghostly at the end: added at nothing"},
  };
  for (const Case& c : cases) {
    FrameRef dest(filled(8, 8, 40));
    frame_draw_dissolved(sprite, nullptr, 2, 2, true, dest, nullptr, 10, c.t, c.kind);
    // Blends are matched back through the 5-6-5 colour cache: a few greys off.
    EXPECT_NEAR(px(dest, 3, 3), c.want, 4) << c.what;
    EXPECT_EQ(px(dest, 0, 0), 40) << c.what;
  }
}

TEST_F(Dissolve, FadeToWhiteNeedsAPaletteAndMixesACopy) {
  FrameRef sprite(filled(4, 4, 1));
  FrameRef dest(filled(8, 8, 40));
  {
    LogCapture log;
    frame_draw_dissolved(sprite, nullptr, 2, 2, true, dest, nullptr, 10, 5, dissolveFadeToWhite);
    EXPECT_TRUE(log.contains("FRAME_DRAW_DISSOLVED: Fade through white needs palette"));
    expect_box(changed_box(dest, 40), {-1, -1, -1, -1}, "no palette");
  }
  Palette16* pal = palette16_new();
  pal->col[1] = 100;
  frame_draw_dissolved(sprite, pal, 2, 2, true, dest, nullptr, 10, 5, dissolveFadeToWhite);
  EXPECT_EQ(px(dest, 3, 3), 255);   // fully white at the middle, drawn opaquely
  EXPECT_EQ(pal->col[1], 100);      // the caller's palette is untouched
  EXPECT_EQ(pal->refcount, 1);
  palette16_unload(&pal);
}

TEST_F(Dissolve, ZoomingKindsPlaceTheResizedSprite) {
  FrameRef sprite(filled(10, 10, 200));
  sprite->offset = XYPair{3, 3};   // a zoomed Frame has no offset
  struct Case {
    int kind;
    SurfaceRect box;
    int centre_colour;
    const char* what;
  } cases[] = {
      // z = 1.424: 14 x 14 at (round(8), round(7)), opacity 0.25.
      {dissolvePuff, {8, 7, 21, 20}, 50, "puff"},
      // 10 x 13 at (10, 10 + 10 - 13), opacity 0.5.
      {dissolveFadeUp, {10, 7, 19, 19}, 100, "fade up"},
      // 3 x 13 at (round(13.5) = 14, round(6.25) = 6), the caller's plain options.
      {dissolveBlip, {14, 6, 16, 18}, 200, "blip"},
  };
  for (const Case& c : cases) {
    FrameRef dest(filled(40, 40, 0));
    frame_draw_dissolved(sprite, nullptr, 10, 10, true, dest, nullptr, 10, 5, c.kind);
    expect_box(changed_box(dest, 0), c.box, c.what);
    EXPECT_NEAR(px(dest, 15, 12), c.centre_colour, 4) << c.what;
  }
}

TEST_F(Dissolve, ReshapingKindsDrawTheirDissolvedCopy) {
  FrameRef sprite(filled(10, 10, 200));
  FrameRef dest(filled(20, 20, 0));
  frame_draw_dissolved(sprite, nullptr, 5, 5, true, dest, nullptr, 20, 5, dissolveDiagonalVanish);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (px(dest, x, y)) {
        ++drawn;
        EXPECT_GT((x - 5) + (y - 5), 5);
      }
  EXPECT_EQ(drawn, 100 - 21);
}

TEST_F(Dissolve, NullFramesAreReportedAndNothingLeaks) {
  LogCapture log;
  FrameRef sprite(filled(4, 4, 200));
  FrameRef dest(filled(8, 8, 0));
  for (int kind = 0; kind < DISSOLVE_KIND_COUNT; ++kind) {
    frame_draw_dissolved(nullptr, nullptr, 0, 0, true, dest, nullptr, 10, 5, kind);
    frame_draw_dissolved(sprite, nullptr, 0, 0, true, nullptr, nullptr, 10, 5, kind);
  }
  EXPECT_EQ(log.count("FRAME_DRAW: trying to draw from/to null frame"), 2 * DISSOLVE_KIND_COUNT);
  expect_box(changed_box(dest, 0), {-1, -1, -1, -1}, "null sprite");
}

TEST_F(Dissolve, CaptionsByKind) {
  EXPECT_STREQ(dissolve_kind_captions[dissolveRandomScatter], "Random scatter");
  EXPECT_STREQ(dissolve_kind_captions[dissolveShrinkToCenter], "Shrink to Center");
  EXPECT_STREQ(dissolve_kind_captions[dissolveBlip], "Blip");
}

}  // namespace
