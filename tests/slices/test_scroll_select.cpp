// Scroll and Select slices: the scroll bars and clipping compared pixel by
// pixel with pictures worked out by hand, the content extent at each depth
// limit, scrolling (fill axes, scrolling a descendant into view), the Select
// slice's one visible child, the setters' keep values, and the stored keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/scroll_slice.h"
#include "slices/types/select_slice.h"
#include "slices/types/slice_io.h"
#include "storage/reload.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// 99 is none of the colours these tests draw with: the box styles hold 10 to 24 and 50 to 64,
// style 2 holds 30 and 31, and the fills use 1 to 8. A pixel of 99 was therefore not drawn on, and
// a new test colour has to stay clear of it.
constexpr int kBack = 99;   // what the page shows where nothing is drawn
constexpr int kStyle = 2;   // the box style the scroll bars use
constexpr int kTrack = 31;  // its background colour
constexpr int kThumb = 30;  // its edge colour

// The test's own Draw: fills the slice's rectangle with the colour held in
// its Lookup, through the clip like every real slice type.
void fill_with_lookup_colour(Slice* sl, int page) {
  // ScreenX and ScreenY are read here, not X and Y, so the layout has to place the slice before
  // this runs. The tests that use it go through DrawSlice.
  rectangle(vpage_frame(page), sl->ScreenX, sl->ScreenY, sl->Width, sl->Height, sl->Lookup);
}

// Makes a child of parent, or a root when parent is null. A root has to go through keep, while a
// child goes away with its tree and must not be registered.
Slice* box(Slice* parent, int x, int y, int w, int h, int colour = 0) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  sl->Lookup = colour;
  // Colour 0 means no Draw at all: such a box leaves the page alone but still counts when the
  // content is measured. Tests that look only at bars or positions use it that way.
  if (colour) sl->Draw = fill_with_lookup_colour;
  return sl;
}

// Corner and size, like the drawing primitives take them.
struct Rect {
  int x, y, w, h;
};

// Gives each test a cleared 128 x 64 page, known box styles and an empty document. A test builds a
// tree with scroll, box and keep, draws it on the page, repeats the picture by hand with paint and
// compares pixels() with expected.
class ScrollSelect : public ::testing::Test {
 protected:
  static constexpr int W = 128, H = 64;
  void SetUp() override {
    // Tests below set show_templates and timed_slice and leave them set, so global slice state is
    // reset here and again in TearDown to keep one test from reaching the next.
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
    saved_boxlook = boxlook;
    // Style i gets edge colour 10 + i and background 50 + i. Styles run from 0 to 14, which makes
    // 15 the first bad one.
    for (int i = 0; i < 15; ++i) boxlook[i] = BoxStyle{10 + i, 50 + i, 0};
    // Has to follow the loop, which would otherwise overwrite style 2 with 12 and 52.
    boxlook[kStyle] = BoxStyle{kThumb, kTrack, 0};
    Frame* fr = frame_new(W, H, 1, true);
    frame_clear(fr, kBack);
    page = register_page(fr);
    // Gives up the local reference only. The page holds the frame from here on, and free_page in
    // TearDown ends that.
    frame_unload(&fr);
    doc = Reload::CreateDocument();
  }
  void TearDown() override {
    // Only tree roots belong in this list. A test that deletes a slice early also takes its entry
    // off, as the loops over cases do with slices.back().
    for (Slice*& sl : slices) DeleteSlice(&sl);
    Reload::FreeDocument(doc);
    free_page(page);
    boxlook = saved_boxlook;
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
  }
  // Hands the pointer back, so a creation call can be wrapped in it.
  Slice* keep(Slice* sl) {
    slices.push_back(sl);
    return sl;
  }
  // Already registers the slice, so the result must not be passed to keep again. By default it
  // uses the test's box style and check_depth 0, which measures the whole tree below.
  Slice* scroll(int x, int y, int w, int h, ScrollSliceData d = {kStyle, 0}) {
    Slice* sl = keep(NewScrollSlice(nullptr, d));
    sl->X = x;
    sl->Y = y;
    sl->Width = w;
    sl->Height = h;
    return sl;
  }
  // Each call puts a node without children at the document's root, so keys from an earlier save
  // can't mix with those of the next one.
  Reload::Node* fresh_node() {
    Reload::Node* n = Reload::createnode(doc, "");
    Reload::setrootnode(doc, n);
    return n;
  }

