// Plank menus: rows cloned from templates, their looks, and the cursor moved
// by the arrow, page, Home and End keys, by text, by the mouse wheel, and
// kept in place across a rebuild.
#include "menus/plank_menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "menus/support_input.h"
#include "slices/slice.h"
#include "slices/slice_layout.h"
#include "slices/slice_draw.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/text_slice.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// The lookup code that ties a list box to plank_menu_append and plank_menu_clear, which are given
// the root and this code, not the list itself.
constexpr int32_t kList = -102010;
constexpr int kRight = 77, kLeft = 75, kDown = 80, kPageDown = 81, kEnd = 79, kHome = 71;

Slice* box(Slice* parent, int x, int y, int w, int h, int32_t lookup = 0) {
  Slice* sl = NewSlice(parent);
  sl->X = x;
  sl->Y = y;
  sl->Width = w;
  sl->Height = h;
  sl->Lookup = lookup;
  return sl;
}
Slice* text(Slice* parent, const std::string& s, int32_t lookup = 0) {
  Slice* sl = NewSliceByType(slText, parent, lookup);
  ChangeTextSlice(sl, s);
  return sl;
}

// Each test builds its planks under root, the slice that state.m points to, after the layout, draw
// and input state has been reset. A test that replaces root must point state.m at the new one.
class PlankMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_slice_layout_for_tests();
    reset_slice_draw_for_tests();
    input_reset();
    root = box(nullptr, 0, 0, 300, 200);
    state.m = root;
  }
  void TearDown() override {
    DeleteSlice(&root);
    input_reset();
  }
  // SL_PLANK_HOLDER as the lookup is what makes a box a plank; the size defaults to 20 x 10.
  Slice* plank(int x, int y, int w = 20, int h = 10) { return box(root, x, y, w, h, SL_PLANK_HOLDER); }
  void refresh() { RefreshSliceTreeScreenPos(root); }
  // Runs one input tick with all the given keys down together. The refresh comes first because the
  // arrows compare screen positions, which planks added since the last refresh do not have yet.
  // The result is -1 when the cursor moved and 0 when it stayed.
  int keys(std::initializer_list<int> pressed) {
    refresh();
    input_tick(pressed);
    return plank_keyboard_nav(state);
  }

  Slice* root = nullptr;
  PlankMenuState state;
  LogCapture log;
};

TEST_F(PlankMenus, AppendClonesTheLastTemplateOrTheHolderInsideIt) {
  Slice* list = box(root, 0, 0, 100, 100, kList);
  Slice* first = box(list, 0, 0, 10, 10);
  first->Template = 1;
  text(first, "first");
  // Being the last template, this one is used when none is named. Its inner holder is what gets
  // cloned, so the new planks hang directly under the list and not under a wrapper.
  Slice* wrapper = box(list, 0, 0, 10, 10);   // a template that only holds the plank
  wrapper->Template = 1;
  Slice* inner = box(wrapper, 0, 0, 10, 10, SL_PLANK_HOLDER);
  text(inner, "inner");

  Slice* a = plank_menu_append(root, kList);
  Slice* b = plank_menu_append(root, kList);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Parent, list);
  EXPECT_EQ(b->Parent, list);
  EXPECT_EQ(a->Lookup, SL_PLANK_HOLDER);
  EXPECT_EQ(a->Template, 0);
  EXPECT_EQ(GetTextSliceData(a->FirstChild)->s, "inner");
  EXPECT_EQ(list->LastChild, a->NextSibling == b ? b : list->LastChild);
  EXPECT_EQ(a->NextSibling, b) << "appended planks keep their order";

  // Naming a template overrides the choice of the last one.
  Slice* c = plank_menu_append(root, kList, first);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetTextSliceData(c->FirstChild)->s, "first");
  EXPECT_EQ(c->Parent, list);

  // Five children before this: two templates and the clones a, b and c. Clones have Template 0,
  // which is why they go and the templates stay.
  plank_menu_clear(root, kList);
  EXPECT_EQ(list->NumChildren, 2) << "only the templates stay";
  EXPECT_TRUE(first->Template && wrapper->Template);
}

