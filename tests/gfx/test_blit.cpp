// Drawing Frames onto Frames: placement and clipping, transparency, 16-colour
// palettes, mask copying, scaling, translucent blending with its dither
// settings, the Surface path and the refused draws.
#include "gfx/blit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "gfx/clip.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/log_capture.h"
#include "gfx/support_frames.h"

namespace {

// Alpha is 255 as well, so a grey from here equals an opaque palette entry in all four bytes. The
// casts keep the low eight bits, so v is meant to be 0 to 255.
RGBcolor grey(int v) { return RGBcolor{uint8_t(v), uint8_t(v), uint8_t(v), 255}; }

using namespace gfx_test;

// Reads through px for f->w pixels only, so a view's row ends at its own width and not at the
// pitch. The result holds ints so that a failed comparison prints numbers and not characters.
std::vector<int> row_of(Frame* f, int y) {
  std::vector<int> r;
  for (int x = 0; x < f->w; ++x) r.push_back(px(f, x, y));
  return r;
}

// The draws under test depend on three globals: draw_palette, dither_mode and def_drawoptions.
// SetUp gives them known values and TearDown runs even after a failed assertion, so a test may
// change them freely.
class Blit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    // Draws that pass no options use this record, so it starts at scale 1 whatever an earlier test
    // left in it.
    DrawOptions_constructor(def_drawoptions, 1);
    // Setting 2 carries no error from pixel to pixel, so blends in a single colour come out alike
    // across a row. Tests about dithering choose their own setting.
    dither_mode = 2;
    saved_palette_ok = true;
    // The copy must be taken before a derived fixture installs its palette. That is why the SetUp
    // of Blend and of BlendDither calls this one first; both rely on the TearDown here to put the
    // colours back.
    std::memcpy(saved_palette, draw_palette, sizeof saved_palette);
  }
  void TearDown() override {
    setdrawpalette(saved_palette);
    dither_mode = 0;
    DrawOptions_constructor(def_drawoptions, 1);
  }
  RGBcolor saved_palette[256];
  bool saved_palette_ok = false;
};

// ---- Placement and clipping -------------------------------------------------------------------

TEST_F(Blit, ClippedAtTopLeftReadsTheSourceFromTheCutPoint) {
  FrameRef src(numbered_frame(16, 16));
  FrameRef dest(filled_frame(20, 20, 0));
  // Four rows and four columns fall outside, which leaves 12 x 12 pixels. Destination (0, 0) must
  // show source (4, 4), which is 1 + 4 + 16 * 4 = 69.
  frame_draw(src, nullptr, -4, -4, false, dest);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The cast matters for the last source pixel: (15, 15) would be 1 + 15 + 240 = 256, which is
      // stored as 0.
      const int want = (x < 12 && y < 12) ? uint8_t(1 + (x + 4) + 16 * (y + 4)) : 0;
      ASSERT_EQ(px(dest, x, y), want) << x << "," << y;
    }
}

TEST_F(Blit, ClipRectangleLimitsTheDrawAndOffsetIsAddedTimesScale) {
  FrameRef src(numbered_frame(4, 4));
  src->offset = XYPair{1, 2};
  FrameRef dest(filled_frame(10, 10, 0));
  // The right and bottom edges belong to the clip rectangle: row 5 is still expected to be drawn.
  // The sprite covers x 1..4 and y 2..5, so the clip cuts one column on the left and one row at
  // the top. Pixel (2, 3) shows source (1, 1), which is 18.
  setclip(2, 3, 5, 5, dest);
  frame_draw(src, nullptr, 0, 0, false, dest);   // lands at (1, 2)
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 5;   // source ends at x 4
      const int want = inside ? 1 + (x - 1) + 16 * (y - 2) : 0;
      ASSERT_EQ(px(dest, x, y), want) << x << "," << y;
    }
  setclip(0, 0, 999999, 999999, dest);
}