  Frame* frame() const { return vpage_frame(page); }
  // Rows in the frame are pitch bytes apart, which need not equal W. pixels() copies through this
  // function and so gets rows of exactly W entries, the same indexing as expected.
  int pixel(int x, int y) const { return frame()->image[y * frame()->pitch + x]; }
  std::vector<int> pixels() const {
    std::vector<int> v;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) v.push_back(pixel(x, y));
    return v;
  }
  // What the page ought to hold: rectangles painted in order, each cut to a
  // clip rectangle.
  std::vector<int> expected = std::vector<int>(W * H, kBack);
  // Adds to what expected already holds, and a later rectangle covers an earlier one, so calls
  // have to follow the drawing order. Right and bottom ends are exclusive: y 20 with height 4
  // fills rows 20 to 23. A zero width or height paints nothing.
  void paint(Rect r, int colour, Rect clip = {0, 0, W, H}) {
    for (int y = std::max({r.y, clip.y, 0}); y < std::min({r.y + r.h, clip.y + clip.h, H}); ++y)
      for (int x = std::max({r.x, clip.x, 0}); x < std::min({r.x + r.w, clip.x + clip.w, W}); ++x)
        expected[y * W + x] = colour;
  }
  // The rows of the page that differ, for failure output.
  std::string differences() const {
    std::string s;
    const std::vector<int> got = pixels();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (got[y * W + x] != expected[y * W + x]) {
          s += "(" + std::to_string(x) + "," + std::to_string(y) + ") drawn " +
               std::to_string(got[y * W + x]) + " expected " +
               std::to_string(expected[y * W + x]) + "\n";
          // A wholly wrong page would list 8192 pixels, so the text stops soon after 2000
          // characters.
          if (s.size() > 2000) return s + "...";
        }
    return s;
  }

  BoxStyles saved_boxlook;
  int page = -1;
  Reload::Doc* doc = nullptr;
  // GoogleTest builds a new fixture object for each test, so this list and expected start afresh
  // without help. Only the globals need SetUp and TearDown.
  std::vector<Slice*> slices;
  LogCapture log;
};

// ---- Scroll bars and clipping -----------------------------------------------------