TEST_F(PlankMenus, AppendFailuresAreReported) {
  EXPECT_EQ(plank_menu_append(nullptr, kList), nullptr);
  EXPECT_TRUE(log.contains("PLANK_MENU_APPEND: null menu slice ptr"));
  EXPECT_EQ(plank_menu_append(root, kList), nullptr);
  EXPECT_TRUE(log.contains("plankmenu list parent"));
  // The list can now be found but has no children, so append gets one step further and fails on
  // the missing template instead.
  box(root, 0, 0, 10, 10, kList);
  EXPECT_EQ(plank_menu_append(root, kList), nullptr);
  EXPECT_TRUE(log.contains("PLANK_MENU_APPEND: Couldn't find a template child of item itemlist"));
  set_plank_state(state, nullptr, 1);
  EXPECT_TRUE(log.contains("SET_PLANK_STATE: null slice ptr"));
}

TEST_F(PlankMenus, StatesRestyleOnlySelectableTextsAndRectangles) {
  Slice* p = plank(0, 0);
  Slice* t = text(p, "label", SL_PLANK_MENU_SELECTABLE);
  Slice* plain = text(p, "plain");
  Slice* rect = NewSliceByType(slRectangle, p, SL_PLANK_MENU_SELECTABLE);
  // Starts with a box style so that the change to -1 below can be seen.
  ChangeRectangleSlice(rect, 2);
  const int32_t plain_col = GetTextSliceData(plain)->col;

  set_plank_state(state, p, plankSel);
  EXPECT_EQ(GetTextSliceData(t)->col, -5);
  EXPECT_EQ(GetTextSliceData(t)->s, "label");
  EXPECT_TRUE(rect->Visible);
  EXPECT_EQ(GetRectangleSliceData(rect)->bgcol, -8);
  EXPECT_EQ(GetRectangleSliceData(rect)->style, -1) << "a background clears the box style";
  EXPECT_EQ(GetTextSliceData(plain)->col, plain_col);

  set_plank_state(state, p, plankNormal);
  EXPECT_EQ(GetTextSliceData(t)->col, -2);
  EXPECT_FALSE(rect->Visible);
  set_plank_state(state, p, plankItemSwap);   // the default look keeps, but shows the rectangle
  EXPECT_EQ(GetTextSliceData(t)->col, -2);
  EXPECT_TRUE(rect->Visible);

  state.state_callback = set_item_plank_look;
  // Each entry is a state, then the text colour and the rectangle's background, where 0 means a
  // hidden rectangle. The swap state above left the rectangle visible, so state 0, tried first,
  // has to hide it.
  const std::vector<std::pair<int, std::pair<int, int>>> item_looks = {
      {0, {-25, 0}}, {1, {-29, -35}}, {3, {-31, -35}}, {5, {-33, -35}}, {7, {-23, -37}}, {8, {-24, -37}}};
  for (const auto& [st, look] : item_looks) {
    set_plank_state(state, p, st);
    EXPECT_EQ(GetTextSliceData(t)->col, look.first) << "state " << st;
    if (look.second) EXPECT_EQ(GetRectangleSliceData(rect)->bgcol, look.second) << "state " << st;
    else EXPECT_FALSE(rect->Visible) << "state " << st;
  }
}

