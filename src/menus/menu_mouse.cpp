// The mouse over lists: hover, clicks, the wheel and drag-scrolling.
#include <algorithm>
#include <cmath>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"
#include "core/needs_game.h"
#include "menus/menu_state.h"

// Turns the pointer's position into a row of a list and lets clicks, the wheel and drags move pt
// and top. The hover test comes first: it needs a current rect and spacing, and leaves first - 1
// in hover when no row is hit, a value the other steps read. Pointer positions are taken relative
// to view_origin, which MouseView objects set and restore, so nested views have to end in reverse
// order of creation.
int32_t engine_screen_count = 0;

namespace {
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kClickDrag = 9;   // a click may wander this far

// The innermost MouseView's origin on the screen.
XYPair view_origin;

bool mouse_setting_on() {
  return engine_screen_count > 0 || get_general_reld_bool("/mouse/mouse_menus");
}
}  // namespace

MouseView::MouseView(XYPair origin) : saved_(view_origin) { view_origin = origin; }
MouseView::~MouseView() { view_origin = saved_; }
XYPair MouseView::centred() { return compat_page_origin(); }

XYPair menu_mouse_pos() {
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return {};
  return {mouse->x - view_origin.x, mouse->y - view_origin.y};
}

bool mouse_menus_setting() { return get_general_reld_bool("/mouse/mouse_menus"); }

bool mouse_menus_on() {
  const MouseInfo* mouse = readmousestate();
  return mouse && mouse->active && mouse_setting_on();
}

int rect_row_at_point(const RectType& rect, XYPair point, int row_height) {
  if (row_height == 0) {
    debug("divide by 0: chunk_spacing=0");
    return -1;
  }
  if (!rect_contains_point(rect, point)) return -1;
  // The containment test above keeps the difference from going negative, where division would
  // round towards row 0. With rect.y 20 and rows of 10, a point at y 45 gives row 2.
  return (point.y - rect.y) / row_height;
}

bool find_menu_hover(MenuState& state) {
  // Cleared before the tests, so each early return leaves no stale row behind.
  state.hover = state.first - 1;
  if (!state.has_rect) return false;
  if (!readmousestate()) return false;
  const XYPair point = menu_mouse_pos();
  const int row = rect_row_at_point(state.rect, point, state.spacing);
  if (row < 0) return false;
  const int32_t i = row + state.top;
  // size is one less than the number of rows shown, so top + size is still a visible entry. With
  // top 5, row 2 of the window is entry 7.
  if (i < state.first || i > state.last || i > state.top + state.size) return false;
  if (state.hover_filter && !state.hover_filter(state, i, point)) return false;
  state.hover = i;
  return true;
}

bool update_menu_hover(MenuState& state) {
  if (mouse_menus_on()) return find_menu_hover(state);
  state.hover = state.first - 1;
  return false;
}

void menu_mouse_select(MenuState& state) {
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  const int buttons =
      state.select_by_mouse_release ? mouse->release : (mouse->buttons | mouse->release);
  const bool near = mouse->drag_dist <= kClickDrag;
  // The drag limit binds the left and right buttons, not the extra ones. hover is copied
  // unchecked, so call this only after find_menu_hover has returned true.
  if (((buttons & kLeft) && near) || ((buttons & kRight) && near) ||
      (buttons & state.extra_click_buttons))
    state.pt = state.hover;
}

void menu_wheel_scroll(MenuState& state) {
  const MouseInfo* mouse = readmousestate();
  if (!mouse || state.hover < state.first || (mouse->buttons & kRight)) return;
  if (mouse->wheel_delta == 0) return;
  // Integer division drops small turns: a delta of 120 moves four rows, 60 two and 20 none.
  state.top += (mouse->wheel_delta * 4) / 120;
  // The inner max keeps the upper bound from falling below first when the list is shorter than its
  // window, since clamp needs ordered bounds.
  state.top = std::clamp(state.top, state.first, std::max(state.last - state.size, state.first));
  state.pt = std::clamp(state.pt, state.top, state.top + state.size);
}

void handle_menu_mouse(MenuState& state) {
  if (mouse_menus_on()) {
    if (find_menu_hover(state)) menu_mouse_select(state);
  } else {
    state.hover = state.first - 1;
  }
  // Also called with mouse menus off, where the cleared hover makes it return at once.
  menu_wheel_scroll(state);
}

void menu_drag_scroll(MenuState& state, int buttons, int min_distance, double speed) {
  if (state.spacing == 0) return;
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return;
  if (!(mouse->dragging & buttons)) {
    state.drag_start_top = state.first - 1;
    return;
  }
  if (state.hover < state.first) return;
  if (state.drag_start_top < state.first) state.drag_start_top = state.top;
  if (mouse->drag_dist > min_distance) {
    // Counted from the top stored when the drag began, so ticks don't add up. At speed 1 and
    // spacing 10, dragging up 25 pixels gives 2 rows and down 5 gives -1, as floor rounds
    // downwards.
    const double rows = std::floor(speed * (mouse->clickstart_y - mouse->y) / state.spacing);
    state.top = state.drag_start_top + static_cast<int32_t>(rows);
    state.top =
        std::clamp(state.top, state.first, std::max(state.last - state.size, state.first));
    state.pt = std::clamp(state.pt, state.top, state.top + state.size);
  }
}

bool menu_click_on_cursor(MenuState& state) {
  if (!mouse_setting_on()) return false;
  const MouseInfo* mouse = readmousestate();
  if (!mouse) return false;
  const bool clicked = ((mouse->release & kLeft) && mouse->drag_dist <= kClickDrag) ||
                       (mouse->release & state.extra_click_buttons);
  if (!clicked) return false;
  show_overlay_message("", 0);
  // The test against first keeps a cursor and a hover that are both first - 1 from counting as a
  // hit.
  return state.pt >= state.first && state.hover == state.pt;
}

bool menu_text_row_hit(const BasicMenuItem& item, const MenuState& state, int index,
                       XYPair mouse) {
  Frame* page = vpage_frame(vpage);
  const int wide = page ? page->w : get_resolution().w;
  const XYPair size = textsize(item.text, wide, 0);
  // Only as wide as the caption, so the blank rest of the row doesn't count. The mouse argument
  // must use the same coordinates as state.rect.
  const RectType hit{state.rect.x, state.rect.y + (index - state.top) * state.spacing, size.w,
                     size.h};
  return rect_contains_point(hit, mouse);
}