TEST_F(Blit, CentringCodePlacesTheSpriteCentredThenAddsItsOffset) {
  FrameRef src(filled_frame(4, 2, 9));
  src->offset = XYPair{1, 0};
  FrameRef dest(filled_frame(20, 10, 0));
  // Half of the spare room goes to each side: (20 - 4) / 2 = 8 across and (10 - 2) / 2 = 4 down.
  // The offset is added after that, so it moves the sprite and is not itself centred away.
  frame_draw(src, nullptr, rel_centre, rel_centre, false, dest);
  // Centred: x 8..11, y 4..5; the offset moves it to 9..12.
  EXPECT_EQ(px(dest, 8, 4), 0);
  // Two opposite corners and their outer neighbours are enough to fix both the position and the
  // size of the drawn rectangle.
  EXPECT_EQ(px(dest, 9, 4), 9);
  EXPECT_EQ(px(dest, 12, 5), 9);
  EXPECT_EQ(px(dest, 13, 5), 0);
  EXPECT_EQ(px(dest, 9, 3), 0);
  EXPECT_EQ(px(dest, 9, 6), 0);
}

TEST_F(Blit, EntirelyOutsideDrawsNothing) {
  FrameRef src(numbered_frame(4, 4));
  FrameRef dest(filled_frame(8, 8, 0));
  // Each position misses by the smallest possible amount: x 8 is the first column past the right
  // edge, and a 4-wide sprite at -4 ends at x -1. The source has no zero pixel, so one stray
  // column or row would show.
  for (XYPair at : {XYPair{8, 0}, XYPair{0, 8}, XYPair{-4, 0}, XYPair{0, -4}})
    frame_draw(src, nullptr, at.x, at.y, false, dest);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(px(dest, x, y), 0);
}

// ---- Transparency, 16-colour palettes and masks ----------------------------------------------

TEST_F(Blit, OpaquePathsTable) {
  // Source row: 0 3 0 5; mask (when used): 1 1 0 1.
  Palette16* pal = palette16_new();
  // Colour 3 becomes 103, a value found neither in the source nor in the background, so a skipped
  // or doubled remapping can be told from a right one.
  for (int i = 0; i < 16; ++i) pal->col[i] = uint8_t(100 + i);
  struct Case {
    bool trans, with_pal, with_mask;
    std::vector<int> want;
  } cases[] = {
      {false, false, false, {0, 3, 0, 5}},
      {true, false, false, {7, 3, 7, 5}},          // colour 0 is transparent
      {false, true, false, {100, 103, 100, 105}},  // every pixel remapped
      {true, true, false, {7, 103, 7, 105}},
      {true, false, true, {0, 3, 7, 5}},           // the mask decides, not colour 0
      {true, true, true, {100, 103, 7, 105}},
  };
  for (const Case& c : cases) {
    FrameRef src(frame_new(4, 1, 1, true, c.with_mask));
    // The mask and the colours disagree on purpose. Pixel 0 has colour 0 but is opaque in the
    // mask, so it tells which of the two decides.
    const int pixels[4] = {0, 3, 0, 5}, mask[4] = {1, 1, 0, 1};
    for (int x = 0; x < 4; ++x) {
      px(src, x, 0) = uint8_t(pixels[x]);
      if (c.with_mask) mk(src, x, 0) = uint8_t(mask[x]);
    }
    // Background 7 is not a source colour and not a remapped one, so a 7 in the result means that
    // the pixel was skipped.
    FrameRef dest(filled_frame(4, 1, 7));
    frame_draw(src, c.with_pal ? pal : nullptr, 0, 0, c.trans, dest);
    EXPECT_EQ(row_of(dest, 0), c.want) << c.trans << c.with_pal << c.with_mask;
  }
  palette16_unload(&pal);
}