TEST_F(ScrollSelect, ScrollBarsAndClippingMatchPicturesWorkedOutByHand) {
  // With window length w and content length c, the thumb starts at (window start - content start)
  // * w/c from the window's edge and is (w + 1) * w/c long, both rounded to the nearest whole
  // number with halves going to the even one.
  struct Case {
    const char* name;
    Rect scroll;
    int check_depth;
    Rect child;        // relative to the scroll slice
    Rect grandchild;   // relative to the child; w 0 = none
    Rect hthumb;       // w 0 = no horizontal bar
    Rect vthumb;       // h 0 = no vertical bar
  };
  // In "both axes" the content is x -30..50 and y -20..40. The thumb starts at 10 + 40 * 40/80 =
  // 30 and 10 + 30 * 30/60 = 25. Its lengths are 41 * 40/80 = 20.5, rounded to 20, and 31 * 30/60
  // = 15.5, rounded to 16: both halves go to the even number.
  const Case cases[] = {
      // Content x -50..150 over a window 100 wide: thumb at 50 * 100/200,
      // (100 + 1) * 100/200 = 50.5 wide, rounded to 50.
      {"child wider on both sides", {0, 0, 100, 20}, 0, {-50, 0, 200, 10}, {}, {25, 20, 50, 4}, {}},
      // 1 * 100/200 = 0.5 rounds to the even 0, not 1.
      {"half a pixel rounds to even", {0, 0, 100, 20}, 0, {-1, 0, 200, 10}, {}, {0, 20, 50, 4}, {}},
      // Content y -25..65 over 30 rows at y 5: thumb at 5 + 30 * 30/90 = 15,
      // 31 * 30/90 = 10.33 high.
      {"child taller", {10, 5, 40, 30}, 0, {0, -30, 20, 90}, {}, {}, {50, 15, 4, 10}},
      {"both axes", {10, 10, 40, 30}, 0, {-40, -30, 80, 60}, {},
       {30, 40, 20, 4}, {50, 25, 4, 16}},
      {"content inside draws no bars", {10, 10, 40, 30}, 0, {5, 5, 30, 20}, {}, {}, {}},
      {"check_depth -1 never draws bars", {0, 0, 100, 20}, -1, {-50, 0, 200, 10}, {}, {}, {}},
      {"check_depth 1 ignores a grandchild", {0, 0, 100, 20}, 1, {0, 0, 10, 10},
       {0, 0, 200, 10}, {}, {}},
      {"check_depth 0 measures a grandchild", {0, 0, 100, 20}, 0, {0, 0, 10, 10},
       {0, 0, 200, 10}, {0, 20, 50, 4}, {}},
      {"check_depth 2 measures a grandchild", {0, 0, 100, 20}, 2, {0, 0, 10, 10},
       {0, 0, 200, 10}, {0, 20, 50, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The page and expected are shared by all cases, so both go back to the background together.
    // Otherwise the bars of one case would show up in the next.
    frame_clear(frame(), kBack);
    std::fill(expected.begin(), expected.end(), kBack);
    Slice* sc = scroll(c.scroll.x, c.scroll.y, c.scroll.w, c.scroll.h, {kStyle, c.check_depth});
    Slice* ch = box(sc, c.child.x, c.child.y, c.child.w, c.child.h, 7);
    // The grandchild is drawn whatever check_depth says. The limit decides only what is measured
    // for the bars, so the depth 1 case still expects colour 8 across the window.
    if (c.grandchild.w) box(ch, c.grandchild.x, c.grandchild.y, c.grandchild.w, c.grandchild.h, 8);
    DrawSlice(sc, page);

    const Rect window = c.scroll;
    const Rect child_on_screen{c.scroll.x + c.child.x, c.scroll.y + c.child.y, c.child.w, c.child.h};
    // Parents are painted before children, as they are drawn. The clip is the scroll slice's own
    // rectangle: a child at x -50 and 200 wide shows only in columns 0 to 99.
    paint(child_on_screen, 7, window);
    if (c.grandchild.w)
      paint({child_on_screen.x + c.grandchild.x, child_on_screen.y + c.grandchild.y,
             c.grandchild.w, c.grandchild.h},
            8, window);
    if (c.hthumb.w) {
      // The track lies just outside the window, so it takes the whole page as clip. Below a window
      // 20 high at y 0 it covers rows 20 to 23. The thumb comes second because it covers part of
      // the track.
      paint({window.x, window.y + window.h, window.w, 4}, kTrack);
      paint(c.hthumb, kThumb);
    }
    if (c.vthumb.h) {
      paint({window.x + window.w, window.y, 4, window.h}, kTrack);
      paint(c.vthumb, kThumb);
    }
    EXPECT_EQ(pixels(), expected) << differences();
    // scroll registered this case's slice last and box registers nothing, so back() is the root of
    // this case's tree.
    DeleteSlice(&slices.back());
    slices.pop_back();
  }
}

TEST_F(ScrollSelect, HiddenContentDoesNotWidenTheBarsAndShownTemplatesDo) {
  Slice* sc = scroll(0, 0, 100, 20);
  // This box spans x -50..150, enough for a horizontal bar if it were counted.
  Slice* hidden = box(sc, -50, 0, 200, 10);
  hidden->Visible = 0;
  Slice* templ = box(sc, 0, -20, 10, 60);
  templ->Template = 1;
  DrawSlice(sc, page);
  const std::vector<int> before = pixels();
  // Neither box has a colour, so bars are the only thing that could change a pixel. All 8192
  // staying background proves there are none.
  EXPECT_EQ(std::count(before.begin(), before.end(), kBack), W * H) << "no bar for hidden content";

  // From here on the template counts as content, while the box with Visible 0 still does not.
  show_templates = 1;
  DrawSlice(sc, page);
  // The template makes the content 60 high from y -20: the thumb starts at
  // 20 * 20/60 = 6.67 and is 21 * 20/60 = 7 high.
  EXPECT_EQ(pixel(101, 6), kTrack);
  // The vertical bar fills columns 100 to 103, right of the window. Its thumb takes rows 7 to 13,
  // so the checks at 6, 7, 13 and 14 pin down both ends.
  EXPECT_EQ(pixel(101, 7), kThumb);
  EXPECT_EQ(pixel(101, 13), kThumb);
  EXPECT_EQ(pixel(101, 14), kTrack);
  EXPECT_EQ(pixel(50, 20), kBack) << "no horizontal bar";
}

TEST_F(ScrollSelect, BadBoxStyleDrawsNoBarsAndSaysSo) {
  // The box styles end at 14, so 15 is just past the table. The child is too wide for the window
  // and would get a bar with a good style.
  Slice* sc = scroll(0, 0, 100, 20, {15, 0});
  box(sc, -50, 0, 200, 10, 7);
  DrawSlice(sc, page);
  // This would be the first pixel of the horizontal track, directly under the window.
  EXPECT_EQ(pixel(0, 20), kBack);
  DrawSlice(sc, page);   // the next frames say it no more
  EXPECT_EQ(log.count("ScrollSliceChildDraw: bad box style 15"), 1);
}

TEST_F(ScrollSelect, ATimedScrollSliceTimesItsChildDrawingOncePerDraw) {
  // A Scroll slice has no Draw of its own: its child drawing is what the
  // profiler times, and that sample is the draw's only one.
  Slice* sc = scroll(0, 0, 100, 20);
  box(sc, -50, 0, 200, 10, 7);
  timed_slice = sc;
  DrawSlice(sc, page);
  // A second sample here would mean that the missing Draw was timed as well as the child drawing.
  EXPECT_EQ(array_length(timed_slice_stopwatch.samples), 1);
  DrawSlice(sc, page);
  EXPECT_EQ(array_length(timed_slice_stopwatch.samples), 2);

  // Another timed slice outside the tree gets its zero sample as before.
  Slice* elsewhere = keep(box(nullptr, 0, 0, 1, 1, 3));
  timed_slice = elsewhere;
  // Drops the samples taken so far, so the count below belongs to the next draw alone.
  timed_slice_stopwatch = Stopwatch{};
  DrawSlice(sc, page);
  // This has to stop the test on a mismatch, because the next line reads element 0.
  ASSERT_EQ(array_length(timed_slice_stopwatch.samples), 1);
  EXPECT_EQ(static_cast<const double*>(timed_slice_stopwatch.samples)[0], 0.0);
}

// Depth 0 measures the whole tree, 1 only the children, 2 also the grandchildren, and -1 none of
// them. The slice's own rectangle, here 10..30 on both axes, is part of the result in each case.
TEST_F(ScrollSelect, CalcScrollMinMaxFollowsTheDepthLimit) {
  Slice* top = box(nullptr, 10, 10, 20, 20);
  keep(top);
  Slice* child = box(top, -5, 0, 10, 10);
  box(child, 0, 30, 10, 10);   // y 40..50 on screen
  // If hidden slices counted, this one would push the right side to 60. The cases expect 30.
  box(top, 0, 0, 50, 5)->Visible = 0;
  // The corners are screen coordinates, so the tree has to be placed before they are measured.
  RefreshSliceTreeScreenPos(top);

  struct Case {
    int check_depth;
    XYPair min, max;
  };
  const Case cases[] = {
      {0, {5, 10}, {30, 50}},
      {1, {5, 10}, {30, 30}},
      {2, {5, 10}, {30, 50}},
      {-1, {10, 10}, {30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check_depth);
    // The corners start inside out, so a start value that was neither replaced nor widened would
    // show up in the result.
    XYPair min{999, 999}, max{-999, -999};
    CalcScrollMinMax(top, min, max, c.check_depth, 0);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(max, c.max);
  }
  // Beyond depth 0 the given corners are only widened.
  XYPair min{0, 0}, max{100, 100};
  // The last argument says the walk is already one level down. The child and its own child span x
  // 5..15 and y 10..50, inside the given corners, so nothing changes. Starting over would have
  // given those smaller corners.
  CalcScrollMinMax(child, min, max, 0, 1);
  EXPECT_EQ(min, (XYPair{0, 0}));
  EXPECT_EQ(max, (XYPair{100, 100}));
}

// ---- Scrolling ---------------------------------------------------------------------

TEST_F(ScrollSelect, ScrollAllChildrenLeavesTheAxesAChildFills) {
  struct Case {
    uint8_t fill, fill_mode;
    XYPair moved;
  };
  // The first row has Fill 0 with a full fill mode and still moves, so the mode counts only while
  // Fill is set. On an axis that a child fills, its position stays as it was.
  const Case cases[] = {
      {0, sliceFillFull, {3, -4}},
      {1, sliceFillFull, {0, 0}},
      {1, sliceFillHoriz, {0, -4}},
      {1, sliceFillVert, {3, 0}},
  };
  Slice* sc = scroll(0, 0, 50, 50);
  // All cases become siblings under one slice, so a single scroll call handles them together.
  // Siblings keep the order they were added in, which lets i match each child to its case below.
  for (const Case& c : cases) {
    Slice* ch = box(sc, 10, 20, 5, 5);
    ch->Fill = c.fill;
    ch->FillMode = c.fill_mode;
  }
  ScrollAllChildren(sc, 3, -4);
  int i = 0;
  for (Slice* ch = sc->FirstChild; ch; ch = ch->NextSibling, ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ch->X, 10 + cases[i].moved.x);
    EXPECT_EQ(ch->Y, 20 + cases[i].moved.y);
  }
}

// Both refusals are logged and return without moving anything. The grid's child keeps the X 1 and
// Y 2 it was given.
TEST_F(ScrollSelect, ScrollAllChildrenRefusesGridsAndNull) {
  Slice* grid = keep(NewSliceByType(slGrid));
  Slice* ch = box(grid, 1, 2, 3, 3);
  ScrollAllChildren(grid, 5, 5);
  EXPECT_EQ(ch->X, 1);
  EXPECT_EQ(ch->Y, 2);
  EXPECT_TRUE(log.contains("ScrollAllChildren: can't scroll a Grid slice"));
  ScrollAllChildren(nullptr, 1, 1);
  EXPECT_TRUE(log.contains("ScrollAllChildren: null scroll slice ptr"));
}

TEST_F(ScrollSelect, ScrollToChildMovesTheLeastDistance) {
  // The window is x 10..49, y 10..39; with padding 2 on every side x 12..47,
  // y 12..37, and the children are placed from (12, 12).
  struct Case {
    const char* name;
    Rect child;   // relative to the padded area
    bool within_padding;
    XYPair moved;
  };
  // "7 below the bottom" puts the child on rows 37 to 46 while the window ends at 39, hence -7.
  // The last wide case spans x 14 to 63 and moves by 49 - 63 = -14, which pushes its left edge out
  // to x 0. Where the left or top edge already lies outside, that edge decides instead.
  const Case cases[] = {
      {"inside", {5, 5, 10, 10}, false, {0, 0}},
      {"7 below the bottom", {5, 25, 10, 10}, false, {0, -7}},
      {"above the top", {5, -5, 10, 10}, false, {0, 3}},
      {"left of the window", {-6, 5, 10, 10}, false, {4, 0}},
      {"right of the window", {33, 5, 10, 10}, false, {-5, 0}},
      {"taller: the top wins", {5, -4, 10, 42}, false, {0, 2}},
      {"wider with its left edge outside: the left wins", {-3, 5, 50, 5}, false, {1, 0}},
      {"wider with its left edge inside: the right edge comes in", {2, 5, 50, 5}, false, {-14, 0}},
      {"on the window's corner, without padding", {-2, -2, 10, 10}, false, {0, 0}},
      {"on the window's corner, within padding", {-2, -2, 10, 10}, true, {2, 2}},
      {"on the far corner, without padding", {28, 18, 10, 10}, false, {0, 0}},
      {"on the far corner, within padding", {28, 18, 10, 10}, true, {-2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slice* sc = scroll(10, 10, 40, 30);
    sc->PaddingTop = sc->PaddingLeft = sc->PaddingRight = sc->PaddingBottom = 2;
    Slice* target = box(sc, c.child.x, c.child.y, c.child.w, c.child.h);
    // Placed at (0, 0), this sibling ends up with the distance moved as its own position.
    Slice* other = box(sc, 0, 0, 1, 1);
    // No refresh or draw has run on this tree, so the call has to work out the screen positions
    // itself.
    ScrollToChild(sc, target, c.within_padding);
    EXPECT_EQ(target->X, c.child.x + c.moved.x);
    EXPECT_EQ(target->Y, c.child.y + c.moved.y);
    EXPECT_EQ(other->X, c.moved.x) << "every child moves";
    EXPECT_EQ(other->Y, c.moved.y);
    DeleteSlice(&slices.back());
    slices.pop_back();
  }
}

TEST_F(ScrollSelect, ScrollToChildReachesGrandchildrenAndRefusesStrangers) {
  Slice* sc = scroll(0, 0, 40, 40);
  Slice* holder = box(sc, 0, 0, 40, 100);
  Slice* deep = box(holder, 0, 60, 10, 10);   // y 60..70, 30 below the window
  // The last row of deep is 69 and that of the window 39, so the direct child moves by -30. deep
  // keeps its own Y and is carried along by holder.
  ScrollToChild(sc, deep);
  EXPECT_EQ(holder->Y, -30);
  EXPECT_EQ(deep->Y, 60);

  Slice* stranger = keep(box(nullptr, 0, 100, 5, 5));
  ScrollToChild(sc, stranger);
  // A slice does not count as its own descendant, so this is refused like the stranger and gives
  // the second message counted below.
  ScrollToChild(sc, sc);
  EXPECT_EQ(holder->Y, -30);
  EXPECT_EQ(log.count("ScrollToChild: can't scroll to a slice that's not a descendant"), 2);

  ScrollToChild(nullptr, deep);
  ScrollToChild(sc, nullptr);
  EXPECT_TRUE(log.contains("ScrollToChild: null scroll slice ptr"));
  EXPECT_TRUE(log.contains("ScrollToChild: null descendent slice ptr"));
}

// ---- Select slices -----------------------------------------------------------------

TEST_F(ScrollSelect, SelectShowsOnlyTheChosenChild) {
  // Index 1 with override -1: the second child is chosen and no override is in force.
  Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{1, -1}));
  sel->Width = 30;
  sel->Height = 10;
  // The three children share one rectangle, so the colour left there tells which one was drawn. It
  // also lets expected be painted over without clearing between draws.
  for (int colour : {1, 2, 3}) box(sel, 0, 0, 30, 10, colour);
  DrawSlice(sel, page);
  paint({0, 0, 30, 10}, 2);
  EXPECT_EQ(pixels(), expected) << differences();

  // The override wins over the index until it is cleared.
  ChangeSelectSlice(sel, -2, 2);
  DrawSlice(sel, page);
  paint({0, 0, 30, 10}, 3);
  EXPECT_EQ(pixels(), expected) << differences();
  ChangeSelectSlice(sel, -2, 0);
  DrawSlice(sel, page);
  paint({0, 0, 30, 10}, 1);
  EXPECT_EQ(pixels(), expected) << differences() << "override 0 is an override too";
  ChangeSelectSlice(sel, -2, -1);
  DrawSlice(sel, page);
  paint({0, 0, 30, 10}, 2);
  EXPECT_EQ(pixels(), expected) << differences();

  // The choice is written into each child's Visible field, not just applied while drawing.
  std::vector<int> visible;
  for (Slice* ch = sel->FirstChild; ch; ch = ch->NextSibling) visible.push_back(ch->Visible);
  EXPECT_EQ(visible, (std::vector<int>{0, 1, 0}));
}

TEST_F(ScrollSelect, SelectIndexSkipsHiddenTemplatesWhicheverWayItIsFound) {
  // With the template hidden, a is choice 0 and b is choice 1. Once templates are shown, the
  // template is 0, a is 1 and b is 2, so the same index 1 moves from b to a.
  Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{1, -1}));
  sel->PaddingLeft = 3;
  Slice* templ = box(sel, 0, 0, 5, 5);
  templ->Template = 1;
  Slice* a = box(sel, 0, 0, 5, 5);
  Slice* b = box(sel, 1, 0, 5, 5);

  // The whole-tree walk passes indexes; a single refresh finds them.
  RefreshSliceTreeScreenPos(sel);
  EXPECT_FALSE(a->Visible);
  EXPECT_TRUE(b->Visible);
  EXPECT_EQ(b->ScreenX, 4) << "placed in the padded area";
  // Cleared by hand to show that refreshing b alone finds its index and sets Visible again.
  b->Visible = 0;
  RefreshSliceScreenPos(b);
  EXPECT_TRUE(b->Visible);
  // A hidden template is not one of the choices: it is left as it is.
  templ->ScreenX = 77;
  RefreshSliceScreenPos(templ);
  EXPECT_TRUE(templ->Visible);
  EXPECT_EQ(templ->ScreenX, 77);

  // Shown templates count.
  show_templates = 1;
  RefreshSliceTreeScreenPos(sel);
  EXPECT_TRUE(a->Visible);
  EXPECT_FALSE(b->Visible);
  EXPECT_FALSE(templ->Visible);
}

