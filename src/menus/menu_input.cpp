// The per-tick input of the top open menu: closing it, moving its cursor,
// the level settings and activating the selected item.
#include <algorithm>

#include "backends/audio.h"
#include "backends/keyqueries.h"
#include "backends/sfx.h"
#include "menus/display_settings.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "menus/menu_activate.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "storage/settings.h"

namespace {
// Handles one tick of input for the menu on top of the stack, using menus[topmenu] and its cursor
// in mstates[topmenu]. top_menu_keys tries closing first and stops there if it happens, since its
// reference to the menu must not be used after removal. Otherwise it moves the cursor, applies
// left and right to a level setting, and then activates the selected item by key or by click.
constexpr int kLeftKey = -4;
constexpr int kRightKey = -5;

// Stops the sound first, so a held key restarts it rather than layering it.
void restart_sound(int32_t word) {
  if (word == 0) return;
  stopsfx(word - 1);
  play_sfx_by_id(word - 1, 0, 1.0f);
}

void close_top_menu() {
  setkeys();
  // Read before remove_menu, because the definition belongs to the menu being removed. It holds
  // record + 1, so 3 opens record 2 and 0 opens nothing.
  const int32_t cancel_menu = menus[topmenu]->cancel_menu;
  remove_menu(topmenu, true);
  restart_sound(gen[174]);
  if (cancel_menu >= 1) add_open_menu(cancel_menu - 1, false);
}

// Left is applied before right, each with its own limit. Holding both normally cancels out, but at
// volume 0 the left step is lost and the level rises by one step.
bool adjust_settings(const MenuDefItem& item) {
  if (item.type != 1) return false;
  const bool left = keyval(kLeftKey) > 1, right = keyval(kRightKey) > 1;
  if (!left && !right) return false;
  switch (item.subtype) {
    case 11:
    case 18: {
      double v = get_music_volume();
      if (left) v = std::max(0.0, v - volume_step);
      if (right) v = std::min(1.0, v + volume_step);
      set_music_volume(static_cast<float>(v));
      return true;
    }
    case 19: {
      double v = get_global_sfx_volume();
      if (left) v = std::max(0.0, v - volume_step);
      if (right) v = std::min(1.0, v + volume_step);
      set_global_sfx_volume(static_cast<float>(v));
      return true;
    }
    case 14: {
      int margin = get_safe_zone_margin();
      if (left) margin = std::max(0, margin - 1);
      if (right) margin = std::min(10, margin + 1);
      set_safe_zone_margin(margin);
      WRITE_GAME_CONFIG("game.gfx.margin", margin);
      return true;
    }
    default: return false;
  }
}
}  // namespace

void top_menu_keys() {
  if (topmenu < 0 || free_camera_mode) return;
  MenuDef& menu = *menus[topmenu];
  if (menu.no_controls) return;
  if (!menu.no_close) {
    const bool mouse = mouse_menus_on();
    if (game_menu_key() ||
        (mouse && (menudef_click_outside(menu) || menudef_right_click_outside(menu)))) {
      close_top_menu();
      return;
    }
  }
  MenuState& state = mstates[topmenu];
  // A menu without rows can still be closed by the code above, but has no cursor to move.
  if (state.last == -1) return;
  if (handle_menu_cursor(state, menu)) restart_sound(gen[175]);
  if (mouse_menus_on()) menu_drag_scroll(state, 1, 10, 1.0);
  // Guards the lookup below: the cursor may be -1 when nothing is selectable, or lie past the end
  // of the item array.
  if (state.pt < state.first || state.pt > state.last ||
      state.pt >= static_cast<int32_t>(menu.items.size()))
    return;
  MenuDefItem* item = menu.items[state.pt];
  if (item->disabled) return;
  adjust_settings(*item);
  if (game_use_key()) {
    activate_menu_item(*item, topmenu);
    return;
  }
  const MouseInfo* mouse = readmousestate();
  // A click older than the number of times this menu was drawn is ignored, so the click that
  // opened a menu does not also pick an item in it.
  if (menu_click_on_cursor(state) && mouse && mouse->left_click_age <= menu.draw_count)
    activate_menu_item(*item, topmenu);
}