// Rows of every width up to 40, clipped at odd places, so that the wide
// copy loops and their leftover pixels are all exercised.
TEST_F(Blit, TransparentRowsOfAnyWidthSkipExactlyTheZeroPixels) {
  // The widths run through every remainder a wide loop can leave, and a row shorter than one wide
  // step is covered too.
  for (int w = 1; w <= 40; ++w) {
    FrameRef src(frame_new(w, 3, 1, true));
    // Every fifth pixel is zero and the pattern moves one to the right per row: x 0, 5, 10 in row
    // 0, then 1, 6, 11, then 2, 7, 12. The other pixels hold 50 + x, so a read from a neighbouring
    // column gives a wrong value.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) px(src, x, y) = uint8_t((x * 7 + y * 3) % 5 == 0 ? 0 : 50 + x);
    // At -3 the left edge is cut, and widths 1 to 3 vanish entirely. At 5 the widest row ends at x
    // 44, inside the 48 columns, so the right edge is not clipped here.
    for (int at : {-3, 0, 5}) {
      FrameRef dest(filled_frame(48, 3, 9));
      frame_draw(src, nullptr, at, 0, true, dest);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 48; ++x) {
          const int sx = x - at;
          // Places the source does not cover count as 0, which gives them the same expected result
          // as transparent pixels: the background.
          const int s = (sx >= 0 && sx < w) ? px(src, sx, y) : 0;
          ASSERT_EQ(px(dest, x, y), s ? s : 9) << "w " << w << " at " << at << " x " << x;
        }
    }
  }
}

TEST_F(Blit, WriteMaskCopiesTheSourceOpacityOverTheRectangle) {
  // The source gets no mask of its own, so the opacity has to come from its colours. Pixel 1 is
  // not set below; it counts on the cleared image that the last argument asks for.
  FrameRef src(frame_new(3, 1, 1, true));
  px(src, 0, 0) = 4;   // pixels 4 0 6: colour 0 is the transparent one
  px(src, 2, 0) = 6;
  FrameRef dest(filled_frame(5, 1, 9, true));
  // This value marks mask bytes the draw must not touch: those at x 0 and x 4, beside the three
  // drawn pixels.
  std::memset(dest->mask, 0xEE, 5);
  DrawOptions opts;
  opts.write_mask = 1;
  frame_draw(src, nullptr, 1, 0, true, dest, &opts);
  EXPECT_EQ(row_of(dest, 0), (std::vector<int>{9, 4, 9, 6, 9}));
  const std::vector<int> mask(dest->mask, dest->mask + 5);
  EXPECT_EQ(mask, (std::vector<int>{0xEE, 4, 0, 6, 0xEE}));
}

// ---- Scaled draws -----------------------------------------------------------------------------

