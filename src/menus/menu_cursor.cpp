// Keyboard handling of list cursors and the invariants of MenuState.
#include <algorithm>
#include <vector>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/xypair.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/menu_state.h"
#include "menus/value_editors.h"

namespace {

// Moves list cursors by keyboard and mouse and keeps the cursor and scroll position of a MenuState
// within its rows. The cursor handlers autosize the state if asked, move pt, let
// correct_menu_state repair pt and top, and only then apply the mouse, which depends on the final
// scroll position. Versions taking items reduce them to one selectable flag per row; if no row can
// be chosen, the keys scroll the list instead. Callers learn whether pt or top changed.
constexpr int kHome = 71;
constexpr int kPageUp = 73;
constexpr int kEnd = 79;
constexpr int kPageDown = 81;

// A key counts only when keyval is above 1; a value of 1 moves nothing.
bool fires(int code) { return keyval(code) > 1; }

int32_t draw_page_height() {
  Frame* page = vpage_frame(vpage);
  return page ? page->h : get_resolution().h;
}

void autosize_step(MenuState& state) {
  // Zero spacing would divide by zero below, so size is left as it was.
  if (state.spacing == 0) {
    if (state.has_rect == -1)
      debug_at_level(errBug, "calc_menustate_size: .spacing didn't get set");
    return;
  }
  if (state.autosize_ignore_pixels == 0 && state.autosize_ignore_lines == 0)
    state.autosize_ignore_pixels = 6;
  // The final - 1 is there because size is one less than the rows shown: a 200 pixel page with
  // spacing 10 and 6 pixels ignored gives 194 / 10 = 19 rows, so size 18. Ignored lines count at
  // least 10 pixels each, even with tighter rows.
  state.size = (draw_page_height() - std::max(state.spacing, 10) * state.autosize_ignore_lines -
                state.autosize_ignore_pixels) / state.spacing - 1;
}

// The smallest scroll that shows row.
void scroll_to_show(MenuState& state, int32_t row) {
  // With size 9 and top 0, row 12 moves top to 3, so rows 3 to 12 show.
  if (row < state.top) state.top = row;
  else state.top = std::max(state.top, row - state.size);
}

// A change of scroll alone also counts as movement and resets the typing.
bool finish(MenuState& state, int32_t old_pt, int32_t old_top) {
  if (state.pt != old_pt || state.top != old_top) {
    reset_value_editor_typing();
    return true;
  }
  return false;
}

}  // namespace

void menustate_autosize(MenuState& state) { autosize_step(state); }

// An empty list puts the cursor on first - 1, which is no row. Otherwise pt is clamped first, and
// top then follows it: with rows 0 to 20, size 9, top 15 and pt 3, top is limited to 11 and then
// drops to 3.
void correct_menu_state(MenuState& state) {
  const bool empty = state.last < state.first;
  if (empty) state.pt = state.first - 1;
  else state.pt = std::clamp(state.pt, state.first, state.last);
  // first is applied last, so a list shorter than a page stays at its first row even though last -
  // size lies before it.
  const int32_t t = std::max(state.first, std::min(state.top, state.last - state.size));
  if (!empty) state.top = state.pt < t ? state.pt : std::max(t, state.pt - state.size);
  else state.top = t;
  update_menu_hover(state);
}

bool handle_menu_cursor(MenuState& state, int prevkey, int nextkey) {
  if (state.autosize) autosize_step(state);
  const int32_t old_pt = state.pt, old_top = state.top;
  if (state.first < state.last) {
    if (fires(prevkey)) state.pt = wrap_step_in_range(state.pt, state.first, state.last, -1);
    if (fires(nextkey)) state.pt = wrap_step_in_range(state.pt, state.first, state.last, 1);
    // Paging may overshoot the list; correct_menu_state brings it back, so from row 18 of 0 to 20
    // with size 9, Page Down reaches 27 and ends on 20.
    if (fires(kPageUp)) state.pt -= state.size;
    if (fires(kPageDown)) state.pt += state.size;
    if (fires(kHome)) state.pt = state.first;
    if (fires(kEnd)) state.pt = state.last;
  }
  correct_menu_state(state);
  handle_menu_mouse(state);
  return finish(state, old_pt, old_top);
}

