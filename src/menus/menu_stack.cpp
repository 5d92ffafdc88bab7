// Opening, raising and closing the menus of the open-menu stack, handles,
// and re-evaluating which items are available.
#include "menus/menu_stack.h"

#include <algorithm>

#include "backends/events.h"
#include "backends/needs_menus.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "core/tags.h"
#include "gamedata/needs_game.h"
#include "gfx/gfxio.h"
#include "menus/menu_state.h"
#include "menus/needs_game.h"
#include "menus/needs_script.h"
#include "menus/textbox.h"

// Holds the open menus and their cursor states in two parallel vectors, which must grow, shrink
// and swap together, with topmenu as the last index. Opening pushes a pair, loads and sizes it,
// refreshes item availability and gives out handles; closing raises the menu first so that popping
// removes the right pair. Raising a menu shifts the slots above it, so code that must find a menu
// again later keeps its handle, not its index. A change in availability makes the menu's state be
// set up again.
std::vector<std::unique_ptr<MenuDef>> menus;
std::vector<MenuState> mstates;
int32_t topmenu = -1;
std::vector<int32_t> remembered_cursor;

// Handles only grow, so a script never mistakes a new menu for an old one.
// Menu handles live in 0x08000001..0x0FFFFFFF and item handles in
// 0x10000001..0x17FFFFFF, where scripts tell them apart by their top bits;
// after the last one a counter starts over inside its own range.
constexpr int32_t menu_handle_base = 0x08000000;
constexpr int32_t item_handle_base = 0x10000000;
constexpr int32_t handle_range_last = 0x07FFFFFF;
int32_t last_menu_handle = menu_handle_base;
int32_t last_item_handle = item_handle_base;

namespace {
int32_t next_handle(int32_t& counter, int32_t base) {
  // The base itself is not handed out. 0x0FFFFFFF less the menu base equals handle_range_last, so
  // the next menu handle is 0x08000001.
  counter = counter - base >= handle_range_last ? base + 1 : counter + 1;
  return counter;
}

bool valid_slot(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(menus.size()); }
}  // namespace

void reset_menu_stack() {
  menus.clear();
  mstates.clear();
  topmenu = -1;
  // One entry per menu record, 0 to gen[80] inclusive, with -1 for no remembered position.
  remembered_cursor.assign(static_cast<size_t>(std::max(gen[80], 0)) + 1, -1);
}

int32_t assign_handles_to_menu(MenuDef& menu) {
  menu.handle = next_handle(last_menu_handle, menu_handle_base);
  // Every call replaces the handles of the menu and its items, so handles taken before it no
  // longer match.
  for (MenuDefItem* item : menu.items) item->handle = next_handle(last_item_handle, item_handle_base);
  return menu.handle;
}

int32_t next_menu_item_handle() { return next_handle(last_item_handle, item_handle_base); }

int32_t find_menu_handle(int32_t handle) {
  for (size_t i = 0; i < menus.size(); ++i)
    if (menus[i]->handle == handle) return static_cast<int32_t>(i);
  return -1;
}

int32_t find_menu_id(int32_t record) {
  // Searched from the top, so of several copies of a record the uppermost is found.
  for (int32_t i = topmenu; i >= 0; --i)
    if (menus[i]->record == record) return i;
  return -1;
}

bool top_menu_allows_gameplay() { return topmenu < 0 || menus[topmenu]->allow_gameplay != 0; }
bool top_menu_shows_controls() { return topmenu >= 0 && menus[topmenu]->no_controls == 0; }

int32_t supports_margin_setting() {
  // The back end's function pointer may be null, so it is tested before the call.
  return gfx_supports_safe_zone_margin && gfx_supports_safe_zone_margin() ? -1 : 0;
}

