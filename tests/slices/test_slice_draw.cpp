// Drawing a slice tree onto a video page: a rendered tree compared pixel by
// pixel with rectangles worked out by hand (clipping intersections
// included), the clip state around clipping slices, what is skipped
// (invisible slices, templates), drawing a detached slice at a place, the
// draw counter and the timed slice, the visibility tests, colour codes and
// recolouring.
#include "slices/slice_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/pacing.h"   // tickcount
#include "core/needs_gamedata.h"
#include "gfx/clip.h"
#include "gfx/drawopts.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/types/ellipse_slice.h"
#include "slices/types/line_slice.h"
#include "slices/types/rectangle_slice.h"
#include "support/log_capture.h"
#include "support/owned_tree.h"
#include "support/slices_state_hooks.h"

namespace {

using Tree = OwnedTree;

// The test's own Draw: fills the slice's rectangle with the colour held in
// its Lookup, through the clip like every real slice type.
void fill_with_lookup_colour(Slice* sl, int page) {
  // The position comes from ScreenX and ScreenY, which the layout works out during drawing. X and
  // Y are relative to the parent and would put a child in the wrong place.
  rectangle(vpage_frame(page), sl->ScreenX, sl->ScreenY, sl->Width, sl->Height, sl->Lookup);
}

// X and Y count from the parent's padded area: at -3,-5 inside a parent at 4,4 with paddings 2 and
// 3, the box lands at 3,2. Without a parent the result is a root, and the caller has to hold it in
// a Tree.
Slice* box(Slice* parent, int x, int y, int w, int h, int colour) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  sl->Lookup = colour;
  sl->Draw = fill_with_lookup_colour;
  return sl;
}

// Inclusive corners.
struct Box {
  // Since both corners are included, a box 10 wide that starts at 3 ends at 12, not 13.
  int x1, y1, x2, y2;
};

class Drawing : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 48;
  void SetUp() override {
    // Layout and draw settings are globals, so they are reset on both sides of a test. A test may
    // then change show_templates or timed_slice without putting them back.
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
    Frame* fr = frame_new(W, H, 1, true);
    page = register_page(fr);
    // The page keeps the frame alive after registration, so the test gives up its own reference
    // here and afterwards reaches the frame through vpage_frame.
    frame_unload(&fr);
  }
  void TearDown() override {
    free_page(page);
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
  }
  Frame* frame() const { return vpage_frame(page); }
  // Rows are pitch bytes apart, which need not equal the width, so the index must not be computed
  // with W.
  int pixel(int x, int y) const { return frame()->image[y * frame()->pitch + x]; }
  // Copies the page into a packed array with W entries per row. This is the layout of expected, so
  // the two vectors can be compared directly.
  std::vector<int> pixels() const {
    std::vector<int> v;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) v.push_back(pixel(x, y));
    return v;
  }
  // Counts what is left on the finished page, so pixels covered by a later box of another colour
  // do not count.
  int count_colour(int colour) const {
    const std::vector<int> v = pixels();
    return static_cast<int>(std::count(v.begin(), v.end(), colour));
  }
  // What a page ought to hold: boxes painted in order, each cut to a clip.
  std::vector<int> expected = std::vector<int>(W * H, 0);
  void paint(Box r, Box clip, int colour) {
    // The loop bounds are the intersection of the box, the clip and the page, so a box partly off
    // the page cannot write outside the vector. For example, 3..12 x 2..11 cut to 6..29 x 7..22
    // leaves 6..12 x 7..11. An empty intersection runs no iteration.
    for (int y = std::max({r.y1, clip.y1, 0}); y <= std::min({r.y2, clip.y2, H - 1}); ++y)
      for (int x = std::max({r.x1, clip.x1, 0}); x <= std::min({r.x2, clip.x2, W - 1}); ++x)
        expected[y * W + x] = colour;
  }
  // One text row per page row, a character per colour, for failure output.
  static std::string picture(const std::vector<int>& v) {
    std::string s;
    for (int y = 0; y < H; ++y) {
      // Colour 0 prints as a dot, 1 as "a", 2 as "b" and so on, which keeps a failed comparison
      // readable.
      for (int x = 0; x < W; ++x) s += v[y * W + x] ? static_cast<char>('a' + v[y * W + x] - 1) : '.';
      s += '\n';
    }
    return s;
  }
  int page = -1;
};

