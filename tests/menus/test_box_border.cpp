// Box borders: the border set of a box style, the thick outline, and the
// edge line and sixteen border pieces around boxes of every size class,
// checked pixel by pixel against hand-made pictures of where each piece
// must end up.
#include "menus/box_border.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/clip.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/vpages.h"
#include "support/log_capture.h"

namespace {

constexpr uint8_t kEdge = 7;

uint8_t& px(Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }

// The pixel (sx, sy) of piece n of the test border set: never 0, different
// for every piece, and varying across a piece so that a piece drawn from the
// wrong origin shows.
uint8_t piece_pixel(int n, int sx, int sy) { return uint8_t(16 * n + 1 + (sx + 2 * sy) % 15); }

// A border set of `frames` 16 x 16 frames entered in the sprite cache as box
// border set `set`, drawn through an identity palette (number 0), so that the
// page shows piece_pixel values as they are.
void install_border_set(int set, int frames) {
  Frame* f = frame_new(16, 16, frames, true);
  ASSERT_NE(f, nullptr);
  for (int n = 0; n < frames; ++n)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px(&f[n], x, y) = piece_pixel(n, x, y);
  f->defpal = 0;
  sprite_cache_insert(sprite_cache_key(sprTypeBoxBorder, set), f);
  frame_unload(&f);
}

class BoxBorder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    saved_boxlook = boxlook;
    gen.assign(gen_length, 0);
    gen[83] = 3;   // border sets 0..3 exist
    std::vector<int32_t> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    palette16_cache.push_back(palette16_new_from_indices(identity));
    palette16_cache.back()->palnum = 0;
    sprite_cache_init();
    install_border_set(0, 16);
    install_border_set(2, 4);   // damaged: only four pieces
    page = frame_new(96, 96, 1, true);
  }
  void TearDown() override {
    frame_unload(&page);
    sprite_empty_cache();
    palette16_empty_cache();
    gen = saved_gen;
    boxlook = saved_boxlook;
  }

  // The picture a test expects, built pixel by pixel.
  struct Picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(96 * 96, 0);
    // Rows y0..y1 and columns x0..x1 show piece n placed with its top-left
    // corner at (ox, oy).
    void piece(int n, int ox, int oy, int x0, int y0, int x1, int y1) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) px[y * 96 + x] = piece_pixel(n, x - ox, y - oy);
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) px[y * 96 + x] = c;
    }
    // The one-pixel outline of columns x0..x1, rows y0..y1.
    void outline(int x0, int y0, int x1, int y1, uint8_t c) {
      fill(x0, y0, x1, y0, c);
      fill(x0, y1, x1, y1, c);
      fill(x0, y0, x0, y1, c);
      fill(x1, y0, x1, y1, c);
    }
  };

  // Every pixel that differs, as "(x,y) got/want", the first few only.
  std::string differences(const Picture& want) const {
    std::string out;
    int count = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        const int got = page->image[y * page->pitch + x];
        const int exp = want.px[y * 96 + x];
        if (got != exp && count++ < 12)
          out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got) +
                 "/" + std::to_string(exp) + " ";
      }
    if (count > 12) out += "... " + std::to_string(count) + " in all";
    return out;
  }

  std::vector<int32_t> saved_gen;
  BoxStyles saved_boxlook;
  Frame* page = nullptr;
  LogCapture log;
};

TEST_F(BoxBorder, BorderSetOfAStyle) {
  boxlook[0].border = 0;   // no border sprites
  boxlook[4].border = 5;
  boxlook[14].border = 1;
  struct Case {
    int32_t style, set;
  } cases[] = {{-1, -1}, {-2, -2}, {-7, -7}, {0, -1}, {4, 4}, {14, 0}, {15, 0}, {99, 0}};
  for (const Case& c : cases) EXPECT_EQ(box_style_border_set(c.style), c.set) << c.style;
  EXPECT_EQ(log.count("bad box border "), 2);
  EXPECT_TRUE(log.contains("bad box border 15"));
  EXPECT_TRUE(log.contains("bad box border 99"));
}

