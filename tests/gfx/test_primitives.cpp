// Clipping and the drawing primitives: the per-thread clip rectangle, pixels,
// lines (dashed too), rectangles with negative and relative sizes, fuzzy
// rectangles, translucent rectangles, ellipses, ants and the composite boxes,
// on 8-bit Frames and on Frames backed by 32-bit Surfaces.
#include "gfx/primitives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "gfx/clip.h"
#include "gfx/colormatch.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "gfx/vpages.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"
#include "gfx/support_frames.h"

namespace {

using namespace gfx_test;

// Draws on small Frames and compares the resulting pixels with hand-worked pictures, point counts
// or a simple reference walk. The helpers above the fixture make an empty Frame and read one back
// as a point set, a text picture or a flat byte list. Clip state belongs to the thread and to the
// Frame last recorded, so tests that need a narrower area call setclip just before drawing. The
// palette, UI colours, camera, mouse and overlay state are globals: the fixture restores the first
// two, and tests that change the others put them back themselves.
Frame* blank(int w, int h) { return frame_new(w, h, 1, true); }

// The set of (x, y) holding colour.
std::set<std::pair<int, int>> points_of(Frame* f, int colour) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < f->h; ++y)
    for (int x = 0; x < f->w; ++x)
      if (px(f, x, y) == colour) s.insert({x, y});
  return s;
}