// The order matters: the visible count gives last, the size is capped by last, and the scroll
// position needs the size and the final cursor. With size 9, a cursor at 12 pulls top up to at
// least 3.
void setup_menustate_for_menudef(MenuState& state, MenuDef& menu) {
  state.first = 0;
  int32_t visible = 0;
  for (auto& item : menu.item_list)
    if (menu_item_visible(*item)) ++visible;
  state.last = visible - 1;
  menustate_size_for_menudef(state, menu, -1);
  menu_cursor_to_selectable(menu, state);
  state.top = std::max(state.first, std::min(state.top, state.last - state.size));
  if (state.pt >= state.first && state.pt <= state.last)
    state.top = state.pt < state.top ? state.pt : std::max(state.top, state.pt - state.size);
}

int32_t add_open_menu(int32_t record, bool allow_duplicate) {
  if (record >= 0 && !allow_duplicate) {
    const int32_t open = find_menu_id(record);
    if (open >= 0) {
      // An open record is raised as it stands, without reloading, and it is then at topmenu.
      bring_menu_forward(open);
      return menus[topmenu]->handle;
    }
  }
  menus.push_back(std::make_unique<MenuDef>());
  mstates.emplace_back();
  topmenu = static_cast<int32_t>(menus.size()) - 1;
  // Both references are taken after the vectors have grown, because growth can move the MenuState
  // entries.
  MenuDef& menu = *menus[topmenu];
  MenuState& state = mstates[topmenu];
  state.pt = 0;
  state.top = 0;
  state.select_by_mouse_release = 0;
  if (record != -1) {
    load_menu_def(menu_files, menu, record);
    if (menu.remember_selection && record >= 0 &&
        record < static_cast<int32_t>(remembered_cursor.size()) && remembered_cursor[record] >= 0) {
      // The stored list position, as an index of the item array.
      const int32_t position = remembered_cursor[record];
      state.pt = position;
      if (position < static_cast<int32_t>(menu.item_list.size())) {
        MenuDefItem* item = menu.item_list[position].get();
        auto at = std::find(menu.items.begin(), menu.items.end(), item);
        // remembered_cursor counts in item_list while pt counts in items, and the two orders can
        // differ, so the item is looked up by its address.
        state.pt = static_cast<int32_t>(at - menu.items.begin());
      }
    }
  }
  setup_menustate_for_menudef(state, menu);
  if (topmenu > 0) mstates[topmenu - 1].active = 0;
  state.active = -1;
  // Refreshes the items of all open menus, and sets a state up again where availability changed.
  update_menu_items();
  if (get_general_reld_bool("/mouse/move_hero/cancel_on_menu")) cancel_mouse_walk();
  return assign_handles_to_menu(menu);
}

void bring_menu_forward(int32_t slot) {
  if (slot < 0 || slot > topmenu || !valid_slot(slot)) {
    scripterr_filtered("bring_menu_forward: invalid slot " + std::to_string(slot), 4);
    return;
  }
  mstates[topmenu].active = 0;
  for (int32_t i = slot; i < topmenu; ++i) {
    // Swapping neighbours keeps the order of the others: raising slot 1 of A B C D gives A C D B.
    std::swap(menus[i], menus[i + 1]);
    std::swap(mstates[i], mstates[i + 1]);
  }
  mstates[topmenu].active = -1;
}