TEST_F(BoxBorder, ThickOutlineBands) {
  struct Case {
    int32_t x, y, w, h, thickness;
    int x0, y0, x1, y1;   // the pixels the rectangle covers
  } cases[] = {
      {10, 10, 20, 12, 3, 10, 10, 29, 21},
      {10, 10, 20, 12, 1, 10, 10, 29, 21},
      {10, 10, 20, 4, 6, 10, 10, 29, 13},      // lower than the bands: filled
      {10, 10, 4, 20, 6, 10, 10, 13, 29},      // narrower than the bands: filled
      {10, 10, 5, 5, 5, 10, 10, 14, 14},       // height equal to the thickness
      {40, 50, -30, -20, 2, 11, 31, 40, 50},   // negative sizes end at x, y
      {0, 6, 60600000, 10, 1, 0, 6, 95, 15},   // a relative width: the whole page
      {40400000, 40400000, 20, 10, 2, 38, 43, 57, 52},   // centred on the page
  };
  for (const Case& c : cases) {
    frame_clear(page);
    draw_thick_rect_outline(page, c.x, c.y, c.w, c.h, kEdge, c.thickness);
    Picture want;
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) {
        const bool band = x - c.x0 < c.thickness || c.x1 - x < c.thickness ||
                          y - c.y0 < c.thickness || c.y1 - y < c.thickness;
        if (band) want.px[y * 96 + x] = kEdge;
      }
    EXPECT_EQ(differences(want), "") << c.x << "," << c.y << " " << c.w << "*" << c.h << " t"
                                     << c.thickness;
  }
  // A zero size draws nothing, and the page form draws on the page's Frame.
  frame_clear(page);
  draw_thick_rect_outline(page, 10, 10, 0, 12, kEdge, 1);
  draw_thick_rect_outline(page, 10, 10, 12, 0, kEdge, 1);
  EXPECT_EQ(differences(Picture{}), "");
  const int32_t pageno = register_page(page);
  draw_thick_rect_outline(2, 3, 4, 5, kEdge, 1, pageno);
  free_page(pageno);
  Picture want;
  want.outline(2, 3, 5, 7, kEdge);
  EXPECT_EQ(differences(want), "");
}

TEST_F(BoxBorder, LineOnlyAndNothing) {
  struct Case {
    int32_t border_set, fill_mode;
    bool outline;
  } cases[] = {
      {-1, 0, true}, {-1, 2, true},    // the plain line, even for a hollow box
      {-2, 0, false}, {-5, 0, false},  // no border
      {4, 0, false}, {4, 2, false},    // past the game's last set: nothing at all
      {2, 0, true}, {2, 2, false},     // a set too short to use: the line only
  };
  for (const Case& c : cases) {
    frame_clear(page);
    draw_box_border(page, XYPair{30, 20}, XYPair{25, 14}, kEdge, c.border_set, c.fill_mode);
    Picture want;
    if (c.outline) want.outline(30, 20, 54, 33, kEdge);
    EXPECT_EQ(differences(want), "") << "set " << c.border_set << " mode " << c.fill_mode;
  }
  // A negative width covers the same pixels from the other side: x 71..100
  // for -30 at 100 (here on the left, -30 at 40 covers 11..40).
  frame_clear(page);
  draw_box_border(page, XYPair{40, 60}, XYPair{-30, -10}, kEdge, -1, 0);
  Picture want;
  want.outline(11, 51, 40, 60, kEdge);
  EXPECT_EQ(differences(want), "");
}

TEST_F(BoxBorder, PiecesOfALargeBox) {
  // 48 x 40 at (24, 24): repeated pieces, end pieces and corners. The end
  // pieces are drawn after the repeated ones and the corners last; every
  // piece covers the edge line under it.
  draw_box_border(page, XYPair{24, 24}, XYPair{48, 40}, kEdge, 0, 0);
  Picture want;
  want.piece(0, 16, 16, 16, 16, 31, 31);
  want.piece(1, 32, 16, 32, 16, 47, 31);
  want.piece(3, 48, 16, 48, 16, 63, 31);
  want.piece(4, 64, 16, 64, 16, 79, 31);
  want.piece(5, 16, 32, 16, 32, 31, 47);
  want.piece(9, 16, 40, 16, 48, 31, 55);
  want.piece(6, 64, 32, 64, 32, 79, 47);
  want.piece(10, 64, 40, 64, 48, 79, 55);
  want.piece(11, 16, 56, 16, 56, 31, 71);
  want.piece(12, 32, 56, 32, 56, 47, 71);
  want.piece(14, 48, 56, 48, 56, 63, 71);
  want.piece(15, 64, 56, 64, 56, 79, 71);
  EXPECT_EQ(differences(want), "");
}