TEST_F(ScrollSelect, SelectChildRefreshVisibleOnlyLeavesHiddenChildrenInPlace) {
  Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{0, -1}));
  Slice* a = box(sel, 2, 2, 5, 5);
  Slice* b = box(sel, 3, 3, 5, 5);
  b->ScreenX = 77;
  // The last argument limits placing to the visible child. b has index 1 while 0 is selected, so
  // it is marked hidden but keeps its ScreenX of 77 until the call with false places it at 3.
  SelectChildRefresh(sel, a, 0, true);
  SelectChildRefresh(sel, b, 1, true);
  EXPECT_EQ(a->ScreenX, 2);
  EXPECT_EQ(b->ScreenX, 77);
  EXPECT_FALSE(b->Visible);
  SelectChildRefresh(sel, b, 1, false);
  EXPECT_EQ(b->ScreenX, 3);
}

TEST_F(ScrollSelect, SelectSliceNextStopsOrWraps) {
  struct Case {
    int index, children;
    bool wrap;
    int expect;
  };
  // An index past the end comes back to the last child, as 5 of 3 gives 2. Wrapping with a single
  // child lands on that child again.
  const Case cases[] = {
      {0, 3, false, 1}, {1, 3, false, 2}, {2, 3, false, 2}, {2, 3, true, 0},
      {5, 3, false, 2}, {0, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.children) +
                 (c.wrap ? " wrapping" : ""));
    Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{c.index, -1}));
    for (int i = 0; i < c.children; ++i) box(sel, 0, 0, 1, 1);
    // A template counts among the children.
    if (c.children == 3) sel->LastChild->Template = 1;
    SelectSliceNext(sel, c.wrap);
    EXPECT_EQ(GetSelectSliceData(sel)->index, c.expect);
  }
}

