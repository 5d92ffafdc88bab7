/*
 * Shows a table of settings as a menu and changes them through the general reload node at each
 * path. One table supplies the captions, the node paths and the codes that tie a menu row to its
 * setting. The loop keeps no setting values of its own: a change only marks the list for
 * rebuilding, and the next pass reads every shown value again. Code 0 is the row that leaves the
 * menu, and code 6 is the one number among yes/no settings.
 */
#include "debug/mouse_options.h"

#include <algorithm>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/needs_menus.h"
#include "debug/checkpoint.h"
#include "debug/debug_tools.h"
#include "gamedata/general_settings.h"
#include "gfx/gfxstate.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/modal_keys.h"
#include "menus/title_screen.h"
#include "menus/menu_state.h"
#include "storage/reload.h"

namespace {

struct Option {
  int32_t code;
  const char* caption;
  const char* path;
};
// Rows appear in table order, not code order. The codes matter elsewhere: 2 to 6 are hidden
// together, and 6 is edited as a number.
const Option kOptions[] = {
    {1, "Click on map to move the hero: ", "/mouse/move_hero"},
    {2, " Display destination: ", "/mouse/move_hero/display_dest"},
    {3, " Cancel move on battles: ", "/mouse/move_hero/cancel_on_battle"},
    {4, " Cancel move on textboxes: ", "/mouse/move_hero/cancel_on_textbox"},
    {5, " Cancel move on menus: ", "/mouse/move_hero/cancel_on_menu"},
    {6, " Max tiles to walk: ", "/mouse/move_hero/max_path_length"},
    {9, "Show cursor even in full-screen: ", "/mouse/show_cursor"},
    {10, "Open main menu on right-click: ", "/mouse/menu_right_click"},
    {20, "Click to advance text boxes: ", "/mouse/click_textboxes"},
    {13, "\"any key\", etc, include mouse: ", "/mouse/click_keys"},
    {11, "Mouse support on menus: ", "/mouse/mouse_menus"},
    {12, "Mouse support in battles: ", "/mouse/mouse_battles"},
};

}  // namespace

std::string mouse_option_path(int32_t code) {
  for (const Option& o : kOptions)
    if (o.code == code) return o.path;
  return "";
}

std::vector<MouseOptionItem> mouse_option_items() {
  std::vector<MouseOptionItem> items{{0, "Previous menu..."}};
  const bool move_hero = get_general_reld_bool("/mouse/move_hero");
  for (const Option& o : kOptions) {
    // The sub-options are listed only while moving by click is on, so the list has 13 rows with it
    // and 8 without.
    if (o.code >= 2 && o.code <= 6 && !move_hero) continue;
    std::string value;
    if (o.code == 6) {
      const int32_t n = get_general_reld_int(o.path);
      value = n == 0 ? "0 (no limit)" : std::to_string(n);
    } else {
      value = get_general_reld_bool(o.path) ? "YES" : "NO";
    }
    items.push_back({o.code, o.caption + value});
  }
  return items;
}

void flip_mouse_option(int32_t code) {
  const std::string path = mouse_option_path(code);
  // An unknown code, 0 included, has an empty path and is ignored; the number at code 6 cannot be
  // flipped.
  if (path.empty() || code == 6) return;
  toggle_general_reld_bool(path);
}

void mouse_options_menu() {
  MenuDef menu;
  init_plain_menudef(menu);
  MenuState state;
  bool rebuild = true;
  std::vector<MouseOptionItem> items;
  push_gfxio_state();
  setkeys(true);
  for (;;) {
    setwait(55);
    setkeys(true);
    if (keyval(scF1) > 1) show_help_viewer("edit_mouse_options");
    if (game_cancel_key() || modal_dialog_unanswerable()) break;
    if (rebuild) {
      rebuild = false;
      items = mouse_option_items();
      // The cursor row is saved before the menu is rebuilt, then clamped, because the new list may
      // be shorter than the old one.
      const int32_t pt = state.pt;
      clear_menudef(menu);
      init_plain_menudef(menu);
      for (const MouseOptionItem& item : items) append_menudef_item(menu, item.caption);
      setup_menustate_for_menudef(state, menu);
      state.pt = std::clamp(pt, 0, int32_t(items.size()) - 1);
    }
    handle_menu_cursor(state, menu);
    const int32_t code = state.pt >= 0 && size_t(state.pt) < items.size() ? items[size_t(state.pt)].code : 0;
    const bool accept = enter_space_use_or_click(state);
    if (code == 0) {
      if (accept) break;
    } else if (code == 6) {
      // The grabber runs on every pass while this row is selected, and only a reported change
      // causes a rebuild.
      if (general_reld_int_grabber(mouse_option_path(6))) rebuild = true;
    } else if (accept || keyval(scLeft) > 1 || keyval(scRight) > 1) {
      flip_mouse_option(code);
      rebuild = true;
    }
    clear_page(vpage);
    draw_menu(menu, state, vpage);
    // After the swap the finished page is dpage, which is shown, and the next pass draws on the
    // other page.
    std::swap(vpage, dpage);
    setvispage(dpage);
    autosnap_checkpoint();
    dowait();
  }
  pop_gfxio_state();
}