constexpr Box whole{0, 0, 63, 47};

TEST_F(Drawing, RenderMatchesRectanglesWorkedOutByHand) {
  Slice* root = box(nullptr, 0, 0, W, H, 1);
  Tree hold(root);

  // A clips its children to its padded area: x 6..29, y 7..22.
  Slice* a = box(root, 4, 4, 30, 20, 2);
  // A covers 4..33 x 4..23. Taking off the paddings gives left 4 + 2 = 6, right 33 - 4 = 29, top 4
  // + 3 = 7 and bottom 23 - 1 = 22.
  a->Clip = 1;
  a->PaddingLeft = 2;
  a->PaddingTop = 3;
  a->PaddingRight = 4;
  a->PaddingBottom = 1;
  box(a, -3, -5, 10, 10, 3);                                  // 3..12 x 2..11
  Slice* a2 = box(a, 5, 2, 8, 8, 4);                          // 27..34 x 17..24
  // Both the anchor and the alignment are at the bottom right, so the offsets push the box past
  // the padded corner: its right edge is 29 + 5 = 34 and its bottom 22 + 2 = 24. Part of it must
  // therefore be clipped away.
  RealignSlice(a2, alignRight, alignBottom, alignRight, alignBottom);
  // B, clipping inside A: its own rectangle 16..27 x 13..24, padded area
  // 17..26 x 14..23.
  Slice* b = box(a, 10, 6, 12, 12, 5);
  b->Clip = 1;
  b->PaddingLeft = b->PaddingTop = b->PaddingRight = b->PaddingBottom = 1;
  box(b, -5, 5, 30, 3, 6);                                    // 12..41 x 19..21
  Slice* hidden = box(a, 0, 0, 5, 5, 7);
  hidden->Visible = 0;
  box(hidden, 0, 0, 5, 5, 8);                                 // visible, under a hidden one
  box(a, 0, 0, 5, 5, 9)->Template = 1;

  // C comes after A and is not clipped by it: 27..37 x 12..16.
  Slice* c = box(root, 0, -10, 11, 5, 10);
  // Centring halves each size separately and rounds down: x is 32 - 5 = 27, and y is 24 - 2 = 22,
  // which the offset of -10 turns into 12.
  CenterSlice(c);
  box(c, 20, 0, 4, 4, 11);                                    // 47..50 x 12..15, C clips nothing
  // D fills the height at x 56..63 and clips its child to that.
  Slice* d = box(root, 56, 0, 8, 1, 12);
  // The height given above is 1, and the vertical fill replaces it with the root's 48 while
  // drawing. The width and the x position stay as they were set.
  d->Fill = 1;
  d->FillMode = sliceFillVert;
  d->Clip = 1;
  box(d, -4, 40, 20, 20, 13);                                 // 52..71 x 40..59

  DrawSlice(root, page);

  const Box a_clip{6, 7, 29, 22};
  // B's padded area reaches down to y 23, but A's ends at 22, so nested clips intersect and the
  // inner one does not replace the outer.
  const Box b_clip{17, 14, 26, 22};   // B's padded area within A's
  // The boxes are painted in drawing order, parents before children and earlier siblings first,
  // because later ones cover earlier ones. C, for instance, wins the columns 27..33 it shares with
  // A. Colours 7, 8 and 9 are left out, as the hidden and template slices draw nothing.
  paint(whole, whole, 1);
  paint({4, 4, 33, 23}, whole, 2);
  paint({3, 2, 12, 11}, a_clip, 3);
  paint({27, 17, 34, 24}, a_clip, 4);
  paint({16, 13, 27, 24}, a_clip, 5);
  paint({12, 19, 41, 21}, b_clip, 6);
  paint({27, 12, 37, 16}, whole, 10);
  paint({47, 12, 50, 15}, whole, 11);
  paint({56, 0, 63, 47}, whole, 12);
  paint({52, 40, 71, 59}, {56, 0, 63, 47}, 13);

  EXPECT_EQ(pixels(), expected) << "drawn:\n" << picture(pixels()) << "expected:\n" << picture(expected);
  EXPECT_EQ(d->Height, H);
}