// ---- Setters ------------------------------------------------------------------------

TEST_F(ScrollSelect, SettersKeepWhatTheyAreNotGiven) {
  Slice* sc = scroll(0, 0, 1, 1, {3, 2});
  // Negative arguments keep the stored value, for the style and the depth alike. A check_depth of
  // -1 can therefore be given at creation but not through this setter.
  ChangeScrollSlice(sc, -1, -1);
  EXPECT_EQ(*GetScrollSliceData(sc), (ScrollSliceData{3, 2}));
  ChangeScrollSlice(sc, 0, -5);
  EXPECT_EQ(*GetScrollSliceData(sc), (ScrollSliceData{0, 2}));
  ChangeScrollSlice(sc, -1, 0);
  EXPECT_EQ(*GetScrollSliceData(sc), (ScrollSliceData{0, 0}));

  struct Case {
    int index, override;
    SelectSliceData expect;
  };
  // Here -1 is a real value for both numbers and is stored, so keeping starts at -2 and goes down
  // from there.
  const Case cases[] = {
      {-2, -2, {4, 1}}, {-3, -9, {4, 1}}, {-1, -2, {-1, 1}}, {-2, -1, {4, -1}}, {0, 2, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.override));
    Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{4, 1}));
    ChangeSelectSlice(sel, c.index, c.override);
    EXPECT_EQ(*GetSelectSliceData(sel), c.expect);
  }
}