// One text row per Frame row: '.' for 0, '#' for anything else.
std::vector<std::string> picture(Frame* f) {
  std::vector<std::string> rows;
  for (int y = 0; y < f->h; ++y) {
    std::string r;
    for (int x = 0; x < f->w; ++x) r += px(f, x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

// Row by row from the top left, the same layout as the page walked_line returns, so the two
// compare directly.
std::vector<uint8_t> pixels(Frame* f) {
  std::vector<uint8_t> v;
  for (int y = 0; y < f->h; ++y)
    for (int x = 0; x < f->w; ++x) v.push_back(px(f, x, y));
  return v;
}

// The draw palette and uilook are shared by the whole program, so they are saved before each test
// and put back after it. Without that, a test that installs a grey ramp would change the colours
// of later ones.
class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    set_gfxio_defaults();
    std::memcpy(saved, draw_palette, sizeof saved);
    saved_ui = uilook;
    // UI colours land in 200 to 249, well away from the small indices the tests draw with, so a
    // count of one cannot pick up the other. Entries 0 and 2 become 200 and 202.
    for (int i = 0; i < 60; ++i) uilook[i] = 200 + i % 50;
  }
  void TearDown() override {
    setdrawpalette(saved);
    uilook = saved_ui;
  }
  RGBcolor saved[256];
  UIColors saved_ui{};
};

// ---- The clip rectangle ----------------------------------------------------------------------

TEST_F(Primitives, SetclipClampsToTheFrame) {
  FrameRef f(blank(20, 10));
  // The far edges are inclusive, so oversized values clamp to w - 1 = 19 and h - 1 = 9.
  setclip(0, 0, 999999, 999999, f);
  // A reference, not a copy: the checks further down see what the later setclip calls change.
  const ClipState& cs = get_clip_state();
  EXPECT_EQ(cs.frame, f.f);
  EXPECT_EQ(cs.clipr, 19);
  EXPECT_EQ(cs.clipb, 9);
  // With no Frame given, the one recorded by the call above is clamped against.
  setclip(-5, 30, 999999, -3);
  EXPECT_EQ(cs.clipl, 0);
  EXPECT_EQ(cs.clipt, 10) << "top clamps to h, leaving nothing";
  EXPECT_EQ(cs.clipb, -1) << "a bottom above the Frame stays above it";
  setclip(20, 0, 999999, 999999);
  EXPECT_EQ(cs.clipl, 20) << "l = w is allowed and empty";
}

TEST_F(Primitives, EmptyClipDrawsNothing) {
  FrameRef f(blank(20, 20));
  // Right 5 is less than left 10, which means an empty area rather than corners to be swapped.
  setclip(10, 10, 5, 5, f);
  rectangle(f, 0, 0, 20, 20, 7);
  drawline(f, 0, 0, 19, 19, 7);
  fuzzyrect(f, 0, 0, 20, 20, 7);
  EXPECT_TRUE(points_of(f, 7).empty());
}

TEST_F(Primitives, ShrinkclipIntersectsAndResetsForAnotherFrame) {
  FrameRef a(blank(20, 20));
  FrameRef b(blank(8, 6));
  setclip(2, 2, 15, 15, a);
  // The result is the overlap: left max(2, 5) = 5, top max(2, 0) = 2, right min(15, 30) = 15,
  // bottom min(15, 10) = 10.
  EXPECT_TRUE(shrinkclip(5, 0, 30, 10));
  ClipState cs = get_clip_state();
  EXPECT_EQ(cs.clipl, 5);
  EXPECT_EQ(cs.clipt, 2);
  EXPECT_EQ(cs.clipr, 15);
  EXPECT_EQ(cs.clipb, 10);
  // Left would be 16 with the right edge still at 15, so the return value reports an empty area.
  EXPECT_FALSE(shrinkclip(16, 0, 30, 30)) << "nothing left";

  // A different Frame starts from its whole area.
  EXPECT_TRUE(shrinkclip(1, 1, 100, 100, b));
  cs = get_clip_state();
  EXPECT_EQ(cs.frame, b.f);
  // The request 1 to 100 is cut to b's own edges, 7 and 5; nothing of a's rectangle carries over.
  EXPECT_EQ(cs.clipl, 1);
  EXPECT_EQ(cs.clipr, 7);
  EXPECT_EQ(cs.clipb, 5);
}

// A range wholly left of or above the Frame must stay empty: clamping its far
// edge up to 0 would make the first column or row drawable.
TEST_F(Primitives, ClipRangesOutsideTheFrameStayEmpty) {
  FrameRef f(blank(10, 10));
  setclip(0, 0, 9, 9, f);
  EXPECT_FALSE(shrinkclip(-20, 0, -5, 9)) << "left of the Frame";
  rectangle(f, 0, 0, 10, 10, 7);
  EXPECT_TRUE(points_of(f, 7).empty());

  setclip(0, 0, 9, 9, f);
  EXPECT_FALSE(shrinkclip(0, -20, 9, -1)) << "above the Frame";
  // Both far edges are negative while the near ones clamp to 0, so right stays below left and
  // bottom below top.
  setclip(-30, -30, -2, -2, f);
  ClipState cs = get_clip_state();
  EXPECT_LT(cs.clipr, cs.clipl);
  EXPECT_LT(cs.clipb, cs.clipt);
  rectangle(f, 0, 0, 10, 10, 7);
  drawline(f, 0, 0, 9, 9, 7);
  EXPECT_TRUE(points_of(f, 7).empty());
}

TEST_F(Primitives, ClippingWithoutAFrameIsReported) {
  LogCapture log;
  FrameRef f(blank(4, 4));
  // Passing f records it as this thread's Frame, which gives the unload below something to forget.
  get_clip_state(f);
  frame_unload(&f.f);   // the record forgets a freed Frame
  EXPECT_EQ(get_clip_state().frame, nullptr);
  EXPECT_FALSE(shrinkclip(0, 0, 1, 1));
  EXPECT_TRUE(log.contains("SHRINKCLIP: Trying to shrinkclip with no Frame"));
  setclip(0, 0, 1, 1);
  EXPECT_TRUE(log.contains("Trying to setclip with no Frame"));
}

TEST_F(Primitives, EachThreadHasItsOwnClipRectangle) {
  FrameRef main_frame(blank(20, 20));
  setclip(3, 3, 6, 6, main_frame);

  FrameRef other_frame(blank(10, 10));
  ClipState seen_by_thread;
  std::thread t([&] {
    // A fresh thread starts with no recorded Frame and its own rectangle.
    seen_by_thread = get_clip_state();
    setclip(0, 0, 1, 1, other_frame);
    rectangle(other_frame, 0, 0, 10, 10, 5);
  });
  // The join has to come before seen_by_thread and other_frame are read, since the thread writes
  // both.
  t.join();
  EXPECT_EQ(seen_by_thread.frame, nullptr);
  // The thread's clip 0 to 1 is inclusive both ways, so 2 x 2 pixels are drawn.
  EXPECT_EQ(points_of(other_frame, 5).size(), 4u);

  const ClipState& cs = get_clip_state();
  EXPECT_EQ(cs.frame, main_frame.f);
  EXPECT_EQ(cs.clipl, 3);
  EXPECT_EQ(cs.clipr, 6);
  rectangle(main_frame, 0, 0, 20, 20, 5);
  // The main thread's clip 3 to 6 has survived the other thread's setclip: 4 x 4 pixels.
  EXPECT_EQ(points_of(main_frame, 5).size(), 16u);
}

TEST_F(Primitives, ClipRectToFrameResolvesFlipsAndCuts) {
  FrameRef f(blank(100, 50));
  setclip(10, 5, 90, 40, f);
  // The skips tell how many columns and rows were cut from the left and top, which a caller needs
  // to start at the right source pixel. For {0, 0, 15, 8} against a clip starting at (10, 5), 10
  // columns and 5 rows go, leaving 5 x 3. For {85, 38, 20, 20} the inclusive edges 90 and 40 leave
  // 6 x 3.
  struct Case {
    RectType in;
    RectType want;
    int skipx, skipy;
  } cases[] = {
      {{20, 20, 5, 5}, {20, 20, 5, 5}, 0, 0},
      {{20, 20, -10, -3}, {11, 18, 10, 3}, 0, 0},       // extends left and up
      {{0, 0, 15, 8}, {10, 5, 5, 3}, 10, 5},             // cut at the left and top
      {{85, 38, 20, 20}, {85, 38, 6, 3}, 0, 0},          // cut at the right and bottom
      {{rel_centre, 0, 10, 10}, {45, 5, 10, 5}, 0, 5},   // centred on the page
      {{0, 0, rel_end, 1}, {10, 5, 81, 0}, 10, 5},       // whole width, but above the clip
  };
  for (const Case& c : cases) {
    RectType r = c.in;
    int32_t sx, sy;
    clip_rect_to_frame(f, r, sx, sy);
    EXPECT_EQ(r.x, c.want.x) << c.in.x;
    EXPECT_EQ(r.y, c.want.y) << c.in.x;
    EXPECT_EQ(r.wide, c.want.wide) << c.in.x;
    EXPECT_EQ(r.high, c.want.high) << c.in.x;
    EXPECT_EQ(sx, c.skipx) << c.in.x;
    EXPECT_EQ(sy, c.skipy) << c.in.x;
  }
  // Width and height are plain differences of the sorted corners, 7 - 3 = 4 and 9 - 2 = 7, so the
  // far corner itself lies outside the rectangle.
  const RectType cr = corners_to_rect(XYPair{7, 2}, XYPair{3, 9});
  EXPECT_EQ(cr.x, 3);
  EXPECT_EQ(cr.y, 2);
  EXPECT_EQ(cr.wide, 4);
  EXPECT_EQ(cr.high, 7);
}

// ---- Pixels -----------------------------------------------------------------------------------

TEST_F(Primitives, PutpixelChecksOnlyTheFrameBounds) {
  LogCapture log;
  FrameRef f(blank(4, 4));
  // The clip is a single pixel, so the point drawn at (3, 3) shows that putpixel does not consult
  // it.
  setclip(0, 0, 0, 0, f);
  putpixel(f, 3, 3, 0x1FF);   // outside the clip, inside the Frame: drawn, low byte
  EXPECT_EQ(px(f, 3, 3), 0xFF);
  putpixel(f, 4, 0, 5);
  putpixel(f, -1, 0, 5);
  putpixel(f, 0, 4, 5);
  EXPECT_TRUE(points_of(f, 5).empty());
  EXPECT_EQ(log.text().find("PUTPIXEL"), std::string::npos) << "out of bounds is silent";

  FrameRef s32(frame_new(2, 2, 1, true, false, true));
  putpixel(s32, 1, 1, 0x11223344);
  // Pixel (1, 1) of a 2-wide Surface is element 1 * 2 + 1 = 3.
  EXPECT_EQ(s32->surf->pixels32()[3], 0x11223344u) << "unconverted on a 32-bit Surface";

  Surface* s8 = nullptr;
  gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8);
  FrameRef on8(frame_with_surface(s8));
  // The test gives up its own hold at once; the Frame keeps the Surface alive, as the drawing that
  // follows relies on.
  gfx_surfaceDestroy(&s8);
  putpixel(on8, 0, 0, 3);
  EXPECT_TRUE(log.contains("PUTPIXEL: surf isn't 32bit"));
  FrameRef nopixels(frame_new(2, 2, 1, false, false, false, true));
  putpixel(nopixels, 0, 0, 3);
  EXPECT_TRUE(log.contains("PUTPIXEL: NULL image and surface"));
}