TEST_F(Drawing, ClipStateIsRestoredAndAnEmptyClipDrawsNoChildren) {
  // A clip smaller than the page is set on purpose: if drawing merely reset the clip to the whole
  // page afterwards, the comparison below would notice.
  setclip(1, 2, 50, 40, frame());
  // The state is copied here, whereas after is a reference to the live record. A reference in both
  // places would compare the record with itself.
  const ClipState before = get_clip_state();

  Slice* root = NewSlice(nullptr);
  Tree hold(root);
  root->Width = W;
  root->Height = H;
  // Paddings of 4 on every side of a width of 8 leave nothing.
  Slice* shut = box(root, 0, 0, 8, 8, 0);
  shut->Draw = nullptr;
  shut->Clip = 1;
  // The padded width is 8 - 4 - 4 = 0, and the height likewise. An area without a single pixel has
  // to hide the child, not fall back to a wider clip.
  shut->PaddingLeft = shut->PaddingTop = shut->PaddingRight = shut->PaddingBottom = 4;
  box(shut, 0, 0, 8, 8, 3);
  // A clipping slice inside another one.
  Slice* outer = box(root, 10, 10, 20, 20, 0);
  outer->Draw = nullptr;
  outer->Clip = 1;
  Slice* inner = box(outer, 2, 2, 10, 10, 0);
  inner->Draw = nullptr;
  inner->Clip = 1;
  // Inner starts at 10 + 2 = 12 and covers 12..21 both ways. This child is larger on all sides, so
  // exactly the 10 x 10 = 100 pixels of inner's area may show.
  box(inner, -5, -5, 30, 30, 4);

  DrawSlice(root, page);
  EXPECT_EQ(count_colour(3), 0);
  EXPECT_EQ(count_colour(4), 100) << "only inner's own 10 x 10 area";
  const ClipState& after = get_clip_state();
  EXPECT_EQ(after.frame, before.frame);
  EXPECT_EQ(after.clipl, before.clipl);
  EXPECT_EQ(after.clipt, before.clipt);
  EXPECT_EQ(after.clipr, before.clipr);
  EXPECT_EQ(after.clipb, before.clipb);
}

TEST_F(Drawing, ClippingSliceWhollyLeftOfOrAboveThePageShowsNoChildren) {
  // The clip record clamps into the page, so an area at x -20..-11 must not
  // become column 0.
  struct At {
    int x, y;
  };
  for (At at : {At{-20, 5}, At{5, -20}}) {
    Slice* clipper = NewSlice(nullptr);
    Tree hold(clipper);
    clipper->X = at.x;
    clipper->Y = at.y;
    clipper->Width = clipper->Height = 10;
    clipper->Clip = 1;
    // The child reaches from -20 to 19 and so extends onto the page. Nothing but the clipper's
    // area, which lies wholly outside, keeps it from being seen.
    box(clipper, 0, 0, 40, 40, 5);
    DrawSlice(clipper, page);
    EXPECT_EQ(count_colour(5), 0) << at.x << "," << at.y;
  }
}

TEST_F(Drawing, TemplatesAndInvisibleSlices) {
  // The three boxes lie side by side without overlapping, so each one that is drawn contributes
  // its full 4 x 4 = 16 pixels.
  Slice* top = box(nullptr, 0, 0, 4, 4, 1);
  Tree hold(top);
  top->Template = 1;
  Slice* tmpl_child = box(top, 10, 0, 4, 4, 2);
  tmpl_child->Template = 1;
  box(top, 20, 0, 4, 4, 3);

  DrawSlice(top, page);
  EXPECT_EQ(count_colour(1), 16) << "a template given to DrawSlice is drawn";
  EXPECT_EQ(count_colour(2), 0) << "template children are not";
  EXPECT_EQ(count_colour(3), 16);

  show_templates = 1;
  DrawSlice(top, page);
  EXPECT_EQ(count_colour(2), 16);

  top->Visible = 0;
  // The page still holds the previous drawing. Without clearing it, the count of colour 0 would
  // say nothing about the invisible slice.
  frame_clear(frame());
  DrawSlice(top, page);
  EXPECT_EQ(count_colour(0), W * H) << "an invisible top slice hides everything";
}

