// The stack of open game menus that the main loop serves each tick: opening,
// raising and closing, handles, item availability and the top menu's input.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "menus/menu_def.h"

// menus[i] and mstates[i] are one open menu; index 0 is the bottom. The
// definitions live behind pointers so that items keep their addresses while
// the stack grows.
extern std::vector<std::unique_ptr<MenuDef>> menus;
extern std::vector<MenuState> mstates;
extern int32_t topmenu;   // -1: none open
// The last menu and menu item handles given out.
extern int32_t last_menu_handle;
extern int32_t last_item_handle;
// Per menu record: the list position selected when it was last closed.
extern std::vector<int32_t> remembered_cursor;

// Empties the stack and clears the remembered cursors (a game starts).
void reset_menu_stack();

int32_t add_open_menu(int32_t record, bool allow_duplicate = false);
void remove_menu(int32_t slot, bool run_close_script = true);
void bring_menu_forward(int32_t slot);
int32_t assign_handles_to_menu(MenuDef& menu);
// The next menu item handle (items added to an open menu).
int32_t next_menu_item_handle();
int32_t find_menu_handle(int32_t handle);
int32_t find_menu_id(int32_t record);
bool top_menu_allows_gameplay();
void top_menu_keys();
bool update_menu_item(MenuDefItem& item);
void update_menu_items();
void setup_menustate_for_menudef(MenuState& state, MenuDef& menu);
// Every open menu, bottom up, after setting up states that asked for it.
void draw_open_menus(int page);
// The display back end can set a safe-zone margin (-1) or not (0).
int32_t supports_margin_setting();

// Music and sound steps of the volume items.
constexpr double volume_step = 0.0625;

// The handle of entry `index` of the items of the open menu in `menu_slot`;
// 0 when either is out of range, or, with visible_only, when it is hidden.
int32_t menu_item_handle_by_slot(int32_t menu_slot, int32_t index, bool visible_only = true);
