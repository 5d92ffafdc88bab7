// The item list of a menu: display order, appending, deleting and swapping
// items, cursor placement, and menus built in code.
#include <algorithm>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "menus/menu_def.h"

// Keeps a menu's two views of its items in step: item_list owns them in definition order, and
// items points to them in display order. Two passes put visible items first and keep list order
// within each group, so A, hidden B, C is shown as A, C, B. Callers pass display indexes, which
// the functions below turn into list places through the item pointers. After a change to
// item_list, this must run before items is used again.
void rebuild_menu_item_array(MenuDef& menu) {
  menu.items.clear();
  for (auto& item : menu.item_list)
    if (menu_item_visible(*item)) menu.items.push_back(item.get());
  for (auto& item : menu.item_list)
    if (!menu_item_visible(*item)) menu.items.push_back(item.get());
}

// The returned reference stays valid as the list grows, because each item has its own allocation.
// menu.items does not hold the new item until the array is rebuilt.
MenuDefItem& append_menudef_item_to_list(MenuDef& menu, const std::string& caption, int32_t type,
                                         int32_t subtype, intptr_t data) {
  auto item = std::make_unique<MenuDefItem>();
  item->caption = caption;
  item->type = type;
  item->subtype = subtype;
  item->data = data;
  menu.item_list.push_back(std::move(item));
  return *menu.item_list.back();
}

int append_menudef_item(MenuDef& menu, const std::string& caption, int32_t type,
                        int32_t subtype, intptr_t data) {
  append_menudef_item_to_list(menu, caption, type, subtype, data);
  rebuild_menu_item_array(menu);
  return static_cast<int>(menu.items.size()) - 1;
}

void delete_menu_item_at(MenuDef& menu, int index) {
  if (index < 0 || index >= static_cast<int>(menu.items.size())) return;
  // The index is a display position, so the item is looked up by pointer in the owning list.
  // Erasing it there destroys it and leaves menu.items with a dangling pointer until the rebuild.
  MenuDefItem* doomed = menu.items[index];
  std::erase_if(menu.item_list, [&](const auto& p) { return p.get() == doomed; });
  rebuild_menu_item_array(menu);
}

void swap_menu_items(MenuDef& menu_a, int index_a, MenuDef& menu_b, int index_b) {
  if (index_a < 0 || index_a >= static_cast<int>(menu_a.items.size())) return;
  if (index_b < 0 || index_b >= static_cast<int>(menu_b.items.size())) return;
  auto slot_of = [](MenuDef& menu, MenuDefItem* item) {
    return std::find_if(menu.item_list.begin(), menu.item_list.end(),
                        [&](const auto& p) { return p.get() == item; });
  };
  auto a = slot_of(menu_a, menu_a.items[index_a]);
  auto b = slot_of(menu_b, menu_b.items[index_b]);
  // Swapping the owning pointers moves whole items, handles included, between the menus. Pointers
  // to the items stay valid, but their owners change.
  std::swap(*a, *b);
  rebuild_menu_item_array(menu_a);
  if (&menu_a != &menu_b) rebuild_menu_item_array(menu_b);
}

// Keeps the cursor on the same item even if the rebuild moves it. If the list is A, B, C and the
// selected B has just become hidden, the display order is A, C, B. The search goes on from B in
// list order, finds C and sets pt to 1.
void menu_cursor_to_selectable(MenuDef& menu, MenuState& state) {
  MenuDefItem* remembered = nullptr;
  const bool in_range = state.pt >= 0 && state.pt < static_cast<int>(menu.items.size());
  if (in_range) remembered = menu.items[state.pt];
  rebuild_menu_item_array(menu);
  auto selectable = [](const MenuDefItem& item) {
    return menu_item_visible(item) && !item.unselectable;
  };
  if (remembered) {
    auto at = std::find_if(menu.item_list.begin(), menu.item_list.end(),
                           [&](const auto& p) { return p.get() == remembered; });
    for (; at != menu.item_list.end(); ++at) {
      if (!selectable(**at)) continue;
      auto shown = std::find(menu.items.begin(), menu.items.end(), at->get());
      state.pt = static_cast<int32_t>(shown - menu.items.begin());
      return;
    }
  }
  // Reached when the old cursor was out of range or nothing from its item onwards is selectable.
  // The last selectable row is taken, and -1 remains if there is none.
  state.pt = -1;
  for (int i = static_cast<int>(menu.items.size()) - 1; i >= 0; --i) {
    if (selectable(*menu.items[i])) {
      state.pt = i;
      return;
    }
  }
}

void build_volume_menu(MenuDef& menu) {
  if (!game_lump_prefix.empty()) {
    MenuDef main;
    // Only the look of menu 0 is wanted, so its items are not read.
    load_menu_def(menu_files, main, 0, true);
    menu.box_style = main.box_style;
    menu.text_color = main.text_color;
    menu.translucent = main.translucent;
    menu.border = main.border;
    menu.text_align = main.text_align;
  } else {
    menu.translucent = -1;
  }
  // Empty captions make get_menuitem_text fall back to the built-in text for these subtypes.
  append_menudef_item(menu, "", 1, 18);   // music volume
  append_menudef_item(menu, "", 1, 19);   // sound volume
  // Ten characters make the rows at least 80 pixels wide, enough for the full level track in
  // draw_menu.
  menu.min_chars = 10;
}

// Lays out bare text from the page's top left corner. The border of -4 cuts the usual 8-pixel
// margin to 4, and min_chars makes the width at least 9999 * 8 + 8 = 80000 pixels whatever the
// captions are.
void init_plain_menudef(MenuDef& menu) {
  clear_menudef(menu);
  menu.anchor_horiz = menu.anchor_vert = menu.align_horiz = menu.align_vert = 0;
  menu.no_box = -1;
  menu.text_align = 0;
  menu.min_chars = 9999;
  menu.border = -4;
  menu.use_markup = -1;
}

void append_simplemenu_item(std::vector<SimpleMenuItem>& items, int index,
                            const std::string& caption, int32_t col, bool unselectable,
                            int32_t data) {
  // An index past the end appends instead of leaving a gap: index 10 on a list of three fills
  // place 3. Negative indexes other than -1 change nothing.
  if (index == -1 || index >= static_cast<int>(items.size())) {
    items.emplace_back();
    index = static_cast<int>(items.size()) - 1;
  }
  if (index < 0) return;
  SimpleMenuItem& item = items[index];
  item.text = caption;
  item.col = col;
  item.unselectable = unselectable ? -1 : 0;
  item.data = data;
  item.bgcol = 0;
  item.disabled = 0;
}