TEST_F(Drawing, VisibilityTests) {
  Slice* root = NewSlice(nullptr);
  Tree hold(root);
  Slice* mid = NewSlice(root);
  Slice* leaf = NewSlice(mid);
  EXPECT_EQ(SliceIsInvisible(leaf), 0);
  mid->Visible = 0;
  // The leaf itself is visible; the -1 comes from an ancestor. A template further up hides it in
  // the same way until show_templates is set. The functions answer with 0 and -1, so comparing
  // with 1 would fail.
  EXPECT_EQ(SliceIsInvisible(leaf), -1);
  mid->Visible = 1;
  root->Template = 1;
  EXPECT_EQ(SliceIsInvisible(leaf), -1);
  show_templates = 1;
  EXPECT_EQ(SliceIsInvisible(leaf), 0);

  LogCapture log;
  EXPECT_EQ(SliceIsInvisible(nullptr), -1);
  EXPECT_EQ(SliceIsInvisibleOrClipped(nullptr), -1);
  // Both functions report a null slice under the same message, which is why one text is counted
  // twice.
  EXPECT_EQ(log.count("SliceIsInvisible: null slice"), 2);
}

struct ClipCase {
  const char* name;
  int x, y, w, h;   // the leaf's screen rectangle
  bool clip;        // whether the grandparent clips
  int want;
};

TEST_F(Drawing, InvisibleOrClippedUsesTheWholeRectangleOfEveryClippingAncestor) {
  // Grandparent at 10,10, 20 x 20 with a padding that does not count here.
  const ClipCase cases[] = {
      {"inside", 12, 12, 4, 4, true, 0},
      {"overlapping_an_edge", 5, 5, 6, 6, true, 0},
      {"touching_the_left_edge", 5, 12, 5, 4, true, -1},
      {"outside_below", 12, 30, 4, 4, true, -1},
      {"outside_but_no_clip", 12, 30, 4, 4, false, 0},
      {"in_the_padding", 11, 11, 2, 2, true, 0},
  };
  for (const ClipCase& c : cases) {
    Slice* gp = NewSlice(nullptr);
    Tree hold(gp);
    // No layout pass runs in this test, so the screen positions are written directly.
    gp->ScreenX = gp->ScreenY = 10;
    gp->Width = gp->Height = 20;
    gp->PaddingLeft = gp->PaddingTop = 5;
    gp->Clip = c.clip;
    Slice* p = NewSlice(gp);   // does not clip
    // The 1 x 1 parent at the origin contains none of the leaf positions. A leaf can count as
    // shown only if ancestors that do not clip are ignored.
    p->Width = p->Height = 1;
    Slice* leaf = NewSlice(p);
    leaf->ScreenX = c.x;
    leaf->ScreenY = c.y;
    leaf->Width = c.w;
    leaf->Height = c.h;
    EXPECT_EQ(SliceIsInvisibleOrClipped(leaf), c.want) << c.name;
  }
}

TEST_F(Drawing, DrawSliceAtPutsTheSliceBack) {
  Slice* screen = NewSlice(nullptr);
  Tree hold_screen(screen);
  screen->Width = W;
  screen->Height = H;
  slice_tree_root = screen;

  Slice* parent = NewSlice(nullptr);
  Tree hold(parent);
  // Siblings on both sides put the tested slice at index 1, so the test would notice if it came
  // back at the front or at the end.
  NewSlice(parent);
  Slice* sl = box(parent, 30, 5, 4, 4, 7);
  NewSlice(parent);

  // With true the slice's own X and Y are ignored and its corner lands on 10,12. With false,
  // further down, they are added: 10 + 30 = 40 and 12 + 5 = 17.
  drawsliceat(sl, 10, 12, 20, 20, page, true);
  EXPECT_EQ(pixel(10, 12), 7);
  EXPECT_EQ(pixel(13, 15), 7);
  EXPECT_EQ(count_colour(7), 16);
  EXPECT_EQ(sl->Parent, parent);
  EXPECT_EQ(SliceIndexAmongSiblings(sl), 1);
  EXPECT_EQ(sl->X, 30);
  EXPECT_EQ(sl->Y, 5);
  EXPECT_EQ(parent->NumChildren, 3);

  frame_clear(frame());
  drawsliceat(sl, 10, 12, 20, 20, page, false);
  EXPECT_EQ(pixel(40, 17), 7) << "offset by X and Y";

  // The last child goes back to the end; an orphan stays an orphan.
  SetSliceParent(sl, parent);
  drawsliceat(sl, 0, 0, 5, 5, page, true);
  EXPECT_EQ(parent->LastChild, sl);
  // Once orphaned, the slice no longer belongs to the parent's tree, so it has to be deleted
  // separately below.
  OrphanSlice(sl);
  drawsliceat(sl, 0, 0, 5, 5, page, true);
  EXPECT_EQ(sl->Parent, nullptr);
  DeleteSlice(&sl);

  LogCapture log;
  drawsliceat(nullptr, 0, 0, 1, 1, page, true);
  EXPECT_TRUE(log.contains("DRAWSLICEAT: null ptr"));
}