TEST_F(ScrollSelect, WrongTypesAreReported) {
  Slice* plain = keep(NewSlice(nullptr));
  EXPECT_EQ(GetScrollSliceData(plain), nullptr);
  EXPECT_EQ(GetSelectSliceData(plain), nullptr);
  ChangeSelectSlice(plain, 1, 1);
  ChangeScrollSlice(plain, 1, 1);
  SelectSliceNext(plain, true);
  // Each call reports once: the getter and the setter for Scroll, and for Select the getter, the
  // setter and SelectSliceNext.
  EXPECT_EQ(log.count("as a Scroll"), 2);
  EXPECT_EQ(log.count("as a Select"), 3);
  GetScrollSliceData(nullptr);
  EXPECT_TRUE(log.contains("GetScrollSliceData null ptr"));
}

TEST_F(ScrollSelect, NewSliceByTypeMakesTheRealTypes) {
  // The third argument ends up in Lookup. The missing Draw checked below matters to the profiling
  // test above, which expects one sample per draw.
  Slice* sc = keep(NewSliceByType(slScroll, nullptr, 5));
  EXPECT_EQ(sc->Clip, 1);
  EXPECT_EQ(sc->Lookup, 5);
  EXPECT_EQ(sc->ChildDraw, &ScrollSliceChildDraw);
  EXPECT_TRUE(sc->Draw == nullptr);
  ASSERT_NE(GetScrollSliceData(sc), nullptr);
  EXPECT_EQ(*GetScrollSliceData(sc), ScrollSliceData{});

  Slice* sel = keep(NewSliceByType(slSelect));
  EXPECT_EQ(sel->ChildRefresh, &SelectChildRefresh);
  ASSERT_NE(GetSelectSliceData(sel), nullptr);
  EXPECT_EQ(*GetSelectSliceData(sel), (SelectSliceData{0, -1}));
}

