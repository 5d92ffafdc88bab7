// Plank menu searches: which slices are planks and in what order, the
// top-left, nearest and under-a-point planks, planks by extra data, focusing
// a plank inside a scrolling list, and the row of a list menu under a point.
#include "slices/planks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numformat.h"
#include "slices/slice.h"
#include "slices/slice_context.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/types/scroll_slice.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

constexpr int32_t kPlank = -102008;

Slice* box(Slice* parent, int x, int y, int w, int h, int32_t lookup = 0) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  sl->Lookup = lookup;
  return sl;
}
Slice* plank(Slice* parent, int x, int y, int w = 10, int h = 10) {
  return box(parent, x, y, w, h, kPlank);
}

class Planks : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
    root = box(nullptr, 0, 0, 200, 200);
    state.m = root;
  }
  void TearDown() override {
    DeleteSlice(&root);
    reset_slice_draw_for_tests();
  }
  std::vector<Slice*> all() {
    RefreshSliceTreeScreenPos(root);
    std::vector<Slice*> out;
    find_all_planks(state, nullptr, out);
    return out;
  }

  Slice* root = nullptr;
  PlankMenuState state;
  LogCapture log;
};

TEST_F(Planks, PlanksAreFoundInTreeOrder) {
  Slice* a = plank(root, 0, 0);
  Slice* list = box(root, 0, 20, 100, 100);
  Slice* b = plank(list, 0, 0);
  Slice* inner = plank(b, 0, 0);   // a plank inside a plank counts too
  Slice* templ = plank(list, 0, 10);
  templ->Template = 1;
  plank(templ, 0, 0);              // under a template: invisible
  plank(list, 0, 20)->Visible = 0;
  Slice* hidden_parent = box(list, 0, 30, 10, 10);
  hidden_parent->Visible = 0;
  plank(hidden_parent, 0, 0);
  box(list, 0, 40, 10, 10, 5);     // another code
  Slice* c = plank(root, 50, 0);
  root->Lookup = kPlank;           // the start slice itself is never a plank

  EXPECT_EQ(all(), (std::vector<Slice*>{a, b, inner, c}));

  // A state's own test replaces the default one; templates stay out.
  state.is_plank = [](Slice* sl) { return sl->Lookup == 5 || sl->Template; };
  std::vector<Slice*> out;
  find_all_planks(state, list, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->Lookup, 5);
}