std::vector<std::string> child_draw_calls;
void recording_child_draw(Slice* sl, int page) {
  child_draw_calls.push_back("children of " + std::to_string(sl->Lookup));
  // Recording alone would cut off the subtree. The default is still called, so that the timed
  // slice under this one gets drawn.
  DefaultChildDraw(sl, page);
}

TEST_F(Drawing, DrawCounterTimedSliceAndDitherSetting) {
  Slice* root = box(nullptr, 0, 0, 2, 2, 1);
  Tree hold(root);
  Slice* plain = NewSlice(root);   // no Draw: not counted
  plain->Lookup = 2;
  plain->ChildDraw = recording_child_draw;
  Slice* timed = box(plain, 0, 0, 1, 1, 3);
  box(root, 0, 0, 1, 1, 4)->Visible = 0;

  // Drawing takes the dither mode from this gen entry. The array is global, so the old value is
  // put back at the end, and dither_mode is zeroed first to make the change visible.
  const int32_t saved_gen = gen[233];
  gen[233] = 2;
  dither_mode = 0;
  timed_slice = timed;
  DrawSlice(root, page);
  // The root and the timed slice are counted. The slice without a Draw is not, although its
  // children are visited, and neither is the invisible one.
  EXPECT_EQ(num_drawn_slices, 2);
  EXPECT_EQ(dither_mode, 2);
  EXPECT_EQ(child_draw_calls, std::vector<std::string>{"children of 2"});
  EXPECT_EQ(array_length(timed_slice_stopwatch.samples), 1) << "one sample from the timed draw";

  timed->Visible = 0;
  // The counter runs on across calls: the second draw adds only the root, 2 + 1 = 3. A timed slice
  // that was not reached still adds a sample of 0.0, so there is one sample per drawing.
  DrawSlice(root, page);
  ASSERT_EQ(array_length(timed_slice_stopwatch.samples), 2);
  EXPECT_EQ(static_cast<const double*>(timed_slice_stopwatch.samples)[1], 0.0) << "not drawn: a zero sample";
  EXPECT_EQ(num_drawn_slices, 3);
  gen[233] = saved_gen;

  LogCapture log;
  DrawSliceRecurse(nullptr, page);
  DrawSlice(nullptr, page);
  EXPECT_TRUE(log.contains("DrawSliceRecurse null ptr"));
}

// ---- Colours ----------------------------------------------------------------------

class Colours : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    saved_ui = uilook;
    saved_ticks = tickcount;
    // Entry i holds 100 + i, so a result tells which entry it was read from.
    for (int i = 0; i < 60; ++i) uilook[i] = 100 + i;
  }
  void TearDown() override {
    // The colours and the tick count are restored before the base class tears down the page and
    // the drawing state.
    uilook = saved_ui;
    tickcount = saved_ticks;
    Drawing::TearDown();
  }
  UIColors saved_ui{};
  int32_t saved_ticks = 0;
};

struct CodeCase {
  int32_t code;
  bool flash;
  int32_t even_tick, odd_tick;
};

TEST_F(Colours, CodesToPaletteIndices) {
  // Codes 0..255 pass through unchanged. A negative code reads entry -code - 1, so -1 gives 100
  // and -60 gives 159. Codes -5, -21 and -37 flash: on even ticks they use the entry before, so -5
  // gives 103 instead of 104. Without flash the code keeps its own entry.
  const CodeCase cases[] = {
      {0, true, 0, 0},         {255, true, 255, 255},   {-1, true, 100, 100},
      {-60, true, 159, 159},   {-5, true, 103, 104},    {-5, false, 104, 104},
      {-37, true, 135, 136},   {-6, true, 105, 105},    {-21, true, 119, 120},
  };
  for (const CodeCase& c : cases) {
    tickcount = 10;
    EXPECT_EQ(colorcode_to_index(c.code, c.flash), c.even_tick) << c.code << " even";
    tickcount = 11;
    EXPECT_EQ(colorcode_to_index(c.code, c.flash), c.odd_tick) << c.code << " odd";
  }
  // These are the first values beyond either end of the range. They are reported and drawn as
  // colour 0.
  for (int32_t bad : {256, -61}) {
    LogCapture log;
    EXPECT_EQ(colorcode_to_index(bad, true), 0);
    EXPECT_TRUE(log.contains("Invalid slice color " + std::to_string(bad)));
  }
}

