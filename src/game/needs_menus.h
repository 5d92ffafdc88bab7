// What the game flow asks of the menus and text boxes (src/menus).
#pragma once
#include <cstdint>
#include <string>

// The title picture and caption until a key: false when the player left.
bool title_screen();

// Text boxes.
void loadshowtextbox(int32_t number);
void after_textbox_actions();
// Back to no box; deletes the box's slices.
void reset_textbox_state();
bool textbox_showing();
// The box's text is all revealed.
bool textbox_all_printed();

// The open-menu stack.
extern int32_t topmenu;   // -1: none open
void reset_menu_stack();
void update_menu_items();
void top_menu_keys();
bool top_menu_allows_gameplay();
bool top_menu_suspends_player();
int32_t add_open_menu(int32_t record, bool allow_duplicate);
int32_t find_menu_id(int32_t record);
void draw_open_menus(int page);
// A game starts: its "menus.bin" and "menuitem.bin" in folder, the open-menu
// stack empty and a remembered cursor per menu of the game.
void start_game_menus(const std::string& folder);