// ---- Stored keys and clones -----------------------------------------------------------

// The (name, integer value) children of a node, in order.
std::vector<std::pair<std::string, int64_t>> keys_of(Reload::Node* node) {
  std::vector<std::pair<std::string, int64_t>> out;
  // Keys are collected in stored order, so comparing two lists also checks the order in which they
  // were written.
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch))
    out.emplace_back(Reload::NodeName(ch), Reload::GetInteger(ch));
  return out;
}
using Keys = std::vector<std::pair<std::string, int64_t>>;

TEST_F(ScrollSelect, ScrollKeysAreWrittenAsTheFormatSays) {
  struct Case {
    ScrollSliceData dat;
    Keys keys;
  };
  // The style is written even when it is 0, but check_depth only when it is not 0.
  const Case cases[] = {
      {{0, 0}, {{"style", 0}}},
      {{4, 0}, {{"style", 4}}},
      {{4, -1}, {{"style", 4}, {"check_depth", -1}}},
      {{0, 2}, {{"style", 0}, {"check_depth", 2}}},
  };
  for (const Case& c : cases) {
    Slice* sc = scroll(0, 0, 1, 1, c.dat);
    Reload::Node* n = fresh_node();
    SaveScrollSlice(sc, n);
    EXPECT_EQ(keys_of(n), c.keys);

    // Starts from values that no case uses, so a field the loader leaves alone would show.
    Slice* back = keep(NewScrollSlice(nullptr, {9, 9}));
    LoadScrollSlice(back, n);
    EXPECT_EQ(*GetScrollSliceData(back), c.dat);
  }
  // Absent keys read as the defaults.
  Slice* back = keep(NewScrollSlice(nullptr, {9, 9}));
  LoadScrollSlice(back, fresh_node());
  EXPECT_EQ(*GetScrollSliceData(back), ScrollSliceData{});
}