// Slices of a game may give a box any position and size. Edges near the
// ends of the 32-bit range are computed without overflow, the repeated
// pieces of a box far wider than the page are not all drawn, and the part of
// the box on the page looks as it would on a wider page.
TEST_F(BoxBorder, HugeBoxesDrawOnlyWhatShows) {
  struct Case {
    XYPair pos, size;
  } cases[] = {
      {{10, 10}, {INT32_MAX, 20}},
      {{10, 10}, {20, INT32_MAX}},
      {{INT32_MIN, 10}, {INT32_MAX, 20}},
      {{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}},
      {{0, 0}, {INT32_MIN, INT32_MIN}},
      {{-2147483000, 10}, {2147483600, 30}},
  };
  for (const Case& c : cases) {
    frame_clear(page);
    draw_box_border(page, c.pos, c.size, kEdge, 0, 0);
    draw_thick_rect_outline(page, c.pos.x, c.pos.y, c.size.w, c.size.h, kEdge, INT32_MAX);
    draw_thick_rect_outline(page, c.pos.x, c.pos.y, c.size.w, c.size.h, kEdge, INT32_MIN);
  }
  // The left end of a box that starts far off the page to the left and
  // ends at x = 40 on it: the same pieces as a box starting at x = -16 * k.
  frame_clear(page);
  draw_box_border(page, XYPair{-1600, 24}, XYPair{1640, 40}, kEdge, 0, 0);
  const size_t bytes = size_t(page->pitch) * page->h;
  std::vector<uint8_t> near(page->image, page->image + bytes);
  frame_clear(page);
  draw_box_border(page, XYPair{-1600 - 16 * 100000000, 24}, XYPair{1640 + 16 * 100000000, 40},
                  kEdge, 0, 0);
  EXPECT_EQ(std::vector<uint8_t>(page->image, page->image + bytes), near);
}

TEST_F(BoxBorder, RepeatedPiecesOfALongBox) {
  // 80 x 4 at (8, 40): top pieces at 16, 32, 48 (up to x + w - 24 = 64),
  // then the end pieces over 16 and 64. Top pieces stop at the box's bottom
  // row and bottom pieces (drawn after them, 8 pixels above the box's bottom)
  // start at its top row.
  draw_box_border(page, XYPair{8, 40}, XYPair{80, 4}, kEdge, 0, 0);
  Picture want;
  want.piece(0, 0, 32, 0, 32, 15, 39);
  want.piece(1, 16, 32, 16, 32, 31, 39);
  want.piece(2, 32, 32, 32, 32, 47, 39);
  want.piece(2, 48, 32, 48, 32, 63, 39);
  want.piece(3, 64, 32, 64, 32, 79, 39);
  want.piece(4, 80, 32, 80, 32, 95, 39);
  want.piece(11, 0, 36, 0, 40, 15, 51);
  want.piece(12, 16, 36, 16, 40, 31, 51);
  want.piece(13, 32, 36, 32, 40, 47, 51);
  want.piece(13, 48, 36, 48, 40, 63, 51);
  want.piece(14, 64, 36, 64, 40, 79, 51);
  want.piece(15, 80, 36, 80, 40, 95, 51);
  EXPECT_EQ(differences(want), "");

  // 28 x 8 at (30, 40): the end pieces overlap; the first piece is drawn
  // after the last one, and the corners after both.
  frame_clear(page);
  draw_box_border(page, XYPair{30, 40}, XYPair{28, 8}, kEdge, 0, 0);
  Picture narrow;
  narrow.piece(0, 22, 32, 22, 32, 37, 39);
  narrow.piece(1, 38, 32, 38, 32, 49, 39);
  narrow.piece(4, 50, 32, 50, 32, 65, 39);
  narrow.piece(11, 22, 40, 22, 40, 37, 55);
  narrow.piece(12, 38, 40, 38, 40, 49, 55);
  narrow.piece(15, 50, 40, 50, 40, 65, 55);
  EXPECT_EQ(differences(narrow), "");
}