bool handle_menu_cursor(MenuState& state, const std::vector<int32_t>& selectable, int prevkey,
                        int nextkey) {
  if (state.last < state.first) {
    correct_menu_state(state);
    return false;
  }
  if (state.autosize) autosize_step(state);
  // selectable is indexed from first, and rows beyond its end count as unselectable.
  auto ok = [&](int32_t row) {
    const int64_t i = int64_t{row} - state.first;
    return i >= 0 && i < static_cast<int64_t>(selectable.size()) && selectable[i] != 0;
  };
  bool any = false;
  for (int32_t i = state.first; i <= state.last && !any; ++i) any = ok(i);
  if (!any) {
    state.pt = state.first - 1;
    return handle_menu_scroll(state, prevkey, nextkey);
  }

  const int32_t old_pt = state.pt, old_top = state.top;
  int dir = fires(nextkey) ? 1 : fires(prevkey) ? -1 : 0;
  int look = 0;
  if (fires(kPageUp)) {
    // Goes on upward from the page step to the next selectable row. If there is none up to the
    // first row, dir turns the search downward: with choices 2, 5 and 9, size 4 and the cursor on
    // 5, it tries 1 and 0, then lands on 2.
    state.pt = std::max(state.pt - state.size, state.first);
    while (state.pt > state.first && !ok(state.pt)) --state.pt;
    look = -1;
    if (!ok(state.pt)) dir = 1;
  }
  if (fires(kPageDown)) {
    state.pt = std::min(state.pt + state.size, state.last);
    while (state.pt < state.last && !ok(state.pt)) ++state.pt;
    look = 1;
    if (!ok(state.pt)) dir = -1;
  }
  bool jumped = false;
  // Home starts past the end and walks forward, End before the start and
  // walks back, so both land on the outermost selectable row.
  if (fires(kHome)) { state.pt = state.last; dir = 1; jumped = true; }
  if (fires(kEnd)) { state.pt = state.first; dir = -1; jumped = true; }
  if (jumped || dir != 0) {
    if (dir == 0) dir = 1;
    // pt may start outside the list (after the list shrank): the clamp of
    // the first wrap brings it in; the selectable row exists (checked above).
    do {
      // Scrolling before each step brings the skipped rows, such as headings, into view as the
      // cursor passes them.
      scroll_to_show(state, state.pt);
      state.pt = wrap_step_in_range(state.pt, state.first, state.last, dir);
    } while (!ok(state.pt));
    look = dir;
  }
  if (look != 0) {
    // From the row after the cursor: what lies between it and the next
    // choice (or the end) comes into view.
    int32_t k = state.pt + look;
    while (k >= state.first && k <= state.last && !ok(k)) k += look;
    // The search may run one row past the list. With the last choice on 8 of rows 0 to 10, k
    // reaches 11 and is set to 10, so rows 9 and 10 show too.
    if (k > state.last) k = state.last;
    if (k < state.first) k = state.first;
    scroll_to_show(state, k);
  }
  // If the run of unselectable rows is longer than a page, this scrolls back until the cursor is
  // visible again.
  correct_menu_state(state);

  if (mouse_menus_on()) {
    if (find_menu_hover(state) && ok(state.hover)) menu_mouse_select(state);
  } else {
    // No row has this number, so a stale hover is not tinted when mouse control is off.
    state.hover = state.first - 1;
  }
  menu_wheel_scroll(state);
  return finish(state, old_pt, old_top);
}

namespace {
template <typename Item>
bool cursor_over_items(MenuState& state, const std::vector<Item>& items, int prevkey,
                       int nextkey) {
  if (items.empty() || state.last < state.first) {
    correct_menu_state(state);
    return false;
  }
  // Items are looked up by row number, but flags start at first: with first 1, flags[0] describes
  // items[1].
  std::vector<int32_t> flags;
  for (int32_t i = state.first; i <= state.last; ++i)
    flags.push_back(i >= 0 && i < static_cast<int32_t>(items.size()) && !items[i].unselectable);
  return handle_menu_cursor(state, flags, prevkey, nextkey);
}
}  // namespace

bool handle_menu_cursor(MenuState& state, const std::vector<BasicMenuItem>& items, int prevkey,
                        int nextkey) {
  return cursor_over_items(state, items, prevkey, nextkey);
}
bool handle_menu_cursor(MenuState& state, const std::vector<SimpleMenuItem>& items, int prevkey,
                        int nextkey) {
  return cursor_over_items(state, items, prevkey, nextkey);
}

// Works on a temporary state, from which only pt and top are copied back; hover and the rest are
// lost.
bool handle_menu_cursor(int32_t& pt, int32_t& top, int32_t first, int32_t last, int32_t size,
                        int prevkey, int nextkey) {
  MenuState state;
  state.pt = pt;
  state.top = top;
  state.first = first;
  state.last = last;
  state.size = size;
  const bool moved = handle_menu_cursor(state, prevkey, nextkey);
  pt = state.pt;
  top = state.top;
  return moved;
}

bool handle_menu_scroll(MenuState& state, int prevkey, int nextkey) {
  if (state.autosize) autosize_step(state);
  const int32_t old_top = state.top;
  // The largest useful top: 11 for rows 0 to 20 with size 9. For a list that fits on one page it
  // equals first, so the keys cannot scroll it. pt is left alone throughout.
  const int32_t m = std::max(state.last - state.size, state.first);
  if (fires(prevkey)) state.top = wrap_step_in_range(state.top, state.first, m, -1);
  if (fires(nextkey)) state.top = wrap_step_in_range(state.top, state.first, m, 1);
  if (fires(kPageUp)) state.top = std::max(state.top - state.size, state.first);
  if (fires(kPageDown)) state.top = std::min(state.top + state.size, m);
  if (fires(kHome)) state.top = state.first;
  if (fires(kEnd)) state.top = m;
  update_menu_hover(state);
  menu_wheel_scroll(state);
  return state.top != old_top;
}
