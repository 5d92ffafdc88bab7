// What the game flow and the party code ask of the menus and text boxes
// (src/menus). menu_sound is in core/needs_menus.h.
#pragma once
#include <cstdint>
#include <string>

struct Slice;

// The "Name the Hero" screen for a party slot; true when the name changed.
bool rename_hero_screen(int32_t slot, int32_t mode);
// The inn's price prompt drawn over page; true when the party paid to stay.
bool inn_menu(int32_t price, int32_t page);
// The cost text of an attack for a hero with these FOCUS, MP and level-MP
// values, shown in spell list kind at index.
std::string attack_cost_info(int32_t attack, int32_t focus, int32_t mp, int32_t max_mp,
                             int32_t list_kind, int32_t list_index, int32_t level_mp);
// The open menus re-check which of their items are shown.
void update_menu_items();
// The title picture and caption until a key: false when the player left.
bool title_screen();
// Lets go of the title picture held while the title shows.
void release_title_screen();

// A box of box style `style` (from 0) centred on (cx, cy).
void center_edgeboxstyle(int32_t cx, int32_t cy, int32_t width, int32_t height, int32_t style,
                         int32_t page, bool translucent, bool no_border);

// Text boxes.
void loadshowtextbox(int32_t number);
void after_textbox_actions();
// Back to no box; deletes the box's slices.
void reset_textbox_state();
bool textbox_showing();
// The backdrop of the box being shown is drawn transparent.
bool textbox_backdrop_transparent();
// The box's text is all revealed.
bool textbox_all_printed();
// One tick of the box's line-by-line reveal and its choice cursor.
void textbox_reveal_tick();
// The choice cursor of a box with choices: up and down (with the cursor
// sound) and, with mouse menus on, the choice under the mouse, which a left
// click chooses.
void update_textbox_choice_mouse();

// The open-menu stack.
extern int32_t topmenu;   // -1: none open
void reset_menu_stack();
void top_menu_keys();
bool top_menu_allows_gameplay();
bool top_menu_suspends_player();
// Some open menu, at any depth, keeps the menu key from opening the main menu.
bool open_menu_prevents_main_menu();
int32_t add_open_menu(int32_t record, bool allow_duplicate);
int32_t find_menu_id(int32_t record);
void draw_open_menus(int page);
// A game starts: its "menus.bin" and "menuitem.bin" in folder, the open-menu
// stack empty and a remembered cursor per menu of the game.
void start_game_menus(const std::string& folder);
// The last tick of a walkabout's walking animation in a frame group (its
// direction); 0 without a sprite.
int32_t special_slice_ticks(Slice* container, int32_t frame_group);
// The file and game browser (as core/needs_menus.h declares it): the chosen
// path, "" when cancelled.
std::string browse(int mode, std::string& default_path, const std::string& fmask,
                   const std::string& helpkey, bool fade_in, bool allow_cancel);