TEST_F(BoxBorder, SmallBoxesClipTheirPieces) {
  // 20 x 12 at (40, 40): one top and one bottom piece cut to columns 48..51,
  // no side pieces, and the corners.
  draw_box_border(page, XYPair{40, 40}, XYPair{20, 12}, kEdge, 0, 0);
  Picture want;
  want.piece(0, 32, 32, 32, 32, 47, 43);
  want.piece(11, 32, 44, 32, 44, 47, 59);
  want.piece(2, 48, 32, 48, 32, 51, 43);
  want.piece(13, 48, 44, 48, 44, 51, 59);
  want.piece(4, 52, 32, 52, 32, 67, 43);
  want.piece(15, 52, 44, 52, 44, 67, 59);
  EXPECT_EQ(differences(want), "");

  // 17 x 4 at (40, 40): the narrowest box with such pieces shows one column
  // of them between the corners.
  frame_clear(page);
  draw_box_border(page, XYPair{40, 40}, XYPair{17, 4}, kEdge, 0, 0);
  Picture narrow;
  narrow.piece(0, 32, 32, 32, 32, 47, 39);
  narrow.piece(11, 32, 36, 32, 40, 47, 51);
  narrow.piece(2, 48, 32, 48, 32, 48, 39);
  narrow.piece(13, 48, 36, 48, 40, 48, 51);
  narrow.piece(4, 49, 32, 49, 32, 64, 39);
  narrow.piece(15, 49, 36, 49, 40, 64, 51);
  EXPECT_EQ(differences(narrow), "");

  // 4 x 4 at (40, 40): each corner is kept off the far side of the box.
  frame_clear(page);
  draw_box_border(page, XYPair{40, 40}, XYPair{4, 4}, kEdge, 0, 0);
  Picture tiny;
  tiny.piece(0, 32, 32, 32, 32, 39, 39);
  tiny.piece(4, 36, 32, 40, 32, 51, 39);
  tiny.piece(11, 32, 36, 32, 40, 39, 51);
  tiny.piece(15, 36, 36, 40, 40, 51, 51);
  EXPECT_EQ(differences(tiny), "");

  // 12 x 26 at (40, 30): one left and one right piece cut to rows 38..47
  // (26 is the tallest box without end pieces).
  frame_clear(page);
  draw_box_border(page, XYPair{40, 30}, XYPair{12, 26}, kEdge, 0, 0);
  Picture tall;
  tall.piece(0, 32, 22, 32, 22, 43, 37);
  tall.piece(4, 44, 22, 44, 22, 59, 37);
  tall.piece(7, 32, 38, 32, 38, 43, 47);
  tall.piece(8, 44, 38, 44, 38, 59, 47);
  tall.piece(11, 32, 48, 32, 48, 43, 63);
  tall.piece(15, 44, 48, 44, 48, 59, 63);
  EXPECT_EQ(differences(tall), "");
}

TEST_F(BoxBorder, PiecesKeepTheCallersClip) {
  // The caller's clip still applies to every piece and is given back.
  setclip(0, 0, 39, 95, page);
  draw_box_border(page, XYPair{40, 40}, XYPair{20, 12}, kEdge, 0, 0);
  Picture want;
  want.piece(0, 32, 32, 32, 32, 39, 43);
  want.piece(11, 32, 44, 32, 44, 39, 59);
  EXPECT_EQ(differences(want), "");
  const ClipState& cs = get_clip_state(page);
  EXPECT_EQ(cs.clipl, 0);
  EXPECT_EQ(cs.clipt, 0);
  EXPECT_EQ(cs.clipr, 39);
  EXPECT_EQ(cs.clipb, 95);
  setclip(0, 0, 999999, 999999, page);
}

}  // namespace