void remove_menu(int32_t slot, bool run_close_script) {
  if (!valid_slot(slot)) {
    debug_at_level(errBug, "remove_menu: invalid slot " + std::to_string(slot));
    return;
  }
  // Raised even if another menu was on top, because the removal below pops the last entry.
  bring_menu_forward(slot);
  if (menus[topmenu]->advance_textbox) {
    const int32_t handle = menus[topmenu]->handle;
    after_textbox_actions();
    // The actions may open, close or reorder menus, so the slot is looked up again by handle.
    // References into the stack are taken only after this point.
    const int32_t again = find_menu_handle(handle);
    if (again < 0) return;   // the box's actions closed it already
    bring_menu_forward(again);
  }
  MenuDef& menu = *menus[topmenu];
  const MenuState& state = mstates[topmenu];
  if (menu.record >= 0 && menu.record < static_cast<int32_t>(remembered_cursor.size()) &&
      state.pt >= state.first && state.pt <= state.last &&
      state.pt < static_cast<int32_t>(menu.items.size())) {
    MenuDefItem* selected = menu.items[state.pt];
    // Turns the cursor back into an item_list position, the form add_open_menu expects. A cursor
    // outside the items leaves the earlier memory as it was.
    for (size_t i = 0; i < menu.item_list.size(); ++i)
      if (menu.item_list[i].get() == selected) remembered_cursor[menu.record] = static_cast<int32_t>(i);
  }
  // Triggered before the pop, since the script's number and the record in its description are read
  // from the menu that the pop destroys.
  if (menu.on_close_script != 0 && run_close_script)
    trigger_script(menu.on_close_script, {}, "menu on-close", "menu " + std::to_string(menu.record));
  menus.pop_back();
  mstates.pop_back();
  topmenu = static_cast<int32_t>(menus.size()) - 1;
  if (topmenu >= 0) mstates[topmenu].active = -1;
}

// Recomputes both flags from nothing and returns whether either differs from before, which tells
// update_menu_items to set the menu up again.
bool update_menu_item(MenuDefItem& item) {
  const int32_t old_disabled = item.disabled, old_unselectable = item.unselectable;
  item.disabled = 0;
  item.unselectable = 0;
  // Both tag conditions have to hold; one failing is enough to disable the item.
  if (!tag_is_set(item.enable_tag1, -1) || !tag_is_set(item.enable_tag2, -1)) item.disabled = -1;
  if (item.type == 0) {
    if (item.subtype == 1) item.disabled = -1;
    if (item.subtype == 2) item.unselectable = -1;
  } else if (item.type == 1) {
    // A map record too short to hold the word reads as 0, which disables the item.
    const auto map_word = [](size_t w) { return w < gmap.size() ? gmap[w] : 0; };
    switch (item.subtype) {
      case 7: if (map_word(2) == 0) item.disabled = -1; break;
      case 8: if (map_word(3) == 0) item.disabled = -1; break;
      case 14: if (!supports_margin_setting()) item.disabled = -1; break;
      case 16:
      case 17:
        // An item already disabled by its tags stays so. Otherwise, with toggling supported, it is
        // disabled until the window state shows that it applies: 16 when fullscreen, 17 when not.
        // Without a usable window state both stay disabled.
        if (!item.disabled && supports_fullscreen_toggle()) {
          item.disabled = -1;
          const WindowState* window = gfx_getwindowstate ? gfx_getwindowstate() : nullptr;
          if (window && window->structsize >= 3 &&
              (item.subtype == 16) == (window->fullscreen != 0))
            item.disabled = 0;
        }
        break;
      default: break;
    }
  }
  return item.disabled != old_disabled || item.unselectable != old_unselectable;
}

void update_menu_items() {
  for (size_t i = 0; i < menus.size(); ++i) {
    bool changed = false;
    // The |= operator doesn't short-circuit, so every item is updated even after a change has been
    // found.
    for (auto& item : menus[i]->item_list) changed |= update_menu_item(*item);
    if (changed) setup_menustate_for_menudef(mstates[i], *menus[i]);
  }
  for (size_t i = 0; i < menus.size(); ++i) {
    if (!mstates[i].need_update) continue;
    // Cleared before the setup, so a request raised during it would survive to the next pass.
    mstates[i].need_update = 0;
    setup_menustate_for_menudef(mstates[i], *menus[i]);
  }
}

void draw_open_menus(int page) {
  // All states are brought up to date before the first menu is drawn, so none is drawn with an old
  // window.
  for (size_t i = 0; i < menus.size(); ++i) {
    if (!mstates[i].need_update) continue;
    mstates[i].need_update = 0;
    setup_menustate_for_menudef(mstates[i], *menus[i]);
  }
  for (size_t i = 0; i < menus.size(); ++i) draw_menu(*menus[i], mstates[i], page);
}