// ---- Lines ------------------------------------------------------------------------------------

TEST_F(Primitives, LinesAreTheSameWhicheverEndComesFirst) {
  const std::pair<XYPair, XYPair> lines[] = {
      {{0, 0}, {5, 5}}, {{0, 0}, {9, 3}}, {{7, 1}, {2, 8}}, {{0, 4}, {9, 4}}, {{3, 0}, {3, 9}}};
  for (const auto& [p, q] : lines) {
    FrameRef a(blank(10, 10));
    FrameRef b(blank(10, 10));
    drawline(a, p.x, p.y, q.x, q.y, 1);
    drawline(b, q.x, q.y, p.x, p.y, 1);
    const auto pa = points_of(a, 1);
    EXPECT_EQ(pa, points_of(b, 1)) << p.x << "," << p.y;
    // A line has one point per step along its longer axis plus the starting point: (0, 0) to (9,
    // 3) gives 9 + 1 = 10.
    const int major = std::max(std::abs(p.x - q.x), std::abs(p.y - q.y));
    EXPECT_EQ(int(pa.size()), major + 1);
    EXPECT_TRUE(pa.count({p.x, p.y}) && pa.count({q.x, q.y}));
  }
  FrameRef d(blank(6, 6));
  drawline(d, 5, 5, 0, 0, 1);
  EXPECT_EQ(points_of(d, 1),
            (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
}

TEST_F(Primitives, LineShapeFollowsTheMajorAxis) {
  FrameRef f(blank(7, 3));
  drawline(f, 0, 0, 6, 2, 1);
  // The shorter axis steps where the line passes the halfway mark between rows, so the middle row
  // gets three points and the outer rows two each.
  EXPECT_EQ(picture(f), (std::vector<std::string>{"##.....", "..###..", ".....##"}));
}

TEST_F(Primitives, DashedLinesCountOnlyVisiblePoints) {
  FrameRef f(blank(12, 1));
  // The last two arguments are the cycle and the drawn part of it: 2 points on, 2 off, repeated
  // every 4.
  drawline(f, 0, 0, 9, 0, 1, 4, 2);
  EXPECT_EQ(picture(f)[0], "##..##..##..");

  // Clipped at x 3: the counter starts at the first visible point.
  FrameRef g(blank(12, 1));
  setclip(3, 0, 999999, 999999, g);
  drawline(g, 0, 0, 9, 0, 1, 4, 2);
  // Points 3 and 4 are on, 5 and 6 off, 7 and 8 on, 9 off. Counting from x 0 instead would have
  // lit 4, 5, 8 and 9.
  EXPECT_EQ(picture(g)[0], "...##..##...");
}

// The points of a line as the plain walk visits them, every one tested
// against the clip rectangle: what drawline must still draw, however it
// skips the points off the page.
std::vector<uint8_t> walked_line(int w, int h, XYPair clip_lt, XYPair clip_rb, int64_t x1,
                                 int64_t y1, int64_t x2, int64_t y2, int dash_cycle, int dash_len) {
  std::vector<uint8_t> page(size_t(w) * h, 0);
  // Walking downward makes the pixels independent of the order of the ends. A level line is not
  // swapped and keeps its direction, which decides where its dashes begin.
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t xstep = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0), ystep = y2 > y1 ? 1 : 0;
  // The arithmetic is 64-bit so that doubled distances between far-off ends cannot overflow.
  const int64_t dx = std::llabs(x2 - x1), dy = y2 - y1;
  const bool xmajor = dx > dy;
  const int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
  // The error is kept doubled to stay in whole numbers, so starting at -major stands for half a
  // step.
  int64_t x = x1, y = y1, err = -major, dash = 0;
  for (int64_t n = 0; n <= major; ++n) {
    if (x >= clip_lt.x && x <= clip_rb.x && y >= clip_lt.y && y <= clip_rb.y) {
      if (dash_cycle == 0 || dash < dash_len) page[size_t(y * w + x)] = 1;
      // The dash counter moves only on points inside the clip, so the first visible point opens a
      // fresh dash.
      if (dash_cycle != 0 && ++dash == dash_cycle) dash = 0;
    }
    err += 2 * minor;
    // For (0, 0) to (6, 2), err starts at -6 and gains 4 a point: -2 after the first, 2 after the
    // second, so y steps there and err drops to -10. An exact tie of 0 does not step. On a true
    // diagonal err is positive each time, so x and y move together.
    if (err > 0) {
      err -= 2 * major;
      x += xstep;
      y += ystep;
    } else if (xmajor) {
      x += xstep;
    } else {
      y += ystep;
    }
  }
  return page;
}

TEST_F(Primitives, LinesFarOffThePageDrawTheSamePixelsAsThePlainWalk) {
  constexpr int W = 40, H = 30;
  struct Line {
    const char* what;
    int32_t x1, y1, x2, y2;
  };
  // Ends far outside make a wrongly computed entry point visible: the slope error must be right at
  // the first drawn point, not restarted at the clip edge. The other rows cover lines that miss
  // the page, touch an edge or are a single point.
  const Line lines[] = {
      {"steep", 3, -50, 17, 80},
      {"shallow", -70, 2, 90, 25},
      {"reversed steep", 17, 80, 3, -50},
      {"reversed shallow", 90, 25, -70, 2},
      {"falling to the left", 95, -12, -40, 41},
      {"diagonal", -100, -100, 100, 100},
      {"level", -300000, 7, 300000, 7},
      {"upright", 12, -300000, 12, 300000},
      {"far-off ends", -912345, -401234, 823456, 377777},
      {"far-off steep", -12345, -912345, 23456, 877777},
      {"missing the page", -500, 60, 500, 95},
      {"beyond a corner", 39 + 20, -1, 39 + 51, -32},
      {"ends on the clip edges", 5, 4, 34, 25},
      {"grazing the left edge", 5, -30, 5, 60},
      {"one point inside", 20, 10, 20, 10},
      {"one point outside", -1, 10, -1, 10},
  };
  // The clip: the whole page, and a rectangle inside it whose edges the
  // "ends on the clip edges" line starts and stops on.
  const std::pair<XYPair, XYPair> clips[] = {{{0, 0}, {W - 1, H - 1}}, {{5, 4}, {34, 25}}};
  for (const auto& [lt, rb] : clips) {
    for (const Line& l : lines) {
      // Solid and dashed are both needed: a dash of 3 in 5 also shows whether skipped off-page
      // points were wrongly counted in the pattern.
      for (const auto& [cycle, len] : {std::pair{0, 0}, std::pair{5, 3}}) {
        SCOPED_TRACE(std::string(l.what) + " clip " + std::to_string(lt.x) + " dash " +
                     std::to_string(cycle));
        FrameRef f(blank(W, H));
        setclip(lt.x, lt.y, rb.x, rb.y, f);
        drawline(f, l.x1, l.y1, l.x2, l.y2, 1, cycle, len);
        EXPECT_EQ(pixels(f), walked_line(W, H, lt, rb, l.x1, l.y1, l.x2, l.y2, cycle, len));
      }
    }
  }
  // And lines at random, ends and clips anywhere around the page, where an
  // off-by-one at a clip edge would show.
  std::mt19937 rng(7);
  // The generator has a fixed seed, so a failing case comes back on the next run with the same
  // standard library.
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 3000; ++i) {
    const XYPair lt{any(0, W - 1), any(0, H - 1)};
    // The far corner is drawn from the near one upward, so the clip always holds at least one
    // pixel.
    const XYPair rb{any(lt.x, W - 1), any(lt.y, H - 1)};
    const int32_t x1 = any(-200, 240), y1 = any(-200, 230), x2 = any(-200, 240), y2 = any(-200, 230);
    // The first factor is 0 or 1, so about half the lines are solid. A length may be 0, which
    // draws nothing, or reach past the cycle, which draws every visible point.
    const int cycle = any(0, 1) * any(1, 6), len = any(0, 6);
    FrameRef f(blank(W, H));
    setclip(lt.x, lt.y, rb.x, rb.y, f);
    drawline(f, x1, y1, x2, y2, 1, cycle, len);
    // A fatal check, so a mistake stops at the first bad line instead of printing thousands of
    // pages.
    ASSERT_EQ(pixels(f), walked_line(W, H, lt, rb, x1, y1, x2, y2, cycle, len))
        << x1 << "," << y1 << " to " << x2 << "," << y2 << " clip " << lt.x << "," << lt.y << " "
        << rb.x << "," << rb.y;
  }
  // The line whose ends lie on the inner clip's corners covers both.
  FrameRef f(blank(W, H));
  setclip(5, 4, 34, 25, f);
  drawline(f, 5, 4, 34, 25, 1);
  EXPECT_EQ(px(f, 5, 4), 1);
  EXPECT_EQ(px(f, 34, 25), 1);
  // Ends at the far corners of the coordinate range, through the page.
  FrameRef g(blank(W, H));
  // The ends are 4294967295 apart on each axis, more than 32 signed bits hold and far too many
  // points to visit one by one. On the page x equals y, so the 30 rows limit the line to 30
  // points.
  drawline(g, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1);
  for (int i = 0; i < H; ++i) EXPECT_EQ(px(g, i, i), 1) << i;
  EXPECT_EQ(points_of(g, 1).size(), size_t(H));
}