TEST_F(Planks, MissingStartSliceIsReported) {
  state.m = nullptr;
  std::vector<Slice*> out{root};
  find_all_planks(state, nullptr, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(log.contains("FIND_ALL_PLANKS: null m ptr"));
  EXPECT_EQ(top_left_plank(state), nullptr);
  EXPECT_FALSE(default_is_plank(nullptr));
  EXPECT_TRUE(log.contains("DEFAULT_IS_PLANK: null slice ptr"));
}

TEST_F(Planks, TopLeftPlankNeedsBothCoordinatesNotGreater) {
  struct Case {
    const char* name;
    std::vector<XYPair> at;
    int expect;   // index into at, -1 none
  };
  const std::vector<Case> cases = {
      {"the higher of two in a column", {{10, 50}, {10, 20}}, 1},
      {"higher but further right", {{0, 50}, {10, 20}}, 0},
      {"equal positions: the later", {{5, 5}, {5, 5}}, 1},
      {"the best so far is compared, not the first", {{20, 20}, {10, 10}, {15, 5}, {10, 10}}, 3},
      {"no planks", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteSliceChildren(root);
    std::vector<Slice*> made;
    for (XYPair p : c.at) made.push_back(plank(root, p.x, p.y));
    RefreshSliceTreeScreenPos(root);
    EXPECT_EQ(top_left_plank(state), c.expect < 0 ? nullptr : made[c.expect]);
  }
}

TEST_F(Planks, ScreenPlankIsTheFirstVisibleUnclippedOneUnderThePoint) {
  Slice* clipper = box(root, 0, 0, 20, 20);
  clipper->Clip = 1;
  plank(clipper, 30, 0);                      // x 30..39, outside its clipping parent
  Slice* first = plank(root, 30, 0);
  plank(root, 30, 0);                         // under the same point, later
  Slice* edge = plank(root, 50, 0);
  RefreshSliceTreeScreenPos(root);

  EXPECT_EQ(find_screen_plank(state, 35, 5), first) << "not the clipped one before it";
  EXPECT_EQ(find_screen_plank(state, 50, 0), edge);
  EXPECT_EQ(find_screen_plank(state, 60, 0), nullptr) << "right edge excluded";
  EXPECT_EQ(find_screen_plank(state, 45, 5), nullptr);
}

TEST_F(Planks, NearestPlankRoundsCentresHalfToEvenAndKeepsTheFirstOnTies) {
  // b's centre x is 4 exactly; a's is 2.5, rounded to 2. From x 3 both lie
  // 1 away and b, first in tree order, wins; rounding halves up would put a's
  // centre on the point.
  Slice* b = plank(root, 3, 0, 2, 1);
  Slice* a = plank(root, 0, 0, 5, 1);
  RefreshSliceTreeScreenPos(root);
  EXPECT_EQ(find_plank_nearest_point(state, 3, 0), b);
  EXPECT_EQ(find_plank_nearest_point(state, 1, 0), a);
  EXPECT_EQ(find_plank_nearest_screen_pos(state, 3, 0), b) << "the menus' name for it";

  DeleteSliceChildren(root);
  EXPECT_EQ(find_plank_nearest_point(state, 0, 0), nullptr);
}

TEST_F(Planks, PlankByExtraData) {
  Slice* a = plank(root, 0, 0);
  Slice* b = plank(root, 0, 20);
  set_slice_extra(a, 1, 7);
  set_slice_extra(b, 1, 7);
  set_slice_extra(b, 2, 9);
  RefreshSliceTreeScreenPos(root);
  EXPECT_EQ(find_plank_by_extra(state, 1, 7), a);
  EXPECT_EQ(find_plank_by_extra(state, 2, 9), b);
  EXPECT_EQ(find_plank_by_extra(state, -1, 9), b) << "negative indexes count from the end";
  EXPECT_EQ(find_plank_by_extra(state, 0, 3), nullptr);
}

// A plank list in a scroll slice 40 high with padding 2, planks 20 high one
// under another from y 0: rows 3 and later start outside the padded area.
class FocusPlanks : public Planks {
 protected:
  void SetUp() override {
    Planks::SetUp();
    scroll = NewScrollSlice(root, ScrollSliceData{});
    scroll->Width = 100;
    scroll->Height = 44;
    scroll->PaddingTop = scroll->PaddingBottom = 2;
    list = box(scroll, 0, 0, 100, 200);
    for (int i = 0; i < 6; ++i) set_slice_extra(plank(list, 0, i * 20, 100, 20), 0, 100 + i);
    RefreshSliceTreeScreenPos(root);
  }
  Slice* scroll = nullptr;
  Slice* list = nullptr;
};

TEST_F(FocusPlanks, FocusingAPlankScrollsItIntoThePaddedArea) {
  EXPECT_TRUE(focus_plank_by_extra(state, 0, 104));
  ASSERT_NE(state.cur, nullptr);
  EXPECT_EQ(get_slice_extra(state.cur, 0), 104);
  // Row 4 spans 82..102 on screen; the padded area ends at 42.
  EXPECT_EQ(list->Y, -60);

  EXPECT_FALSE(focus_plank_by_extra(state, 0, 104)) << "already the cursor";
  EXPECT_EQ(list->Y, -60);
  EXPECT_TRUE(focus_plank_by_extra(state, 0, 101));
  EXPECT_EQ(list->Y, -20);   // row 1 starts at 20 - 60 + 2 = -38 before

  Slice* before = state.cur;
  EXPECT_FALSE(focus_plank_by_extra(state, 0, 999));
  EXPECT_EQ(state.cur, before);
  EXPECT_EQ(list->Y, -20);
}

TEST_F(FocusPlanks, FocusingForgetsTheValueEditorsTypedText) {
  // "2." typed so far into a value; a caller passing no text of its own
  // shares that edit text while the same value is edited.
  reset_value_grabber_state();
  double value = 2;
  std::string text;
  ValueGrabberInput point;
  point.typed = ".";
  float_value_grabber_with_input(value, text, 0, 10, 3, false, false, false, point);
  ASSERT_EQ(text, "2.");
  std::string shared;
  float_value_grabber_with_input(value, shared, 0, 10, 3, false, false, false, {});
  ASSERT_EQ(shared, "2.");

  EXPECT_TRUE(focus_plank_by_extra(state, 0, 102));
  std::string after;
  float_value_grabber_with_input(value, after, 0, 10, 3, false, false, false, {});
  EXPECT_EQ(after, "2") << "the editing starts again from the value";
  reset_value_grabber_state();
}

TEST_F(FocusPlanks, PlankScrollIsTheFirstScrollOutsidePlanksAndTemplates) {
  EXPECT_EQ(find_plank_scroll(root), scroll);
  EXPECT_EQ(find_plank_scroll(scroll), scroll) << "the start slice itself counts";

  // A scroll inside a plank, and one inside a template, come first in tree
  // order but scroll nothing of the menu.
  Slice* row = plank(root, 0, 0);
  InsertSliceBefore(scroll, row);
  NewScrollSlice(row, ScrollSliceData{});
  Slice* templ = box(root, 0, 0, 1, 1);
  InsertSliceBefore(scroll, templ);
  templ->Template = 1;
  NewScrollSlice(templ, ScrollSliceData{});
  EXPECT_EQ(find_plank_scroll(root), scroll);

  EXPECT_EQ(find_plank_scroll(list), nullptr);
  EXPECT_EQ(find_plank_scroll(nullptr), nullptr);
  EXPECT_TRUE(log.contains("FIND_PLANK_SCROLL: null slice ptr"));
}

TEST_F(FocusPlanks, UpdatePlankScrollingOnlyScrollsTheScrollAroundTheCursor) {
  state.cur = plank(root, 0, 150);   // outside the scroll
  update_plank_scrolling(state);
  EXPECT_EQ(list->Y, 0);
  state.cur = nullptr;
  update_plank_scrolling(state);
  EXPECT_EQ(list->Y, 0);

  state.m = nullptr;
  update_plank_scrolling(state);
  EXPECT_TRUE(log.contains("UPDATE_PLANK_SCROLLING: null m slice ptr"));
}

// ---- Rows of list menus ------------------------------------------------------------

TEST(MenuRows, RowUnderAPoint) {
  auto menu = [] {
    MenuState st;
    st.first = 1;
    st.last = 8;
    st.top = 2;
    st.size = 4;
    st.has_rect = -1;
    st.rect = RectType{10, 20, 50, 40};
    st.spacing = 8;
    return st;
  };
  struct Case {
    const char* name;
    XYPair point;
    int expect;
  };
  const Case cases[] = {
      {"first visible row", {10, 20}, 2},
      {"second row", {59, 28}, 3},
      {"last visible row", {30, 52}, 6},
      {"right edge excluded", {60, 20}, 0},
      {"above the rows", {30, 19}, 0},
      {"below the rows", {30, 60}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuState st = menu();
    EXPECT_EQ(find_menu_row_at_point(st, c.point), c.expect);
  }

  MenuState st = menu();
  st.top = 5;   // rows 5..9 fit the rectangle but the list ends at 8
  EXPECT_EQ(find_menu_row_at_point(st, {10, 44}), 8);
  EXPECT_EQ(find_menu_row_at_point(st, {10, 52}), 0);
  st.top = 2;
  st.size = 1;   // only rows 2 and 3 are shown
  EXPECT_EQ(find_menu_row_at_point(st, {10, 36}), 0);

  st = menu();
  st.has_rect = 0;
  EXPECT_EQ(find_menu_row_at_point(st, {10, 20}), 0);

  st = menu();
  st.hover_filter = [](MenuState&, int32_t row, XYPair point) { return row != 3 && point.x < 40; };
  EXPECT_EQ(find_menu_row_at_point(st, {10, 20}), 2);
  EXPECT_EQ(find_menu_row_at_point(st, {10, 28}), 0);
  EXPECT_EQ(find_menu_row_at_point(st, {45, 20}), 0);
}

TEST(MenuRows, ZeroSpacingIsReportedAndFindsNothing) {
  LogCapture log;
  MenuState st;
  st.has_rect = -1;
  st.rect = RectType{0, 0, 10, 10};
  EXPECT_EQ(find_menu_row_at_point(st, {1, 1}), -1);
  EXPECT_TRUE(log.contains("divide by 0: chunk_spacing=0"));
}

}  // namespace