TEST_F(Colours, RecolorReplacesMatchingColoursFollowingTheFilter) {
  Slice* root = NewSlice(nullptr);
  Tree hold(root);
  RectangleSliceData rd;
  rd.fgcol = 5;
  rd.bgcol = -3;
  Slice* rect = NewRectangleSlice(root, rd);
  LineSliceData ld;
  ld.col = 7;
  Slice* line = NewLineSlice(rect, ld);   // under a non-matching slice below
  EllipseSliceData ed;
  ed.bordercol = -3;
  ed.fillcol = 9;
  Slice* hidden = NewSlice(root);
  hidden->Visible = 0;
  Slice* ell_hidden = NewEllipseSlice(hidden, ed);
  Slice* ell = NewEllipseSlice(root, ed);

  // The new colour comes first, followed by three colours to replace. They are compared as stored
  // codes, so -3 matches a stored -3 and not the palette index it stands for.
  RecolorSliceTree(root, 42, 5, -3, 7);
  auto* r = static_cast<RectangleSliceData*>(rect->SliceData);
  EXPECT_EQ(r->fgcol, 42);
  EXPECT_EQ(r->bgcol, 42);
  EXPECT_EQ(static_cast<LineSliceData*>(line->SliceData)->col, 42);
  EXPECT_EQ(static_cast<EllipseSliceData*>(ell->SliceData)->bordercol, 42);
  EXPECT_EQ(static_cast<EllipseSliceData*>(ell->SliceData)->fillcol, 9);
  EXPECT_EQ(static_cast<EllipseSliceData*>(ell_hidden->SliceData)->bordercol, -3)
      << "invisible subtrees keep their colours";

  // With a lookup filter only matching slices change, but the walk still
  // goes through the others.
  line->Lookup = 77;
  // Both the rectangle's 42 and the ellipse's 9 are among the colours to replace, but neither
  // slice has lookup 77, so they keep them. The large negative number fills a place that matches
  // nothing here.
  RecolorSliceTree(root, 1, 42, 9, -9999999, 77);
  EXPECT_EQ(static_cast<LineSliceData*>(line->SliceData)->col, 1);
  EXPECT_EQ(r->fgcol, 42);
  EXPECT_EQ(static_cast<EllipseSliceData*>(ell->SliceData)->fillcol, 9);
}

TEST_F(Colours, RecolouringAStyledRectangleLeavesItsStyle) {
  Slice* rect = NewRectangleSlice(nullptr, RectangleSliceData{});
  Tree hold(rect);
  auto* r = static_cast<RectangleSliceData*>(rect->SliceData);
  r->style = 2;
  r->fgcol = 5;
  r->bgcol = 6;
  RecolorSliceTree(rect, 42, 1, 2, 3);
  EXPECT_EQ(r->style, 2) << "no colour matched: the style stays";
  // Only the background matches, yet the style is dropped to -1 while the foreground stays 5.
  // Otherwise the new colour would be lost on saving.
  RecolorSliceTree(rect, 42, 6, -9999999, -9999999);
  EXPECT_EQ(r->bgcol, 42);
  EXPECT_EQ(r->fgcol, 5);
  EXPECT_EQ(r->style, -1) << "a styled rectangle would save only its style";
}

TEST_F(Drawing, OnlySpriteAndMapSlicesHaveBlendingSettings) {
  Slice* sl = NewSlice(nullptr);
  Tree hold(sl);
  LogCapture log;
  // The second argument decides whether a slice of the wrong type is reported; the answer is null
  // either way. A null slice is logged even when that argument is left out.
  EXPECT_EQ(slicedrawopts(sl, false), nullptr);
  EXPECT_FALSE(log.contains("blending"));
  EXPECT_EQ(slicedrawopts(sl, true), nullptr);
  EXPECT_TRUE(log.contains("doesn't have blending settings. Only Sprite or Map layer slices do."));
  EXPECT_EQ(slicedrawopts(nullptr), nullptr);
  EXPECT_TRUE(log.contains("SLICEDRAWOPTS: null ptr"));
}

}  // namespace
