// What the script error reports ask of the menus (src/menus).
#pragma once
#include <string>
#include <vector>

// A modal dialog: the title, the body text and a menu of choices. Returns
// the index of the chosen entry, -1 for Cancel, or -2 when the player asked
// to quit the program.
int script_error_dialog(const std::string& title, const std::string& body,
                        const std::vector<std::string>& choices);

// ---- Open menus and text boxes, as the built-in commands reach them -------------
#include <cstdint>

#include "core/typedarray.h"

struct Slice;

// The open-menu index (searched from the bottom, 0, upward) whose menu has
// handle; -1 when none.
int32_t script_open_menu_of_handle(int32_t handle);
// The open-menu index and item index of a menu item handle; false when no
// open menu holds it.
bool script_menu_item_of_handle(int32_t handle, int32_t& menu, int32_t& item);
// The definition number of open menu slot (-1 for one built in code).
int32_t script_open_menu_record(int32_t slot);
// The "extra" array holder of an open menu's item, null when it has none.
TypedArray* script_menu_item_extra(int32_t menu, int32_t item);

// True while a text box is on screen; its number.
bool script_textbox_showing();
int32_t script_textbox_number();
// The NPC instance whose text box is showing (who talks), -1 for none.
int32_t script_talking_npc();
// Starts box at once, as a requested box would be.
void script_show_textbox_now(int32_t box);
// Closes the current box and carries out its after-actions.
void script_advance_textbox();
// True when mouse clicks advance the box on screen.
bool script_mouse_advances_textbox();
// Line (0..7) of text box number box as stored, before its codes are
// expanded; the box number and line are already in range.
std::string script_textbox_line(int32_t box, int32_t line);
// Every line of text box number box joined with line feeds, unexpanded.
std::string script_textbox_text(int32_t box);

// ---- Party screens and item use for the game-world commands -------------------------
// The hero picker with prompt; the chosen party slot, -1 when cancelled.
int32_t script_pick_hero(const std::string& prompt, bool allow_cancel);
// Frame ticks of a walkabout container's animation for a direction.
int32_t script_special_slice_ticks(Slice* container, int32_t frame_group);
// An item used as from the item menu; true when used, the text box it named
// in textbox.
bool menu_use_item(int32_t item, int32_t& textbox, const std::string& caption);
// True when the shop has nothing to show.
bool is_shop_empty(int32_t shop, int32_t mode);

// ---- Menu items by position and state, for the menu-item commands ---------------------
// Activates item of open menu as if the player chose it.
void script_use_menu_item(int32_t menu, int32_t item);
// The handle of the item at position of open menu slot's full list (hidden
// items included, in list order); 0 when there is none.
int32_t script_menu_item_at(int32_t slot, int32_t position);
// The position of item (an index of the display order) in its menu's full
// list; -1 when the list does not hold it.
int32_t script_menu_item_position(int32_t menu, int32_t item);
// The items of open menu slot: all of them, or only those shown.
int32_t script_menu_item_count(int32_t slot, bool shown_only);
// Re-evaluates the item's conditions, then its state.
struct ScriptMenuItemState {
  bool usable = false;
  bool unselectable = false;
  bool disabled = false;
};
ScriptMenuItemState script_menu_item_state(int32_t menu, int32_t item);

// ---- The open-menu stack for the menu commands --------------------------------------
// Slots are open-menu indices (0 the bottom); items are indices of a menu's
// display order, as menu_item_ptr_from_handle gives them.
int32_t script_menu_count();
int32_t script_menu_handle(int32_t slot);
// Opens menu record (-1: an empty menu that lets play go on under it) and
// returns its handle; without allow_duplicate an open copy comes to the top.
int32_t script_open_menu(int32_t record, bool allow_duplicate);
void script_close_menu(int32_t slot, bool run_close_script);
void script_bring_menu_forward(int32_t slot);
// The top-most open menu of record, -1 when none.
int32_t script_find_open_menu(int32_t record);
// A menu's or an item's settings by the scripts' offset numbers; false for
// an offset that names none.
bool script_read_menu_int(int32_t slot, int32_t offset, int32_t& value);
bool script_write_menu_int(int32_t slot, int32_t offset, int32_t value);
bool script_read_menu_item_int(int32_t menu, int32_t item, int32_t offset, int32_t& value);
bool script_write_menu_item_int(int32_t menu, int32_t item, int32_t offset, int32_t value);
// A new empty item at the end of the menu; its handle.
int32_t script_add_menu_item(int32_t slot);
void script_delete_menu_item(int32_t menu, int32_t item);
// The caption as shown (the item's own, else its default).
std::string script_menu_item_caption(int32_t menu, int32_t item);
void script_set_menu_item_caption(int32_t menu, int32_t item, const std::string& caption);
// The handle of the item at list position of slot; 0 past either end, and
// when shown_only is set and the item is hidden.
int32_t script_menu_item_by_position(int32_t slot, int32_t position, bool shown_only);
// The selected item's handle; 0 when it is hidden.
int32_t script_selected_menu_item(int32_t slot);
// Selects the item unless it cannot be selected (false).
bool script_select_menu_item(int32_t menu, int32_t item);
void script_swap_menu_items(int32_t menu_a, int32_t item_a, int32_t menu_b, int32_t item_b);
// The first list position from start whose shown caption is text (only
// shown items when shown_only); -1 when none.
int32_t script_find_menu_item_caption(int32_t slot, const std::string& text, int32_t start, bool shown_only);
// The handle of the usable item under screen point (x, y) of the top-most
// open menu that has an item there; 0 when none or not usable.
int32_t script_menu_item_at_pixel(int32_t x, int32_t y);

// ---- The built-in screens scripts open ----------------------------------------------
void script_shop_screen(int32_t shop);
void script_status_screen(int32_t slot);
void script_spells_screen(int32_t slot);
// The minimap centred on the leader.
void script_minimap_screen();
// The item screen; the text box an item asked to show (0 none).
int32_t script_item_screen();
void script_equip_screen(int32_t slot, bool allow_switching);
// The party order screen, or the team screen.
void script_party_order_screen(bool team);