TEST_F(Primitives, LineOn32BitSurfaceIsConvertedAndBadDestinationsAreReported) {
  LogCapture log;
  RGBcolor pal[256] = {};
  pal[9] = RGBcolor{1, 2, 3, 255};
  setdrawpalette(pal);
  FrameRef s32(frame_new(3, 1, 1, true, false, true));
  drawline(s32, 0, 0, 2, 0, 9);
  uint32_t want;
  // Comparing the raw four bytes avoids any assumption about the byte order within a 32-bit pixel.
  std::memcpy(&want, &pal[9], 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s32->surf->pixels32()[i], want);

  Surface* s8 = nullptr;
  gfx_surfaceCreate(2, 2, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8);
  FrameRef on8(frame_with_surface(s8));
  gfx_surfaceDestroy(&s8);
  drawline(on8, 0, 0, 1, 1, 3);
  EXPECT_TRUE(log.contains("DRAWLINE: surf not 32bit"));
  FrameRef nopixels(frame_new(2, 2, 1, false, false, false, true));
  drawline(nopixels, 0, 0, 1, 1, 3);
  EXPECT_TRUE(log.contains("drawline: bad Frame"));
}

// ---- Rectangles -------------------------------------------------------------------------------

TEST_F(Primitives, NegativeWidthExtendsLeftFromX) {
  FrameRef f(blank(30, 3));
  // The rectangle includes x itself, so 20 with width -10 covers 20 - 10 + 1 = 11 up to 20.
  rectangle(f, 20, 1, -10, 1, 4);
  const auto pts = points_of(f, 4);
  EXPECT_EQ(pts.size(), 10u);
  EXPECT_TRUE(pts.count({11, 1}) && pts.count({20, 1}));
  EXPECT_FALSE(pts.count({10, 1}) || pts.count({21, 1}));
}