TEST_F(PlankMenus, ArrowsFollowTheGeometry) {
  Slice* left = plank(0, 0);
  Slice* right = plank(30, 0);
  Slice* below = plank(4, 20);   // slightly to the side
  Slice* far = plank(52, 150);   // right of `right`, but too far down to count
  state.cur = left;
  EXPECT_EQ(keys({kRight}), -1);
  EXPECT_EQ(state.cur, right);
  state.cur = left;
  EXPECT_EQ(keys({kDown}), -1);
  EXPECT_EQ(state.cur, below);
  // Nothing to the right within reach: list order decides.
  state.cur = right;
  // `far` starts at x 52, past the right edge of `right` at 50, but lies 150 down, so it is passed
  // over. The next plank in list order is `below`, added third.
  EXPECT_EQ(keys({kRight}), -1);
  EXPECT_EQ(state.cur, below);
  // Right and left together move right.
  state.cur = left;
  keys({kRight, kLeft});
  EXPECT_EQ(state.cur, right);
  // No wrapping past the last plank.
  state.cur = far;
  // `far` was added last, so list order has no next plank to offer either.
  EXPECT_EQ(keys({kRight}), 0);
  EXPECT_EQ(state.cur, far);
  EXPECT_EQ(keys({kHome}), -1);
  EXPECT_EQ(state.cur, left);
  EXPECT_EQ(keys({kHome, kEnd}), -1);
  EXPECT_EQ(state.cur, far) << "End wins";
}

TEST_F(PlankMenus, PageDownWithoutScrollStaysAndEmptyMenusReport) {
  plank(0, 0);
  Slice* last = plank(0, 20);
  state.cur = last;
  keys({kPageDown});
  EXPECT_EQ(state.cur, last);
  DeleteSlice(&root);
  root = box(nullptr, 0, 0, 300, 200);
  // The old cursor pointed at a plank deleted along with the old root, so the whole state is
  // replaced before it is used again.
  state = PlankMenuState{};
  state.m = root;
  plank_menu_scroll_page(state, 1);
  EXPECT_TRUE(log.contains("PLANK_MENU_SCROLL_PAGE: No cursor, and can't find one"));
  EXPECT_EQ(plank_menu_end(state), 0);
  EXPECT_EQ(state.cur, nullptr);
}

TEST_F(PlankMenus, SelectByStringSearchesFromTheCursorAndWraps) {
  Slice* apple = plank(0, 0);
  text(apple, "Apple");
  Slice* pear = plank(0, 20);
  text(pear, "Pear");
  Slice* apricot = plank(0, 40);
  text(apricot, "Apricot");
  refresh();
  state.cur = pear;
  EXPECT_EQ(plank_select_by_string(state, "pear"), 0) << "already on a match";
  // Case is ignored, and the search goes on from Pear: Apricot comes before the wrap to Apple,
  // although both match.
  EXPECT_EQ(plank_select_by_string(state, "AP"), -1);
  EXPECT_EQ(state.cur, apricot);
  // From Apricot, the last plank, the search wraps round to the first.
  EXPECT_EQ(plank_select_by_string(state, "apple"), -1);
  EXPECT_EQ(state.cur, apple);
  EXPECT_EQ(plank_select_by_string(state, ""), 0);
}

TEST_F(PlankMenus, RestoreAfterARebuildFindsTheNearestPlank) {
  plank(0, 0);
  Slice* second = plank(0, 20);
  refresh();
  state.cur = second;
  save_picked_plank_point(state);
  // The saved point is the plank's centre: 0 + 20 / 2 = 10 and 20 + 10 / 2 = 25. A point outlives
  // the plank, which is deleted next.
  EXPECT_EQ(state.picked_x, 10);
  EXPECT_EQ(state.picked_y, 25);
  DeleteSlice(&second);
  // Its centre is (10, 35), 10 away from the saved point; the first plank's is (10, 5), 20 away.
  Slice* moved = plank(0, 30);
  refresh();
  restore_picked_plank(state);
  EXPECT_EQ(state.cur, moved);
  EXPECT_EQ(state.picked_saved, 0);
  // The first restore used up the saved point, so a second one clears the cursor instead of
  // keeping it.
  restore_picked_plank(state);
  EXPECT_EQ(state.cur, nullptr) << "nothing saved";
}

}  // namespace
