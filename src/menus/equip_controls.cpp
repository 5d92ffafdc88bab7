// The equip screen's controls: keys and the mouse in the slot list (mode 0)
// and in the item list of one slot (mode 1).
#include <algorithm>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/caterpillar.h"
#include "game/game_state.h"
#include "menus/equip_screen.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"

namespace {

constexpr int kLeft = 1, kRight = 2;
constexpr RectType kHeroName{14, 10, 140, 16};
constexpr RectType kSlotBox{196, 36, 80, 78};
constexpr RectType kItemBox{188, 13, 96, 152};

// Row 6, the last, starts at y 45 + 54 = 99 and so still lies inside kSlotBox, which ends at 114.
// The numbers must match the rectangles draw_equip paints in mode 0.
RectType slot_row(int row) { return RectType{204, 45 + 9 * row, 64, 9}; }

// The refresh is needed because captions and candidates belong to one hero. The slot cursor stays
// put, so the description is read again for the same slot of the new hero.
void switch_hero(EquipScreenState& state, int step) {
  state.hero = loop_active_party_slot(state.hero, step);
  equip_screen_refresh(state);
  menu_sound(gen[175]);
  state.description = equip_slot_description(state);
}

void back_to_slots(EquipScreenState& state) {
  state.mode = 0;
  menu_sound(gen[174]);
  state.description = equip_slot_description(state);
}

}  // namespace

void equip_slot_list_controls(EquipScreenState& state) {
  if (game_cancel_key()) {
    state.quit = -1;
    return;
  }
  if (state.allow_switch && (keyval(-4) > 1 || keyval(-5) > 1)) switch_hero(state, keyval(-5) > 1 ? 1 : -1);
  // All seven rows fit on screen, so the scroll position is a throwaway that restarts at 0 on
  // every tick.
  int32_t top = 0;
  usekey_cursor_sound(-2, -3);
  if (handle_menu_cursor(state.slot_cursor, top, 0, 6, 6, -2, -3))
    state.description = equip_slot_description(state);
  bool use = game_use_key();
  if (mouse_menus_on()) {
    const MouseInfo& mouse = *readmousestate();
    const XYPair at = menu_mouse_pos();
    // Taken after the key handling, so the sound and new description further down answer mouse
    // moves only.
    const int before = state.slot_cursor;
    int row = -1;
    if (rect_contains_point(kSlotBox, at))
      for (int r = 0; r < 7; ++r)
        if (rect_contains_point(slot_row(r), at)) row = r;
    const bool click = mouse.drag_dist <= 9;
    if (mouse.release & kLeft) {
      if (state.allow_switch && rect_contains_point(kHeroName, at)) {
        switch_hero(state, 1);
      } else if (rect_contains_point(kSlotBox, at)) {
        if (row >= 0) {
          // The first click on a row selects it and a second one uses it. Row 6 leaves the screen,
          // so it acts on the first click.
          if (row == state.slot_cursor || row == 6) use = true;
          state.slot_cursor = row;
        }
      } else {
        state.quit = -1;
      }
    } else if ((mouse.release & kRight) && click) {
      if (row < 0) state.quit = -1;
      else state.slot_cursor = row;
    }
    if (state.slot_cursor != before) {
      menu_sound(gen[175]);
      state.description = equip_slot_description(state);
    }
    // A use key pressed on the tick that closes the screen is dropped here.
    if (state.quit) return;
  }
  if (use) equip_use_slot_row(state);
}

void equip_item_list_controls(EquipScreenState& state) {
  if (game_cancel_key()) {
    back_to_slots(state);
    return;
  }
  MenuState& list = state.item_list;
  // Covers keys and mouse together, while mouse_before below covers the mouse alone: key moves
  // have had their sound from usekey_cursor_sound, but both kinds need a new stat preview.
  const int before = list.pt;
  usekey_cursor_sound(-2, -3);
  handle_menu_cursor(list, -2, -3);
  bool use = game_use_key();
  if (mouse_menus_on()) {
    const MouseInfo& mouse = *readmousestate();
    const XYPair at = menu_mouse_pos();
    const bool click = mouse.drag_dist < 10;
    int row = -1;
    // The loop stops at the last visible or last existing row, whichever comes first. With top 3,
    // a pointer at y 37 falls in the band 35 to 43 and gives row 5.
    if (rect_contains_point(kItemBox, at))
      for (int r = list.top; r <= std::min(list.top + list.size, list.last); ++r)
        if (rect_contains_point(RectType{192, 19 + 8 * (r - list.top), 88, 8}, at)) row = r;
    const int mouse_before = list.pt;
    if ((mouse.release & kLeft) && click) {
      if (!rect_contains_point(kItemBox, at)) {
        back_to_slots(state);
        return;
      }
      if (row >= 0) {
        if (row == list.pt) use = true;
        else list.pt = row;
      }
    } else if ((mouse.release & kRight) && click) {
      if (row < 0) {
        back_to_slots(state);
        return;
      }
      list.pt = row;
    }
    // With the pointer on no row, hover becomes first - 1, a row that does not exist. The spacing
    // of 8 is the row height draw_equip uses.
    list.hover = row >= 0 ? row : list.first - 1;
    list.spacing = 8;
    menu_wheel_scroll(list);
    menu_drag_scroll(list, kLeft, 10, 1.0);
    if (list.pt != mouse_before) menu_sound(gen[175]);
  }
  // Totals and deltas are not worked out while drawing, so a cursor move without this step would
  // leave the previous item's numbers on screen.
  if (list.pt != before) {
    equip_stat_preview(state);
    state.description = equip_row_description(state);
  }
  if (use) equip_use_item_row(state);
}