TEST_F(Primitives, RectangleOnASurfaceFillsThroughTheBackEnd) {
  RGBcolor pal[256] = {};
  pal[6] = RGBcolor{10, 20, 30, 255};
  setdrawpalette(pal);
  FrameRef s32(frame_new(4, 4, 1, true, false, true));
  setclip(0, 0, 999999, 999999, s32);
  // Columns -1, 0 and 1 are asked for and the first is cut off, leaving x 0 and 1 on rows 1 and 2.
  rectangle(s32, -1, 1, 3, 2, 6);
  uint32_t want;
  std::memcpy(&want, &pal[6], 4);
  const uint32_t* p = s32->surf->pixels32();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(p[y * 4 + x] == want, x <= 1 && (y == 1 || y == 2)) << x << "," << y;

  Surface* s8 = nullptr;
  gfx_surfaceCreate(4, 4, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8);
  FrameRef on8(frame_with_surface(s8));
  gfx_surfaceDestroy(&s8);
  rectangle(on8, 1, 1, 2, 2, 6);
  // Element 5 is pixel (1, 1) of a 4-wide Surface. No palette lookup takes place here, unlike on
  // the 32-bit Surface above.
  EXPECT_EQ(on8->surf->pixels8()[5], 6) << "an 8-bit Surface gets the index";
  EXPECT_EQ(on8->surf->pixels8()[0], 0);
}

TEST_F(Primitives, FuzzyrectAtFiftyPercentIsACheckerboard) {
  FrameRef f(blank(6, 4));
  fuzzyrect(f, 0, 0, 6, 4, 1);
  EXPECT_EQ(picture(f), (std::vector<std::string>{"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"}));
}

TEST_F(Primitives, FuzzyrectZoomMakesBlocksAndCoversAboutThePercentage) {
  FrameRef f(blank(60, 60));
  fuzzyrect(f, 0, 0, 60, 60, 1, 25, false, 3);
  // Every 3 x 3 block is all on or all off.
  int on_blocks = 0;
  for (int by = 0; by < 20; ++by)
    for (int bx = 0; bx < 20; ++bx) {
      const int v = px(f, bx * 3, by * 3);
      // k % 3 and k / 3 walk the nine pixels of a block, each of which must match its top-left
      // one.
      for (int k = 0; k < 9; ++k) ASSERT_EQ(px(f, bx * 3 + k % 3, by * 3 + k / 3), v);
      on_blocks += v != 0;
    }
  EXPECT_NEAR(on_blocks, 100, 8);   // 25 % of 400

  for (int percent : {1, 10, 33, 50, 75, 99}) {
    FrameRef g(blank(100, 100));
    fuzzyrect(g, 0, 0, 100, 100, 1, percent);
    // The Frame has 10000 pixels, so the count divided by 100 is the covered percentage.
    EXPECT_NEAR(double(points_of(g, 1).size()) / 100.0, percent, 2.0) << percent;
  }
}

TEST_F(Primitives, FuzzyPatternFollowsTheRectangleUnlessStationary) {
  // The same pattern drawn at x 0 and, moved, at x 1: not stationary the
  // pattern moves along; stationary it stays put on the Frame.
  auto draw = [](int x, bool stationary) {
    Frame* f = blank(8, 2);
    fuzzyrect(f, x, 0, 6, 2, 1, 50, stationary);
    std::vector<std::string> p = picture(f);
    frame_unload(&f);
    return p;
  };
  // Column 0 is outside the moved rectangle and stays blank; the rest is the first picture shifted
  // right by one.
  EXPECT_EQ(draw(1, false)[0], "." + draw(0, false)[0].substr(0, 7));
  const std::string at0 = draw(0, true)[0], at1 = draw(1, true)[0];
  // Only columns 1 to 5 are covered by both rectangles, x 0 to 5 and x 1 to 6.
  for (int x = 1; x < 6; ++x) EXPECT_EQ(at0[x], at1[x]) << x;

  // A clipped, non-stationary pattern keeps its place in the rectangle.
  FrameRef whole(blank(8, 2));
  FrameRef cut(blank(8, 2));
  fuzzyrect(whole, 0, 0, 8, 2, 1);
  // Only cut is narrowed, and its columns from 3 on must match the unclipped picture. A pattern
  // restarted at the clip edge could come out shifted.
  setclip(3, 0, 999999, 999999, cut);
  fuzzyrect(cut, 0, 0, 8, 2, 1);
  EXPECT_EQ(picture(cut)[0].substr(3), picture(whole)[0].substr(3));
  EXPECT_EQ(picture(cut)[1].substr(3), picture(whole)[1].substr(3));
}

TEST_F(Primitives, TransRectangleRemapsTheAreaTowardTheColour) {
  RGBcolor pal[256];
  // In a grey ramp the index equals the brightness, so blended pixels can be checked as plain
  // numbers.
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  setdrawpalette(pal);
  FrameRef f(blank(6, 6));
  frame_fill(f, 40);
  setclip(0, 0, 2, 5, f);
  // The rectangle spans x 1 to 3, but the clip ends at 2, so two columns on rows 2 and 3 change.
  // The blend is 40 + (200 - 40) * 0.5 = 120, with some tolerance for matching back to a palette
  // entry.
  trans_rectangle(f, 1, 2, 3, 2, RGBcolor{200, 200, 200, 255}, 0.5);
  const ClipState& cs = get_clip_state();   // put back after drawing through a view
  EXPECT_EQ(cs.frame, f.f);
  EXPECT_EQ(cs.clipr, 2);
  EXPECT_EQ(cs.clipb, 5);
  // 40 mixed halfway toward 200 is about 120.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 2 && y >= 2 && y <= 3;
      if (inside) {
        EXPECT_NEAR(px(f, x, y), 120, 3) << x << "," << y;
      } else {
        EXPECT_EQ(px(f, x, y), 40) << x << "," << y;
      }
    }
}

