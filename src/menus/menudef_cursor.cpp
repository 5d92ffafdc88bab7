// The cursor handling of game-defined menus: keys over a MenuDef's items,
// its visible window and clicks outside its box.
#include <algorithm>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "menus/menu_def.h"
#include "menus/menu_state.h"

namespace {
// Fits a MenuDef to the general list code: its items become a table of selectable rows for another
// handle_menu_cursor overload, and its layout becomes a spacing and a window size. The size is
// capped by state.last, so last must be set first. Clicks outside count on release and are tested
// against menu.rect, which must be in the coordinates of menu_mouse_pos.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kClickDrag = 10;   // a drag under this many pixels is a click

bool mouse_setting_on() {
  return engine_screen_count > 0 || get_general_reld_bool("/mouse/mouse_menus");
}

bool released_outside(const MenuDef& menu, int button) {
  if (!mouse_setting_on()) return false;
  const MouseInfo* mouse = readmousestate();
  if (!mouse || !(mouse->release & button) || mouse->drag_dist >= kClickDrag) return false;
  return !rect_contains_point(menu.rect, menu_mouse_pos());
}
}  // namespace

bool handle_menu_cursor(MenuState& state, MenuDef& menu, int prevkey, int nextkey) {
  if (state.last < state.first || menu.items.empty()) {
    correct_menu_state(state);
    return false;
  }
  // state.last may exceed the item array, so the smaller bound keeps the indexing below in range.
  const int32_t last = std::min<int32_t>(state.last, static_cast<int32_t>(menu.items.size()) - 1);
  std::vector<int32_t> selectable(static_cast<size_t>(std::max(last + 1, 0)), 0);
  for (int32_t i = 0; i <= last; ++i) selectable[i] = menu.items[i]->unselectable ? 0 : -1;
  return handle_menu_cursor(state, selectable, prevkey, nextkey);
}

void menustate_size_for_menudef(MenuState& state, const MenuDef& menu, int page) {
  state.spacing = menu.item_spacing + 10;
  int32_t rows = menu.max_rows;
  if (rows < 1) {
    Frame* frame = vpage_frame(page < 0 ? vpage : page);
    const int32_t h = frame ? frame->h : get_resolution().h;
    int32_t room = h;
    if (!menu.keep_on_screen) {
      int32_t p = menu.align_vert == 1 ? h / 2 : menu.align_vert == 2 ? h : 0;
      p += menu.offset.y;
      // p is the line the menu is anchored to. With h 200 and p 50, the room is 150 below it, 100
      // when centred on it (twice the shorter side) and 50 above it.
      switch (menu.anchor_vert) {
        case 0: room = h - p; break;
        case 1: room = 2 * std::min(p, h - p); break;
        case 2: room = p; break;
        default: room = 0;
      }
    }
    // One item_spacing is added because the last row needs no gap after it. With room 200 and no
    // spacing or border, (200 - 16) / 10 gives 18 rows.
    rows = state.spacing != 0
               ? (menu.item_spacing + room - (2 * menu.border + 16)) / state.spacing
               : 1;
    rows = std::max(rows, 1);
  }
  // 18 rows with last 4 give size 4; an empty menu with last -1 gives size -1.
  state.size = std::min(rows - 1, state.last);
}

bool menudef_click_outside(const MenuDef& menu) {
  const MouseInfo* mouse = readmousestate();
  // Ignores a press older than the menu's draws, so the click that opened a menu doesn't also
  // count as one outside it: age 5 with draw_count 2 is rejected.
  if (!mouse || mouse->left_click_age > menu.draw_count) return false;
  return released_outside(menu, kLeft);
}

bool menudef_right_click_outside(const MenuDef& menu) { return released_outside(menu, kRight); }