TEST_F(Blit, ScaleTwoDoublesEveryPixelAndKeepsTransparency) {
  FrameRef src(frame_new(2, 2, 1, true));
  px(src, 0, 0) = 1;
  px(src, 1, 0) = 0;   // transparent
  px(src, 0, 1) = 3;
  px(src, 1, 1) = 4;
  // The offset counts in source pixels, so at scale 2 it moves the draw by 2 and not by 1.
  src->offset = XYPair{1, 0};
  FrameRef dest(filled_frame(7, 5, 9, true));
  DrawOptions opts;
  DrawOptions_constructor(opts, 2);
  opts.write_mask = 1;
  frame_draw(src, nullptr, 0, 1, true, dest, &opts);   // lands at (2, 1)
  EXPECT_EQ(row_of(dest, 0), (std::vector<int>{9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(row_of(dest, 1), (std::vector<int>{9, 9, 1, 1, 9, 9, 9}));
  EXPECT_EQ(row_of(dest, 2), (std::vector<int>{9, 9, 1, 1, 9, 9, 9}));
  EXPECT_EQ(row_of(dest, 3), (std::vector<int>{9, 9, 3, 3, 4, 4, 9}));
  EXPECT_EQ(row_of(dest, 4), (std::vector<int>{9, 9, 3, 3, 4, 4, 9}));
  // Source pixel (1, 0) covers x 4..5 and y 1..2. Its colour is skipped there but its zero opacity
  // is still written.
  EXPECT_EQ(mk(dest, 4, 1), 0) << "a transparent pixel clears the mask";
  EXPECT_EQ(mk(dest, 2, 1), 1);
  EXPECT_EQ(mk(dest, 0, 1), 0) << "outside the draw the mask is left alone";
}

TEST_F(Blit, ScaledDrawClipsAndReadsTheRightSourcePixels) {
  FrameRef src(numbered_frame(3, 3));
  FrameRef dest(filled_frame(5, 5, 0));
  DrawOptions opts;
  DrawOptions_constructor(opts, 3);
  // The 9 x 9 result spans -4..4, so it fills the frame exactly and the cut falls inside an
  // enlarged pixel: source column 1 covers x -1..1 and only 0 and 1 are seen. Destination (0, 0)
  // is therefore source (1, 1), or 18.
  frame_draw(src, nullptr, -4, -4, false, dest, &opts);
  // Destination pixel (x, y) shows source ((x + 4) / 3, (y + 4) / 3).
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(px(dest, x, y), 1 + (x + 4) / 3 + 16 * ((y + 4) / 3));
}

// ---- Refused draws ----------------------------------------------------------------------------

TEST_F(Blit, RefusedDrawsSayWhyAndLeaveTheDestinationAlone) {
  LogCapture log;
  FrameRef src(numbered_frame(2, 2));
  FrameRef dest(filled_frame(4, 4, 0));

  frame_draw(nullptr, nullptr, 0, 0, false, dest);
  frame_draw(src, nullptr, 0, 0, false, nullptr);
  // A missing source and a missing destination give the same text, so the count has to be 2 to
  // show that both were refused.
  EXPECT_EQ(log.count("FRAME_DRAW: trying to draw from/to null frame"), 2);

  // frame_draw falls back on the default options, but the blitters below it need a record from
  // their caller.
  blitqnd(src, dest, nullptr, 0, 0, 0, 1, 1, false, nullptr);
  EXPECT_TRUE(log.contains("blitqnd: opts not optional!"));
  blitqndscaled(src, dest, nullptr, 0, 0, 0, 0, 1, 1, false, nullptr);
  EXPECT_TRUE(log.contains("blitqndscaled: opts not optional!"));

  // A Frame viewing a Surface: 8-bit with scale 2, and 32-bit with scale 2.
  Surface* s8 = nullptr;
  ASSERT_EQ(gfx_surfaceCreate(4, 4, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8), 0);
  FrameRef on8(frame_with_surface(s8));
  // The Frame holds the Surface from here on, so the test can give up its own reference before
  // drawing.
  gfx_surfaceDestroy(&s8);
  DrawOptions scaled;
  DrawOptions_constructor(scaled, 2);
  frame_draw(src, nullptr, 0, 0, false, on8, &scaled);
  EXPECT_TRUE(log.contains("FRAME_DRAW_INTERNAL: 32-bit Frames don't support scale<>1"));
  FrameRef on32(frame_new(4, 4, 1, true, false, true));
  frame_draw(src, nullptr, 0, 0, false, on32, &scaled);
  EXPECT_TRUE(log.contains("FRAME_DRAW_INTERNAL: scale not supported with 32-bit Frames"));
  // The page was created in one uniform colour, so any drawn pixel would differ from the first one
  // or make the others differ from it.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(on32->surf->pixels32()[i], on32->surf->pixels32()[0]);

  // The 8-bit blitters never touch a 32-bit Surface.
  blitqnd(src, on32, nullptr, 0, 0, 0, 1, 1, false, &def_drawoptions);
  EXPECT_TRUE(log.contains("blitqnd[scaled]: 32bit sprite!"));

  // dest was the target of the two calls without options, so its zeros show that they stopped
  // before writing.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(dest, x, y), 0);
}

// ---- The Surface path -------------------------------------------------------------------------

TEST_F(Blit, EightBitSpriteOntoA32BitPageGoesThroughThePalette) {
  RGBcolor pal[256];
  // Two channels change with the index, in opposite directions, so each palette entry is a
  // different colour.
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(255 - i), 7, 255};
  setdrawpalette(pal);
  FrameRef src(frame_new(2, 1, 1, true));
  px(src, 0, 0) = 0;   // transparent
  px(src, 1, 0) = 40;
  FrameRef page(frame_new(3, 1, 1, false, false, true));
  uint32_t* p = page->surf->pixels32();
  // A value that is no palette entry marks untouched pixels. Drawing at x 1 leaves p[0] outside,
  // p[1] under a transparent pixel and p[2] under a coloured one.
  for (int i = 0; i < 3; ++i) p[i] = 0x12345678;
  frame_draw(src, nullptr, 1, 0, true, page);
  EXPECT_EQ(p[0], 0x12345678u);
  EXPECT_EQ(p[1], 0x12345678u) << "colour 0 skipped with trans";
  uint32_t want;
  // Copying the four bytes compares alpha too and does not depend on how the channels are arranged
  // in the integer.
  std::memcpy(&want, &pal[40], 4);
  EXPECT_EQ(p[2], want);
  EXPECT_EQ(def_drawoptions.color_key0, 0) << "the default record is put back after a Surface draw";
}

// ---- Translucent drawing ----------------------------------------------------------------------

// Greys at known indices; everything else far away (pure magenta).
class Blend : public Blit {
 protected:
  void SetUp() override {
    // The base SetUp comes first because it saves the palette that is about to be replaced.
    Blit::SetUp();
    RGBcolor pal[256];
    // Blending greys gives a grey, and magenta is far from all of those, so each match falls on
    // one of the nine indices below. A result index can then be read back as a brightness.
    for (auto& c : pal) c = RGBcolor{255, 0, 255, 255};
    const int greys[][2] = {{1, 100}, {2, 200}, {3, 150}, {4, 125}, {5, 175},
                            {6, 255}, {7, 0},   {8, 78},  {9, 89}};
    for (const auto& g : greys) pal[g[0]] = grey(g[1]);
    setdrawpalette(pal);
  }
  // One 6 x 1 draw of colour 2 (200) onto colour 1 (100).
  std::vector<int> blend_row(float opacity, int mode, bool trans = false,
                             Palette16* pal16 = nullptr) {
    // Both frames hold a single colour, so without dithering the six results must be equal and one
    // index describes the row.
    FrameRef src(filled_frame(6, 1, 2));
    FrameRef dest(filled_frame(6, 1, 1));
    DrawOptions opts;
    opts.with_blending = 1;
    opts.opacity = opacity;
    opts.blend_mode = mode;
    frame_draw(src, pal16, 0, 0, trans, dest, &opts);
    return row_of(dest, 0);
  }
};

TEST_F(Blend, ModesAndOpacitiesTable) {
  struct Case {
    float opacity;
    int mode;
    int want;   // index of the expected grey
  } cases[] = {
      {0.5f, blendNormal, 3},     // (100 * 128 + 200 * 128) >> 8 = 150
      {0.25f, blendNormal, 4},    // (100 * 192 + 200 * 64) >> 8 = 125
      {1.0f, blendAdd, 6},        // min(255, 100 + 200)
      {0.5f, blendAdd, 2},        // 100 + (200 * 128 >> 8) = 200
      {1.0f, blendMultiply, 8},   // 200 * 100 >> 8 = 78
      {0.5f, blendMultiply, 9},   // (100 * 128 + (200 * 100 * 128 >> 8)) >> 8 = 89
      {1.0f, blendNormal, 2},     // normal at full opacity is a plain copy
  };
  // Each expected brightness is itself in the palette, so the colour match is exact and a rounding
  // slip in the formula is not hidden unless the nearest grey stays the same.
  for (const Case& c : cases)
    EXPECT_EQ(blend_row(c.opacity, c.mode), std::vector<int>(6, c.want))
        << "opacity " << c.opacity << " mode " << c.mode;
}

TEST_F(Blend, WeightIsTruncatedSoATinyOpacityDrawsNothingButStillCopiesTheMask) {
  // The weight is 0.001 * 256 = 0.256, cut to 0, and the background keeps its index 1.
  EXPECT_EQ(blend_row(0.001f, blendNormal), std::vector<int>(6, 1));
  EXPECT_EQ(blend_row(0.001f, blendAdd), std::vector<int>(6, 1));

  FrameRef src(filled_frame(2, 1, 2, true));
  // One opaque and one transparent mask value, both different from the 9 in the destination, so
  // both have to be copied although no colour changes.
  src->mask[0] = 5;
  src->mask[1] = 0;
  FrameRef dest(filled_frame(2, 1, 1, true));
  std::memset(dest->mask, 9, 2);
  DrawOptions opts;
  opts.with_blending = 1;
  opts.opacity = 0.001f;
  opts.write_mask = 1;
  frame_draw(src, nullptr, 0, 0, true, dest, &opts);
  EXPECT_EQ(row_of(dest, 0), (std::vector<int>{1, 1}));
  EXPECT_EQ(dest->mask[0], 5);
  EXPECT_EQ(dest->mask[1], 0);
}

TEST_F(Blend, OpacityAboveOneDrawsAsFullOpacity) {
  // Multiply is the case that can tell a limited weight from an unlimited one. With 3.0 * 256 =
  // 768 the formula of the table would give 34 and not 78. Addition reaches 255 either way.
  EXPECT_EQ(blend_row(3.0f, blendMultiply), std::vector<int>(6, 8));
  EXPECT_EQ(blend_row(3.0f, blendAdd), std::vector<int>(6, 6));
}

TEST_F(Blend, TransparencyAndPalette16ApplyToTheSource) {
  Palette16* pal = palette16_new();
  // The remapping comes before the blend: the formula has to see 255 and not the 200 of colour 2.
  pal->col[2] = 6;   // source colour 2 drawn as white (255)
  // 100 + 255 at half opacity: (100 * 128 + 255 * 128) >> 8 = 177 -> 175.
  EXPECT_EQ(blend_row(0.5f, blendNormal, false, pal), std::vector<int>(6, 5));
  palette16_unload(&pal);

  FrameRef src(filled_frame(3, 1, 2));
  // The hole must keep index 1, while its neighbours blend to 150. A zero pixel that was blended
  // would mix magenta into the background.
  px(src, 1, 0) = 0;
  FrameRef dest(filled_frame(3, 1, 1));
  DrawOptions opts;
  opts.with_blending = 1;
  opts.opacity = 0.5f;
  frame_draw(src, nullptr, 0, 0, true, dest, &opts);
  EXPECT_EQ(row_of(dest, 0), (std::vector<int>{3, 1, 3}));
}

// 150 lies between the only two greys 140 (index 1) and 160 (index 2): a
// pixel that receives +2 of carried error is matched to 160.
class BlendDither : public Blit {
 protected:
  void SetUp() override {
    Blit::SetUp();
    RGBcolor pal[256];
    for (auto& c : pal) c = RGBcolor{255, 0, 255, 255};
    pal[1] = grey(140);
    pal[2] = grey(160);
    pal[3] = grey(100);
    pal[4] = grey(200);
    setdrawpalette(pal);
  }
  // colour 4 (200) at 50 % over colour 3 (100): 150 everywhere before matching.
  FrameRef draw(int w, int h, int dither, int src_pitch_extra = 0) {
    // The setting stays in force after this call, until the next draw or TearDown changes it.
    dither_mode = dither;
    // The source is cut from a base that may be wider, because the phase of the dither follows the
    // source pitch. One extra column makes the pitch 7 while the drawn width stays 6.
    Frame* base = filled_frame(w + src_pitch_extra, h, 4);
    FrameRef src(frame_new_view(base, 0, 0, w, h));
    // The view keeps the base image alive, so the base handle can be released here.
    frame_unload(&base);
    FrameRef dest(filled_frame(w, h, 3));
    DrawOptions opts;
    opts.with_blending = 1;
    opts.opacity = 0.5f;
    frame_draw(src, nullptr, 0, 0, false, dest, &opts);
    // dest releases its Frame when this function ends, so the caller is handed a reference of its
    // own.
    return FrameRef(frame_reference(dest.f));
  }
};

TEST_F(BlendDither, NoDitherMatchesEveryPixelAlike) {
  // Drawing twice also shows that nothing carries over from one draw to the next. The value 150 is
  // 10 away from both greys, and this tie goes to the lower index.
  FrameRef a = draw(6, 2, 2);
  FrameRef b = draw(6, 2, 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(row_of(a, y), std::vector<int>(6, 1));
    EXPECT_EQ(row_of(a, y), row_of(b, y));
  }
}

TEST_F(BlendDither, OddPixelsHandTheirErrorToTheRightNeighbour) {
  for (int dither : {0, 1}) {
    // Phase 0, 1, 0, 1...: pixels 2 and 4 receive the error of 1 and 3.
    // With an even source pitch the phase flips on the next row.
    FrameRef even = draw(6, 2, dither);
    // Pixel 1 is matched to 140 and passes part of its +10 on. Pixel 2 then stands at 152, nearer
    // to 160 than to 140. It is at phase 0 and keeps its own error, so pixel 3 starts again from
    // 150.
    EXPECT_EQ(row_of(even, 0), (std::vector<int>{1, 1, 2, 1, 2, 1})) << dither;
    EXPECT_EQ(row_of(even, 1), (std::vector<int>{1, 2, 1, 2, 1, 2})) << dither;
    // With an odd pitch every row starts at phase 0.
    FrameRef odd = draw(6, 2, dither, 1);
    EXPECT_EQ(row_of(odd, 0), (std::vector<int>{1, 1, 2, 1, 2, 1})) << dither;
    EXPECT_EQ(row_of(odd, 1), (std::vector<int>{1, 1, 2, 1, 2, 1})) << dither;
  }
}

TEST_F(BlendDither, VaryingWeightGivesMoreErrorOnOddRows) {
  // 140 and 170: +2 (setting 1) or +5 (setting 0, weight 2) stay at 140,
  // +7 (setting 0, weight 3 on odd rows with an odd count of pixels to come)
  // reaches 170.
  RGBcolor pal[256];
  // Starts from the fixture's palette, so that only the upper grey changes.
  std::memcpy(pal, draw_palette, sizeof pal);
  pal[2] = grey(170);
  setdrawpalette(pal);
  // The halfway point between 140 and 170 is 155. A pixel at 152 stays low, one at 155 is a tie
  // and goes to the lower index, and one at 157 goes to 170.
  FrameRef fixed = draw(6, 2, 1);
  FrameRef varying = draw(6, 2, 0);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(row_of(fixed, y), std::vector<int>(6, 1)) << y;
  EXPECT_EQ(row_of(varying, 0), std::vector<int>(6, 1));
  // Row 1 starts at phase 1: pixel 0 (5 to come) and pixel 4 (1 to come) pass
  // +7 on; pixel 2 (3 to come) too.
  EXPECT_EQ(row_of(varying, 1), (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

// ---- Small helpers ----------------------------------------------------------------------------

TEST(ClipRectToSize, ClampsIntoTheArea) {
  SurfaceRect out;
  // Without a rectangle the whole area is meant. Edges are inclusive, so a width of 10 ends at 9.
  clip_rect_to_size(nullptr, out, XYPair{10, 5});
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 9);
  EXPECT_EQ(out.bottom, 4);
  // The fields are left, top, right, bottom. Left and right are pulled into 0..9, and bottom 1 is
  // raised to the top edge 2.
  const SurfaceRect r{-3, 2, 50, 1};
  clip_rect_to_size(&r, out, XYPair{10, 5});
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.top, 2);
  EXPECT_EQ(out.right, 9);
  EXPECT_EQ(out.bottom, 2) << "bottom is never above top";
}

// ---- Pages, wrapping maps and the demonstration page ------------------------------------------

TEST_F(Blit, PageFormsAndCopyBetweenPages) {
  LogCapture log;
  Frame* a = filled_frame(8, 8, 0);
  Frame* b = filled_frame(8, 8, 3);
  // A registered page holds its own reference, so the local handles can be unloaded before the
  // pages are used.
  const int pa = register_page(a), pb = register_page(b);
  frame_unload(&a);
  frame_unload(&b);
  FrameRef src(numbered_frame(2, 2));
  frame_draw_to_page(src, nullptr, 1, 1, false, pa);
  EXPECT_EQ(px(vpage_frame(pa), 1, 1), 1);
  EXPECT_EQ(px(vpage_frame(pa), 2, 2), 18);
  copy_between_pages(pa, pb);
  // Page b began filled with 3 and page a is mostly 0, so equal rows show that the copy is opaque:
  // zeros overwrite too.
  for (int y = 0; y < 8; ++y) EXPECT_EQ(row_of(vpage_frame(pb), y), row_of(vpage_frame(pa), y));
  // No page has this number. Both page forms end in the same refusal as a null Frame, hence the
  // count of 2.
  copy_between_pages(pa, 9999);
  frame_draw_to_page(src, nullptr, 0, 0, false, 9999);
  EXPECT_EQ(log.count("FRAME_DRAW: trying to draw from/to null frame"), 2);
  free_page(pa);
  free_page(pb);
}

TEST_F(Blit, MapPositionsOnAWrappingMapTakeTheNearerCopy) {
  Frame* screen = frame_new(320, 200, 1, true);
  const int page = register_page(screen);
  frame_unload(&screen);
  const int saved_vpage = vpage;
  // Visibility is judged against the size of the current drawing page, so the test makes a 320 x
  // 200 page current.
  vpage = page;
  struct Case {
    int camx, mapx, wrap, margin;
    int want_x;
    bool want_visible;
  } cases[] = {
      {990, 5, 1, 0, 15, true},      // just past the seam
      {990, 5, 0, 0, -985, false},   // the same without wrapping
      {0, 995, 1, 0, -5, true},      // just left of the screen, from the far end
      {0, 990, 1, -1, -10, true},    // margin -1: always true
      {0, 500, 1, 0, 500, false},    // the far copy is no nearer
      {0, 330, 1, 20, 330, true},    // inside the margin right of the page
      {0, 340, 1, 20, 340, false},   // right and bottom edges are exclusive
  };
  for (const Case& c : cases) {
    // The plain position is mapx - camera_x. In the first case that is 5 - 990 = -985, and one map
    // width of 1000 further on gives 15, which is on the screen.
    camera_x = c.camx;
    camera_y = 0;
    XYPair s;
    EXPECT_EQ(framewrap_map_to_screen(c.mapx, 50, s, 1000, 800, c.wrap, c.margin), c.want_visible)
        << c.camx << " " << c.mapx;
    // The position is set even when the answer is false, as the second case shows with -985.
    EXPECT_EQ(s.x, c.want_x) << c.camx << " " << c.mapx;
    EXPECT_EQ(s.y, 50);
  }
  camera_x = 0;
  vpage = saved_vpage;
  free_page(page);
}

TEST(DrawDemo, EnginetoolWritesAPageThatOpensAsAn8BitBmp) {
  const char* tool = std::getenv("ENGINETOOL");
  // This has to stop the test, since building a string from a null pointer is undefined.
  ASSERT_NE(tool, nullptr);
  // The random part keeps test processes that run at the same time from sharing one file.
  const std::string out =
      (std::filesystem::temp_directory_path() / ("qnd_draw_demo_" + std::to_string(std::random_device{}()) + ".bmp"))
          .string();
  const std::string cmd = std::string(tool) + " draw-demo " + out + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The raw import returns null for a true-colour file, so a Frame here already shows that the
  // page was saved with a palette.
  Frame* f = frame_import_bmp_raw(out);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->w, 320);
  EXPECT_EQ(f->h, 200);
  EXPECT_EQ(px(f, 80, 20), 4) << "the solid rectangle";
  EXPECT_EQ(px(f, 125, 10), 2) << "the rectangle with a negative size";
  std::set<int> colours;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) colours.insert(px(f, x, y));
  // A page with only a few flat shapes would have a handful of colours. Asking for more than 20
  // needs no exact picture.
  EXPECT_GT(colours.size(), 20u);
  frame_unload(&f);
  std::filesystem::remove(out);
}

}  // namespace
