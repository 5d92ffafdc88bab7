// List cursors: wrapping and paging, rows that cannot be selected (headings),
// scrolling-only lists, the mouse wheel and clicks, select-by-typing on a
// clock the test sets, and the scrolling of long texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "menus/menu_state.h"
#include "menus/support_input.h"
#include "support/log_capture.h"

namespace {

// The tests build a MenuState, feed one tick of keys or mouse through the input support and check
// where the cursor (pt) and the first visible row (top) end up. The size field is one less than
// the number of visible rows, so the lowest scroll position is last - size. MenuMouse adds an
// active mouse and a drawn rectangle, and Typing adds a clock that moves only when told. Input,
// the screen count and the typing clock are globals, which the fixtures restore after each test.
constexpr int kUp = 72, kDown = 80, kPageUp = 73, kPageDown = 81, kHome = 71, kEnd = 79;

class MenuCursor : public ::testing::Test {
 protected:
  void SetUp() override { input_reset(); }
  void TearDown() override {
    input_reset();
    // A count above 0 switches mouse menus on, so it goes back to 0 for the tests that use only
    // keys.
    engine_screen_count = 0;
  }
  // Leaves top at its default, so a test that needs the cursor in view sets top itself or calls
  // correct_menu_state.
  static MenuState list(int last, int size, int pt = 0) {
    MenuState s;
    s.last = last;
    s.size = size;
    s.pt = pt;
    return s;
  }
};

TEST_F(MenuCursor, PlainKeysWrapAndPageKeysStop) {
  struct Case { int last, size, pt, key, want_pt, want_top; };
  // With last 9 and size 4 five rows show, so the lowest top is 9 - 4 = 5. Page Down from 8 would
  // reach 12 and stops at 9, while a plain Down from 9 wraps to 0.
  const Case cases[] = {
      {9, 4, 0, kUp, 9, 5},          // up from first wraps to last
      {9, 4, 9, kDown, 0, 0},        // down from last wraps to first
      {9, 4, 8, kPageDown, 9, 5},    // page down near the end stops at last
      {9, 4, 1, kPageUp, 0, 0},
      {9, 4, 5, kHome, 0, 0},
      {9, 4, 2, kEnd, 9, 5},
      {0, 4, 0, kDown, 0, 0},        // one row: nothing moves
  };
  for (const Case& c : cases) {
    MenuState s = list(c.last, c.size, c.pt);
    // Brings the starting row into view first; a list starting at row 9 would otherwise begin with
    // the cursor off the window.
    correct_menu_state(s);
    input_tick({c.key});
    handle_menu_cursor(s);
    EXPECT_EQ(s.pt, c.want_pt) << "key " << c.key << " from " << c.pt;
    EXPECT_EQ(s.top, c.want_top) << "key " << c.key << " from " << c.pt;
  }
}

TEST_F(MenuCursor, ResultSaysWhetherAnythingMoved) {
  MenuState s = list(5, 3, 2);
  input_tick({});
  EXPECT_FALSE(handle_menu_cursor(s));
  input_tick({kDown});
  EXPECT_TRUE(handle_menu_cursor(s));
  EXPECT_EQ(s.pt, 3);
}

TEST_F(MenuCursor, LooseIntegerForm) {
  int32_t pt = 0, top = 0;
  input_tick({kUp});
  EXPECT_TRUE(handle_menu_cursor(pt, top, 0, 9, 3));
  EXPECT_EQ(pt, 9);
  // Last 9 with size 3 gives 9 - 3 = 6 as the top that shows the final row.
  EXPECT_EQ(top, 6);
}

// Rows 0, 1 and 10 are headings; 2..9 can be chosen.
std::vector<int32_t> headings() {
  // A nonzero flag means the row can be chosen.
  std::vector<int32_t> f(11, 1);
  f[0] = f[1] = f[10] = 0;
  return f;
}

TEST_F(MenuCursor, HeadingsAreSkippedAndShown) {
  const auto flags = headings();
  {  // Home lands on row 2 and shows the two headings above it.
    // Home aims at row 0, a heading, and moves forward to the first choice, row 2. The top goes to
    // 0, not 2, or the headings could not be seen again.
    MenuState s = list(10, 4, 5);
    s.top = 3;
    input_tick({kHome});
    handle_menu_cursor(s, flags);
    EXPECT_EQ(s.pt, 2);
    EXPECT_EQ(s.top, 0);
  }
  {  // Up from row 2 wraps past the headings to row 9.
    // Up passes rows 1 and 0, wraps to 10, which is a heading as well, and stops at 9.
    MenuState s = list(10, 4, 2);
    input_tick({kUp});
    handle_menu_cursor(s, flags);
    EXPECT_EQ(s.pt, 9);
  }
  {  // Down from 8 to 9 brings the trailing heading into view.
    // Rows 5 to 9 are visible, so row 9 needs no scrolling for itself; top moves to 6 only to show
    // heading 10.
    MenuState s = list(10, 4, 8);
    s.top = 5;
    input_tick({kDown});
    handle_menu_cursor(s, flags);
    EXPECT_EQ(s.pt, 9);
    EXPECT_EQ(s.top, 6);
  }
  {  // End lands on the last choice.
    MenuState s = list(10, 4, 3);
    input_tick({kEnd});
    handle_menu_cursor(s, flags);
    EXPECT_EQ(s.pt, 9);
  }
  {  // Page Up onto the heading at first moves forward to a choice.
    // Page Up moves by size: 4 - 4 = 0 is a heading, so the search turns forward and ends on row 2
    // instead of wrapping to the end.
    MenuState s = list(10, 4, 4);
    s.top = 2;
    input_tick({kPageUp});
    handle_menu_cursor(s, flags);
    EXPECT_EQ(s.pt, 2);
    EXPECT_EQ(s.top, 0);
  }
}

TEST_F(MenuCursor, NothingSelectableScrollsTheView) {
  const std::vector<int32_t> none(10, 0);
  MenuState s = list(9, 3, 4);
  input_tick({kDown});
  EXPECT_TRUE(handle_menu_cursor(s, none));
  // With no row to choose, pt becomes -1 and the key moves top by one instead.
  EXPECT_EQ(s.pt, -1);
  EXPECT_EQ(s.top, 1);
  // A one-row list still wraps its top within the single value.
  MenuState one = list(0, 3);
  input_tick({kDown});
  // The result is false because top has the same value before and after the wrap.
  EXPECT_FALSE(handle_menu_scroll(one));
  EXPECT_EQ(one.top, 0);
}

TEST_F(MenuCursor, ItemVectorFormsSkipUnselectableItems) {
  std::vector<BasicMenuItem> items(4);
  items[1].unselectable = -1;
  MenuState s = list(3, 5, 0);
  input_tick({kDown});
  handle_menu_cursor(s, items);
  EXPECT_EQ(s.pt, 2);
  std::vector<BasicMenuItem> empty;
  // An empty list has last -1. The stale cursor 3 is set to -1, yet the result is false, as no key
  // moved it.
  MenuState e = list(-1, 5, 3);
  EXPECT_FALSE(handle_menu_cursor(e, empty));
  EXPECT_EQ(e.pt, -1);
}

TEST_F(MenuCursor, AutosizeWithoutSpacingIsReportedAndKeepsSize) {
  MenuState s = list(9, 4);
  // Autosize works out the rows from the rectangle and the row spacing. With spacing unset there
  // is nothing to divide by, so the old size stays.
  s.autosize = -1;
  s.has_rect = -1;
  LogCapture log;
  input_tick({});
  handle_menu_cursor(s);
  EXPECT_EQ(s.size, 4);
  EXPECT_TRUE(log.contains("calc_menustate_size: .spacing didn't get set"));
}

class MenuMouse : public MenuCursor {
 protected:
  void SetUp() override {
    MenuCursor::SetUp();
    engine_screen_count = 1;
    test_mouse().active = -1;
  }
  // 30 rows, 10 visible, drawn at (10, 20) with 10-pixel rows.
  static MenuState drawn() {
    MenuState s = list(29, 9, 5);
    s.top = 5;
    s.has_rect = -1;
    s.rect = RectType{10, 20, 100, 100};
    s.spacing = 10;
    return s;
  }
};

TEST_F(MenuMouse, WheelScrollsFourRowsPerNotch) {
  struct Case { int wheel, buttons, want_top; };
  // A notch is 120, so 120 moves top from 5 to 9 and 60 moves it to 7. In the last case a button
  // is down and the wheel is ignored.
  const Case cases[] = {{120, 0, 9}, {-120, 0, 1}, {60, 0, 7}, {120, 2, 5}};
  for (const Case& c : cases) {
    MenuState s = drawn();
    input_tick({});
    test_mouse().x = 50;
    test_mouse().y = 45;
    test_mouse().wheel_delta = c.wheel;
    test_mouse().buttons = c.buttons;
    handle_menu_cursor(s);
    EXPECT_EQ(s.top, c.want_top) << "wheel " << c.wheel << " buttons " << c.buttons;
  }
}

TEST_F(MenuMouse, ClickSelectsOnlyAfterAShortDrag) {
  // 9 is the longest drag that still counts as a click. At 10 the row is still hovered, but the
  // cursor stays on 5.
  for (int drag : {9, 10}) {
    MenuState s = drawn();
    input_tick({});
    test_mouse().x = 50;
    // (45 - 20) / 10 is row 2 of the window, and with top 5 that is item 7.
    test_mouse().y = 45;   // row 2 of the window: item 7
    test_mouse().release = 1;
    test_mouse().drag_dist = drag;
    handle_menu_cursor(s);
    EXPECT_EQ(s.hover, 7);
    EXPECT_EQ(s.pt, drag <= 9 ? 7 : 5) << "drag " << drag;
  }
}

TEST_F(MenuMouse, NoHoverOutsideTheRowsOrWhenMouseMenusAreOff) {
  MenuState s = drawn();
  test_mouse().x = 5;
  test_mouse().y = 45;
  EXPECT_FALSE(update_menu_hover(s));
  EXPECT_EQ(s.hover, -1);
  engine_screen_count = 0;
  // Moves the pointer back over the rows, so only the screen count of 0 can prevent the hover.
  test_mouse().x = 50;
  EXPECT_FALSE(update_menu_hover(s));
}

TEST_F(MenuMouse, RowAtPointGuardsAZeroPitch) {
  LogCapture log;
  EXPECT_EQ(rect_row_at_point(RectType{0, 0, 10, 10}, XYPair{1, 1}, 0), -1);
  EXPECT_TRUE(log.contains("divide by 0: chunk_spacing=0"));
  EXPECT_EQ(rect_row_at_point(RectType{0, 0, 10, 40}, XYPair{1, 25}, 10), 2);
  // The right edge is exclusive: a rectangle 10 wide from x 0 covers 0 to 9.
  EXPECT_EQ(rect_row_at_point(RectType{0, 0, 10, 40}, XYPair{10, 25}, 10), -1);
}

double fake_seconds = 0;
double fake_clock() { return fake_seconds; }

class Typing : public MenuCursor {
 protected:
  void SetUp() override {
    MenuCursor::SetUp();
    // Only the pointer is replaced; saved_clock took the real one when the fixture was
    // constructed, before SetUp ran.
    typing_clock = fake_clock;
    fake_seconds = 100;
    // The order matters, because the tests check indexes: the words starting with "b" are 1, 2, 4
    // and 6.
    for (const char* t : {"Apple", "Big bird", "Bob", "Cherry", "Bee", "Mabel", "Boat"}) {
      BasicMenuItem item;
      item.text = t;
      items.push_back(item);
    }
    // Size 10 exceeds the seven items, so scrolling plays no part in these tests.
    state = list(static_cast<int>(items.size()) - 1, 10);
  }
  void TearDown() override {
    typing_clock = saved_clock;
    MenuCursor::TearDown();
  }
  // The second argument is the pause in seconds since the previous key. The items are searched
  // only when select_by_typing reports a query to look for.
  void type(const std::string& text, double later) {
    fake_seconds += later;
    input_tick({}, text);
    if (select_by_typing(typing, false)) select_by_typing_in_items(items, typing, state);
  }
  std::vector<BasicMenuItem> items;
  MenuState state;
  TypingSelectState typing;
  double (*saved_clock)() = typing_clock;
};

TEST_F(Typing, OneLetterRepeatedStepsThroughMatches) {
  type("b", 0.1);
  EXPECT_EQ(state.pt, 1);
  // The same letter again steps to the next match and does not search for "bb", which no item has.
  type("b", 0.5);
  EXPECT_EQ(state.pt, 2);
  type("b", 0.5);
  EXPECT_EQ(state.pt, 4);
  EXPECT_EQ(typing.found_index, 4);
}

TEST_F(Typing, TwoLettersMatchAWordStartFromTheCursor) {
  state.pt = 3;
  type("b", 0.1);
  EXPECT_EQ(state.pt, 4);   // "Bee"
  type("o", 0.2);
  // The search goes on from the cursor at 4, so "Bob" at index 2, which also starts with "bo", is
  // not reached first.
  EXPECT_EQ(state.pt, 6);   // "Boat"; "Mabel" has no word starting "bo"
}

TEST_F(Typing, APauseStartsANewQueryAndDigitsAreLeftToTheCaller) {
  type("b", 0.1);
  type("i", 0.2);
  // "bi" still fits "Big bird", so the cursor stays: a growing query tests the current row before
  // moving on.
  EXPECT_EQ(state.pt, 1);
  // A pause of 0.8 seconds drops "bi"; without that the query would be "bic" and match nothing.
  type("c", 0.8);
  EXPECT_EQ(typing.query, "c");
  EXPECT_EQ(state.pt, 3);
  type("5", 0.1);
  EXPECT_EQ(typing.query, "c");
  EXPECT_EQ(state.pt, 3);
}

TEST_F(MenuCursor, ScrollKeysOfLongTexts) {
  struct Case { int start, key, step, want; bool moved; };
  // A page of 10 moves the position by 9, from 10 to 1 or from 0 to 9, which keeps one line in
  // view. End gives 100 - 10 + 1 = 91.
  const Case cases[] = {
      {10, kPageUp, 1, 1, true},     // 1 - page (10)
      {0, kPageDown, 1, 9, true},
      {50, kHome, 1, 0, true},
      {0, kEnd, 1, 91, true},        // total 100, page 10: the last screenful
      {0, kEnd, 0, 91, true},        // a step of 0 counts as 1
      {0, kEnd, -3, 91, true},
      {5, 0, 1, 5, false},
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    // The empty tick clears the previous case's key before this one is held down. Key 0 stands for
    // no key at all.
    if (c.key) input_tick({}), input_hold({c.key});
    else input_tick({});
    EXPECT_EQ(handle_scroll_keys(pos, 1, 100, 10, c.step), c.moved);
    EXPECT_EQ(pos, c.want) << "key " << c.key << " step " << c.step;
  }
}

}  // namespace