TEST_F(ScrollSelect, SelectIndexIsAlwaysWrittenAndTheOverrideNever) {
  Slice* sel = keep(NewSelectSlice(nullptr, SelectSliceData{0, 2}));
  Reload::Node* n = fresh_node();
  SaveSelectSlice(sel, n);
  EXPECT_EQ(keys_of(n), (Keys{{"index", 0}}));

  // The -2 keeps override 2 in force, so the second save also runs with an override set and still
  // must not write it.
  ChangeSelectSlice(sel, 3, -2);
  n = fresh_node();
  SaveSelectSlice(sel, n);
  EXPECT_EQ(keys_of(n), (Keys{{"index", 3}}));

  Slice* back = keep(NewSelectSlice(nullptr, SelectSliceData{7, 1}));
  LoadSelectSlice(back, n);
  // Loading also clears the override the slice held before: {7, 1} becomes {3, -1}.
  EXPECT_EQ(*GetSelectSliceData(back), (SelectSliceData{3, -1}));
  LoadSelectSlice(back, fresh_node());
  EXPECT_EQ(*GetSelectSliceData(back), (SelectSliceData{0, -1}));
}

TEST_F(ScrollSelect, WholeTreesSurviveAFileRoundTrip) {
  Slice* sc = scroll(0, 0, 40, 40, {5, 3});
  Slice* sel = NewSelectSlice(sc, SelectSliceData{2, 1});
  box(sel, 0, 0, 1, 1);
  Reload::Node* n = fresh_node();
  SliceSaveToNode(sc, n);

  // Loading turns a plain slice into the stored type, so the type, the clip flag and the type's
  // data all have to come from the node.
  Slice* back = keep(NewSlice(nullptr));
  EXPECT_TRUE(sliceloadfromnode(back, n));
  EXPECT_EQ(back->SliceType, slScroll);
  EXPECT_EQ(back->Clip, 1);
  ASSERT_NE(GetScrollSliceData(back), nullptr);
  EXPECT_EQ(*GetScrollSliceData(back), (ScrollSliceData{5, 3}));
  ASSERT_NE(back->FirstChild, nullptr);
  ASSERT_NE(GetSelectSliceData(back->FirstChild), nullptr);
  // The override 1 is not stored, so the loaded slice starts with none.
  EXPECT_EQ(*GetSelectSliceData(back->FirstChild), (SelectSliceData{2, -1}));
  EXPECT_EQ(back->FirstChild->ChildRefresh, &SelectChildRefresh);
}

TEST_F(ScrollSelect, ClonesCopyTheSettingsButNotTheOverride) {
  Slice* sc = scroll(0, 0, 40, 40, {5, -1});
  Slice* sel = NewSelectSlice(sc, SelectSliceData{2, 1});
  // The copy is a tree of its own and needs its own deletion, apart from sc.
  Slice* copy = keep(CloneSliceTree(sc));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(*GetScrollSliceData(copy), (ScrollSliceData{5, -1}));
  EXPECT_EQ(copy->ChildDraw, &ScrollSliceChildDraw);
  ASSERT_NE(copy->FirstChild, nullptr);
  EXPECT_EQ(*GetSelectSliceData(copy->FirstChild), (SelectSliceData{2, -1}));
  EXPECT_EQ(*GetSelectSliceData(sel), (SelectSliceData{2, 1})) << "the source keeps its override";
}

}  // namespace