TEST_F(Primitives, TransRectangleRefusesAnEightBitSurface) {
  LogCapture log;
  Surface* s8 = nullptr;
  gfx_surfaceCreate(4, 4, SURFACE_8BIT, SURFACE_USAGE_GRAPHICS, &s8);
  FrameRef on8(frame_with_surface(s8));
  gfx_surfaceDestroy(&s8);
  trans_rectangle(on8, 0, 0, 4, 4, RGBcolor{255, 255, 255, 255}, 0.5);
  EXPECT_TRUE(log.contains("TRANS_RECTANGLE: 8-bit Surface backed Frame not supported"));
  // The refusal must leave the Surface untouched, still zero.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(on8->surf->pixels8()[i], 0);
}

// ---- Ellipses ---------------------------------------------------------------------------------

TEST_F(Primitives, CircleOutlineIsClosedSymmetricAndFilledInside) {
  FrameRef f(blank(21, 21));
  ellipse(f, 10, 10, 6, 1, 2);
  const auto edge = points_of(f, 1);
  const auto inside = points_of(f, 2);
  ASSERT_FALSE(edge.empty());
  ASSERT_FALSE(inside.empty());
  for (const auto& [x, y] : edge) {
    // The centre is at 10, so the mirror image of x is 20 - x, and likewise for y.
    EXPECT_TRUE(edge.count({20 - x, y}) && edge.count({x, 20 - y})) << x << "," << y;
    // The limit is 7 rather than the radius 6, to leave room for rounding to whole pixels.
    EXPECT_LE((x - 10) * (x - 10) + (y - 10) * (y - 10), 7 * 7);
    // Every outline pixel has an outline neighbour (no isolated points).
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && edge.count({x + dx, y + dy});
    // Two neighbours mean the outline goes on from the pixel in more than one place; a loose end
    // would have just one.
    EXPECT_GE(neighbours, 2) << x << "," << y;
  }
  EXPECT_TRUE(inside.count({10, 10}));
  EXPECT_TRUE(edge.count({10, 4}) && edge.count({4, 10}));
  // The fill is enclosed: walking out from the centre meets the outline first.
  for (int x = 10; x < 21 && px(f, x, 10) != 1; ++x) EXPECT_EQ(px(f, x, 10), 2);

  FrameRef hollow(blank(21, 21));
  ellipse(hollow, 10, 10, 6, 1);
  // Leaving out the fill must not alter the outline.
  EXPECT_EQ(points_of(hollow, 1), edge);
  EXPECT_EQ(px(hollow, 10, 10), 0);
}

TEST_F(Primitives, EllipseAxesAndClipping) {
  FrameRef wide(blank(31, 11));
  ellipse(wide, 15, 5, 12, 1, -1, 3);
  const auto pts = points_of(wide, 1);
  int minx = 99, maxx = -1, miny = 99, maxy = -1;
  for (const auto& [x, y] : pts) {
    minx = std::min(minx, x), maxx = std::max(maxx, x);
    miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  // The reach is twice the radius on each axis, 2 * 12 = 24 and 2 * 3 = 6. The -1 stands for no
  // fill.
  EXPECT_EQ(maxx - minx, 24);
  EXPECT_EQ(maxy - miny, 6);

  // Rotated a quarter turn the long axis is vertical.
  FrameRef tall(blank(11, 31));
  ellipse(tall, 5, 15, 12, 1, -1, 3, 3.14159265358979 / 2);
  miny = 99, maxy = -1;
  for (const auto& [x, y] : points_of(tall, 1)) miny = std::min(miny, y), maxy = std::max(maxy, y);
  EXPECT_EQ(maxy - miny, 24);

  // Huge and far away: finishes and draws only inside the Frame.
  FrameRef f(blank(10, 10));
  ellipse(f, 5, 5, 1e7, 1, 2);
  // The centre's y of 4e9 is beyond the 32-bit integer range, so it has to be dealt with before
  // any conversion to pixel positions. Returning at all is what these two calls check.
  ellipse(f, -1e9, 4e9, 3, 1, 2);
}

// ---- Ants, boxes and styles -------------------------------------------------------------------

TEST_F(Primitives, AntsMarchWithTheTickCounter) {
  FrameRef f(blank(8, 5));
  drawants(f, 1, 1, 6, 3, 9);
  // Corners and edges only; pattern (x + y + i + t) mod 3: 0 gap, 1 colour 9,
  // 2 UI colour 0.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool border = (x == 1 || x == 6) && y >= 1 && y <= 3;
      const bool topbottom = (y == 1 || y == 3) && x >= 1 && x <= 6;
      if (!border && !topbottom) {
        EXPECT_EQ(px(f, x, y), 0) << x << "," << y;
      }
    }
  // On the top edge the colours cycle through gap, colour, UI colour 0.
  std::set<int> seen;
  // Six neighbouring pixels go through the cycle of three twice, so the three values appear
  // whatever the tick counter holds.
  for (int x = 1; x <= 6; ++x) seen.insert(px(f, x, 1));
  EXPECT_EQ(seen, (std::set<int>{0, 9, uilook[0]}));
  for (int x = 1; x + 3 <= 5; ++x) EXPECT_EQ(px(f, x, 1), px(f, x + 3, 1));
}

