// The menus a game defines ("menus.bin" and "menuitem.bin") and the menus
// built in code: the definition record, its items, their order and the
// readers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "menus/menu_item_extra.h"

// The pair of files every menu reader takes: the menus file, then the
// items file.
struct MenuFiles {
  std::string menus_file;
  std::string items_file;
};
// The loaded game's pair (working folder + "menus.bin" / "menuitem.bin").
extern MenuFiles menu_files;

// One menu item. Types: 0 label, 1 special screen or setting, 2 another
// menu, 3 text box, 4 script; battle menus built in code use more.
struct MenuDefItem : BasicMenuItem {
  int32_t handle = 0;
  std::string caption;        // as defined; may hold ${...} codes
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t enable_tag1 = 0;
  int32_t enable_tag2 = 0;
  int32_t set_tag = 0;
  int32_t toggle_tag = 0;
  MenuItemExtra extra;        // script arguments; empty() when none were stored
  int32_t hide_disabled = 0;
  int32_t close_on_select = 0;
  int32_t skip_close_script = 0;
  intptr_t data = 0;          // for menus built in code
};

// The twelve flags, bits 0..11 of the stored flag word.
enum MenuFlagBit {
  menuTranslucent, menuNoScrollbar, menuAllowGameplay, menuSuspendPlayer, menuNoBox,
  menuNoClose, menuNoControls, menuPreventMainMenu, menuAdvanceTextbox,
  menuHighlightSelection, menuRememberSelection, menuKeepOnScreen, menuFlagCount
};

struct MenuDef {
  int32_t record = -1;        // -1: built in code
  int32_t handle = 0;
  std::string name;
  int32_t box_style = 0;
  int32_t text_color = 0;
  int32_t disabled_color = 0;
  int32_t max_rows = 0;
  // The items in display order: visible ones first, then hidden ones, each
  // in list order. Pointers into item_list.
  std::vector<MenuDefItem*> items;
  // The items in definition (list) order; the menu owns them.
  std::vector<std::unique_ptr<MenuDefItem>> item_list;
  int32_t translucent = 0, no_scrollbar = 0, allow_gameplay = 0, suspend_player = 0,
          no_box = 0, no_close = 0, no_controls = 0, prevent_main_menu = 0,
          advance_textbox = 0, highlight_selection = 0, remember_selection = 0,
          keep_on_screen = 0;
  RectType rect;
  XYPair offset;
  int32_t anchor_horiz = 1, anchor_vert = 1;   // 0 left/top, 1 centre, 2 right/bottom
  int32_t align_horiz = 1, align_vert = 1;
  int32_t text_align = 1;
  int32_t no_border_sprite = 0;
  int32_t use_markup = 0;
  int32_t min_chars = 0;
  int32_t max_chars = 0;
  int32_t border = 0;
  int32_t item_spacing = 0;
  int32_t on_close_script = 0;
  int32_t cancel_menu = 0;    // record + 1; 0 none
  int32_t draw_count = 0;
};

// An item is shown unless it is disabled and hides itself then.
inline bool menu_item_visible(const MenuDefItem& item) {
  return !(item.disabled && item.hide_disabled);
}

void menu_bits_to_flags(MenuDef& menu, int32_t bits);
int32_t menu_flags_to_bits(const MenuDef& menu);

void clear_menudef(MenuDef& menu);
void load_menu_def(const MenuFiles& files, MenuDef& menu, int32_t record,
                   bool skip_items = false);
void load_menu_items(const MenuFiles& files, MenuDef& menu, int32_t record);
void rebuild_menu_item_array(MenuDef& menu);
// Appends an item built in code; returns the item count minus one.
int append_menudef_item(MenuDef& menu, const std::string& caption, int32_t type = 0,
                        int32_t subtype = 0, intptr_t data = 0);
// The same, to the item list only: a menu built of many items appends them
// all this way and then calls rebuild_menu_item_array once.
MenuDefItem& append_menudef_item_to_list(MenuDef& menu, const std::string& caption,
                                         int32_t type = 0, int32_t subtype = 0, intptr_t data = 0);
void delete_menu_item_at(MenuDef& menu, int index);
void swap_menu_items(MenuDef& menu_a, int index_a, MenuDef& menu_b, int index_b);
void menu_cursor_to_selectable(MenuDef& menu, MenuState& state);

// The name of menu record, from a small cache.
std::string menu_record_name(int32_t record);

// Menus built in code.
void build_volume_menu(MenuDef& menu);
void init_plain_menudef(MenuDef& menu);
void append_simplemenu_item(std::vector<SimpleMenuItem>& items, int index,
                            const std::string& caption, int32_t col = 0,
                            bool unselectable = false, int32_t data = 0);