TEST_F(Primitives, StyledRectsAndHighlightBoxes) {
  // Style 0 fills the whole area and style 1 half of it at 50 percent; 2 and 4 put down no pixel
  // of colour 7. Style 3 blends, so it is checked apart with a grey ramp: 200 over 100 at 50
  // percent gives 150.
  struct Case {
    int style;
    int want_count;   // pixels of colour 7 in a 10 x 10 area
  } cases[] = {{0, 100}, {1, 50}, {2, 0}, {4, 0}};
  for (const Case& c : cases) {
    FrameRef f(blank(10, 10));
    drawstyledrect(f, XYPair{0, 0}, XYPair{10, 10}, c.style, 7, 50, false, 1);
    EXPECT_EQ(int(points_of(f, 7).size()), c.want_count) << c.style;
  }
  RGBcolor pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  setdrawpalette(pal);
  FrameRef t(blank(4, 4));
  frame_fill(t, 100);
  drawstyledrect(t, XYPair{0, 0}, XYPair{4, 4}, 3, 200, 50, false, 1);
  EXPECT_NEAR(px(t, 2, 2), 150, 3);

  int ticks = 0;
  FrameRef solid(blank(4, 4));
  drawhighlightbox(solid, 7, ticks, 0, 0, 4, 4);
  EXPECT_EQ(points_of(solid, 7).size(), 16u);
  FrameRef fuzzy(blank(12, 12));
  drawhighlightbox(fuzzy, -1, ticks, 0, 0, 12, 12);
  const size_t fg = points_of(fuzzy, uilook[2]).size();
  // The fuzzy highlight leaves no gaps: its two UI colours together fill the 12 x 12 = 144 pixels.
  EXPECT_EQ(fg + points_of(fuzzy, uilook[0]).size(), 144u);
  // About a quarter is expected in the foreground colour, 144 / 4 = 36, with a wide margin because
  // the area is small.
  EXPECT_NEAR(double(fg), 36, 18);
  // The crawling pattern moves when ticks reaches the next multiple of 4.
  ticks = 4;
  FrameRef later(blank(12, 12));
  drawhighlightbox(later, -1, ticks, 0, 0, 12, 12);
  EXPECT_NE(pixels(later), pixels(fuzzy));
  FrameRef fixed(blank(12, 12));
  // Colour -2 asks for the pattern that stands still, so ticks 4 and 0 must give identical pixels.
  drawhighlightbox(fixed, -2, ticks, 0, 0, 12, 12);
  ticks = 0;
  FrameRef fixed0(blank(12, 12));
  drawhighlightbox(fixed0, -2, ticks, 0, 0, 12, 12);
  EXPECT_EQ(pixels(fixed), pixels(fixed0));
}

// ---- Page forms -------------------------------------------------------------------------------

// Each primitive drawn through its Frame form on one Frame and through its
// page form on a registered page of the same size gives the same pixels.
TEST_F(Primitives, PageFormsDrawExactlyLikeFrameForms) {
  // The two calls stay side by side because the page number sits at a different place in each
  // argument list, where a swapped integer would still compile. The lambdas capture nothing, which
  // lets them be plain function pointers.
  struct Draw {
    const char* name;
    void (*on_frame)(Frame*);
    void (*on_page)(int);
  } draws[] = {
      {"putpixel", [](Frame* f) { putpixel(f, 3, 4, 9); }, [](int p) { putpixel(3, 4, 9, p); }},
      {"drawline", [](Frame* f) { drawline(f, 1, 1, 30, 17, 9, 5, 3); },
       [](int p) { drawline(1, 1, 30, 17, 9, p, 5, 3); }},
      {"rectangle", [](Frame* f) { rectangle(f, rel_centre, 2, -8, 5, 9); },
       [](int p) { rectangle(rel_centre, 2, -8, 5, 9, p); }},
      {"fuzzyrect", [](Frame* f) { fuzzyrect(f, 2, 2, 20, 10, 9, 30, true, 2, 1); },
       [](int p) { fuzzyrect(2, 2, 20, 10, 9, p, 30, true, 2, 1); }},
      {"trans_rectangle",
       [](Frame* f) { trans_rectangle(f, 0, 0, 10, 10, RGBcolor{9, 9, 9, 255}, 0.5); },
       [](int p) { trans_rectangle(0, 0, 10, 10, RGBcolor{9, 9, 9, 255}, 0.5, p); }},
      {"drawants", [](Frame* f) { drawants(f, 2, 3, 12, 7, 9); },
       [](int p) { drawants(2, 3, 12, 7, p, 9); }},
      {"drawstyledrect",
       [](Frame* f) { drawstyledrect(f, XYPair{1, 1}, XYPair{9, 9}, 1, 9, 40, false, 1); },
       [](int p) { drawstyledrect(p, XYPair{1, 1}, XYPair{9, 9}, 1, 9, 40, false, 1); }},
      {"drawhighlightbox",
       [](Frame* f) {
         // Both forms start from the same tick value, since the crawling pattern depends on it.
         int32_t ticks = 13;
         drawhighlightbox(f, -1, ticks, 0, 0, 12, 12);
       },
       [](int p) {
         int32_t ticks = 13;
         drawhighlightbox(p, -1, ticks, 0, 0, 12, 12);
       }},
      {"aliases", [](Frame* f) { rectangle(f, 1, 1, 3, 3, 9); drawline(f, 0, 9, 9, 0, 8); },
       [](int p) { rectangle_page(1, 1, 3, 3, 9, p); drawline_page(0, 9, 9, 0, 8, p); }},
  };
  for (const Draw& d : draws) {
    FrameRef direct(blank(32, 18));
    // A non-zero background on both sides shows up stray writes of 0 as well.
    frame_fill(direct, 40);
    Frame* paged = blank(32, 18);
    frame_fill(paged, 40);
    const int page = register_page(paged);
    frame_unload(&paged);   // the page table holds it now
    d.on_frame(direct);
    d.on_page(page);
    EXPECT_EQ(pixels(direct), pixels(vpage_frame(page))) << d.name;
    free_page(page);
  }
  // A number that names no page draws nothing and does not crash.
  rectangle(0, 0, 5, 5, 1, 9999);
  drawline(0, 0, 5, 5, 1, -3);
  fuzzyrect(0, 0, 5, 5, 1, 9999);
}

TEST_F(Primitives, AntsForATileFollowTheCameraAndRejectBadDirections) {
  LogCapture log;
  Frame* f = blank(100, 80);
  const int page = register_page(f);
  frame_unload(&f);
  // The fixture does not cover these globals, so they are put back by hand at the end. A fatal
  // assertion in between would skip that and leak them into later tests.
  const int saved_dpage = dpage, saved_vpage = vpage;
  const XYPair saved_size = mapsizetiles;
  dpage = vpage = page;
  mapsizetiles = XYPair{10, 10};
  // Tiles are 20 pixels wide, so tile (2, 1) begins at map pixel (40, 20), and this camera moves
  // it to x 20 to 39 on the page.
  camera_x = 20;
  camera_y = 0;
  drawants_for_tile(XYPair{2, 1}, 1);   // the tile's right edge: x 20 + 19, y 20..39
  Frame* pf = vpage_frame(page);
  int drawn = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x)
      if (px(pf, x, y)) {
        EXPECT_EQ(x, 39) << y;
        EXPECT_TRUE(y >= 20 && y < 40) << y;
        drawn++;
      }
  // One pixel in three of the pattern is a gap, so an edge of 20 shows 13 or 14.
  EXPECT_GT(drawn, 10);
  drawants_for_tile(XYPair{1, 2}, 7);
  EXPECT_TRUE(log.contains("drawants_for_tile: 1 2 invalid direction 7"));
  // An off-screen tile draws nothing, whatever the direction.
  frame_clear(pf, 0);
  // Tile (9, 9) begins at map pixel 180, which is x 160 on a page 100 wide.
  drawants_for_tile(XYPair{9, 9}, 0);
  EXPECT_EQ(points_of(pf, 0).size(), 8000u);
  camera_x = 0;
  mapsizetiles = saved_size;
  dpage = saved_dpage;
  vpage = saved_vpage;
  free_page(page);
}

TEST_F(Primitives, MouseCrosshairMarksHeldButtons) {
  Frame* f = blank(20, 20);
  const int page = register_page(f);
  frame_unload(&f);
  // The pointer leads to the live mouse record, so the fields set here are what the crosshair
  // reads. The copy is written back at the end.
  MouseInfo* mouse = readmousestate();
  const MouseInfo saved = *mouse;
  mouse->x = 10;
  mouse->y = 10;
  mouse->buttons = 0;
  drawmousecrosshair(page);
  Frame* pf = vpage_frame(page);
  EXPECT_EQ(points_of(pf, 0).size(), 400u - 17u) << "a cross of 9 + 9 - 1 pixels";
  // Bits 1 and 2 together, left and right both held.
  mouse->buttons = 3;
  drawmousecrosshair(page);
  // The page is not cleared in between: the cross lands on itself, and the two marks add 18 pixels
  // beside it.
  EXPECT_EQ(points_of(pf, 0).size(), 400u - 17u - 18u);
  EXPECT_NE(px(pf, 7, 7), 0);   // left button mark
  EXPECT_NE(px(pf, 13, 7), 0);  // right button mark
  *mouse = saved;
  free_page(page);
}

TEST_F(Primitives, DebugOverlaysShowTheFrameRateAndTheReplayStatus) {
  LogCapture log;
  Frame* f = blank(200, 100);
  const int page = register_page(f);
  frame_unload(&f);
  const OverlayState saved = overlay_state;

  // A default state has every overlay off, so the call must return false and leave the 200 x 100 =
  // 20000 pixels alone.
  overlay_state = OverlayState{};
  EXPECT_FALSE(drawdebugoverlays(page)) << "nothing switched on";
  EXPECT_TRUE(points_of(vpage_frame(page), 0).size() == 20000u);

  overlay_state.message = "old news";
  overlay_state.message_expiry = 0;   // long past
  EXPECT_FALSE(drawdebugoverlays(page));
  // An expired message is removed from the state, not merely left undrawn.
  EXPECT_EQ(overlay_state.message, "");

  std::vector<int32_t> bits;
  // The overlay text needs a font, so one is set before the first overlay that draws.
  get_default_game_font(bits);
  setfont(bits);
  overlay_state.fps_mode = 1;
  overlay_state.display_fps = 59.94;
  EXPECT_TRUE(drawdebugoverlays(page));
  // Right-aligned 14 pixels in from the right edge, at the bottom.
  int minx = 999, maxx = -1, maxy = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (px(vpage_frame(page), x, y)) {
        minx = std::min(minx, x), maxx = std::max(maxx, x), maxy = std::max(maxy, y);
      }
  EXPECT_GT(minx, 50);
  EXPECT_LE(maxx, 200 - 14);
  // The text ends at 200 - 14 = 186, but the last glyph may have blank columns on its right, hence
  // the slack of 3.
  EXPECT_GE(maxx, 200 - 14 - 3);
  EXPECT_GE(maxy, 90);

  overlay_state.replaying = true;
  overlay_state.show_replay = true;
  overlay_state.replay_elapsed_ms = 1000;
  overlay_state.replay_total_ms = 10000;
  overlay_state.replay_tick = 12;
  overlay_state.replay_last_tick = 300;
  overlay_state.replay_loop = 1;
  overlay_state.replay_loops = 3;
  overlay_state.replay_speed = 2;
  drawdebugoverlays(page);
  // The status text is left in overlay_state.message, so it can be compared without reading
  // pixels. 1000 ms becomes 0:00:01, 10000 ms 0:00:10, and 59.94 is shown with one decimal.
  EXPECT_EQ(overlay_state.message,
            "Pos: 0:00:01/0:00:10  12/300   #2/3\nSpeed: 2x   FPS:59.9 [F1 for help]");
  // The font and the overlay state outlive the test, so both are put back here along with the
  // page.
  reset_font_module();
  overlay_state = saved;
  free_page(page);
}

}  // namespace
