// The menu commands: opening, finding and closing the player's menus on the
// open-menu stack, their settings by offset number and their items.
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"
#include "script/string_format.h"

namespace {

// Lets scripts open, inspect and change menus on the open-menu stack, where slot 0 is the bottom
// and the highest slot the top. Commands receive handles, which menu_arg and item_arg turn into a
// stack slot or a menu and item pair before the script_ menu functions do the work. A handle that
// fails to resolve ends the command early. Slots shift as menus open and close, so results go back
// to scripts as handles, with 0 for no menu. Menu records are numbered separately, from 0 to the
// limit in gen(80).
int32_t last_menu_record() { return gen.size() > 80 ? gen[80] : 0; }
bool valid_menu_record(int32_t record) {
  return bounds_check_arg(record, 0, last_menu_record(), "menu ID", "", serrBound);
}

// Callers declare slot without a value, so it may be used only after this returns true.
bool menu_arg(int32_t i, int32_t& slot) { return menu_slot_from_handle(command_arg(i), slot, serrBadOp); }
// Resolves an item handle to the pair that the item functions expect. As with menu_arg, neither
// output may be read after a false result.
bool item_arg(int32_t i, int32_t& menu, int32_t& item) {
  return menu_item_ptr_from_handle(command_arg(i), menu, item);
}

// ---- The stack -------------------------------------------------------------------

void cmd_mainmenu() { command_result = script_open_menu(0, false); }

void cmd_openmenu() {
  if (valid_menu_record(command_arg(0))) command_result = script_open_menu(command_arg(0), command_arg(1) != 0);
}

// Record -1 asks for a menu that comes from no stored record. cmd_openmenu cannot pass it, because
// valid_menu_record starts at 0.
void cmd_createmenu() { command_result = script_open_menu(-1, false); }

void cmd_closemenu() {
  int32_t slot;
  // The second argument is optional and counts as false when omitted.
  if (menu_arg(0, slot)) script_close_menu(slot, command_argc >= 2 && command_arg(1) != 0);
}

// The top menu is the last slot, count - 1; an empty stack gives 0, as it does for the bottom
// menu.
void cmd_topmenu() {
  const int32_t count = script_menu_count();
  command_result = count > 0 ? script_menu_handle(count - 1) : 0;
}
void cmd_bottommenu() { command_result = script_menu_count() > 0 ? script_menu_handle(0) : 0; }

void cmd_previousmenu() {
  int32_t slot;
  // Previous means one step down towards the bottom, so the menu in slot 0 has none and gives 0.
  if (menu_arg(0, slot)) command_result = slot > 0 ? script_menu_handle(slot - 1) : 0;
}
void cmd_nextmenu() {
  int32_t slot;
  // With three menus open, slot 1 leads to slot 2, while slot 2 is the top and gives 0.
  if (menu_arg(0, slot)) command_result = slot + 1 < script_menu_count() ? script_menu_handle(slot + 1) : 0;
}

void cmd_bringmenuforward() {
  int32_t slot;
  if (menu_arg(0, slot)) script_bring_menu_forward(slot);
}

void cmd_getmenuid() {
  int32_t slot;
  if (menu_arg(0, slot)) command_result = script_open_menu_record(slot);
}

// Goes from a record number to a stack slot and then to a handle. Slot 0 is a real find, which is
// why the test is for a negative slot and not for zero.
void cmd_findmenuid() {
  if (!valid_menu_record(command_arg(0))) return;
  const int32_t slot = script_find_open_menu(command_arg(0));
  command_result = slot >= 0 ? script_menu_handle(slot) : 0;
}

// Looks the handle up without menu_arg, because a menu that is no longer open is an ordinary
// answer of 0 here and not a script error.
void cmd_menuisopen() { command_result = script_open_menu_of_handle(command_arg(0)) >= 0 ? 1 : 0; }

// ---- Settings by offset ------------------------------------------------------------

void bad_offset(const char* what, int32_t offset) {
  // For cmd_readmenuint with offset 99, the text after the command's name reads "read_menu_int: 99
  // is an invalid integer offset".
  scripterr_filtered(current_command_name() + ": " + what + ": " + std::to_string(offset) +
                         " is an invalid integer offset",
                     serrBadOp);
}

void cmd_readmenuint() {
  int32_t slot, value = 0;
  if (!menu_arg(0, slot)) return;
  // The value goes through a local so that a bad offset leaves command_result unassigned.
  if (script_read_menu_int(slot, command_arg(1), value)) command_result = value;
  else bad_offset("read_menu_int", command_arg(1));
}

void cmd_writemenuint() {
  int32_t slot;
  // The handle is tested first, so an unresolved one is not also reported as a bad offset.
  if (menu_arg(0, slot) && !script_write_menu_int(slot, command_arg(1), command_arg(2)))
    bad_offset("write_menu_int", command_arg(1));
}

void cmd_readmenuitemint() {
  int32_t menu, item, value = 0;
  if (!item_arg(0, menu, item)) return;
  if (script_read_menu_item_int(menu, item, command_arg(1), value)) command_result = value;
  else bad_offset("read_menu_item_int", command_arg(1));
}

void cmd_writemenuitemint() {
  int32_t menu, item;
  if (item_arg(0, menu, item) && !script_write_menu_item_int(menu, item, command_arg(1), command_arg(2)))
    bad_offset("write_menu_item_int", command_arg(1));
}

// ---- Items -------------------------------------------------------------------------

void cmd_addmenuitem() {
  int32_t slot;
  if (menu_arg(0, slot)) command_result = script_add_menu_item(slot);
}

void cmd_deletemenuitem() {
  int32_t menu, item;
  if (item_arg(0, menu, item)) script_delete_menu_item(menu, item);
}

void cmd_getmenuitemcaption() {
  int32_t menu, item;
  if (!item_arg(0, menu, item) || !valid_plotstring(command_arg(1), serrBound)) return;
  set_plotstring_text(command_arg(1), script_menu_item_caption(menu, item));
}

void cmd_setmenuitemcaption() {
  int32_t menu, item;
  // The string id must pass this check before the next line, which indexes plotstrings directly.
  if (!item_arg(0, menu, item) || !valid_plotstring(command_arg(1), serrBound)) return;
  script_set_menu_item_caption(menu, item, plotstrings[size_t(command_arg(1))].text);
}

void cmd_menuitembyslot() {
  int32_t slot;
  if (menu_arg(0, slot)) command_result = script_menu_item_by_position(slot, command_arg(1), command_arg(2) != 0);
}

// Finds the item's position in its menu, moves by step and turns the new position back into an
// item. Stepping back from position 0 asks for -1, so the range is left to
// script_menu_item_by_position.
void neighbour_item(int32_t step) {
  int32_t menu, item;
  if (!item_arg(0, menu, item)) return;
  const int32_t position = script_menu_item_position(menu, item);
  if (position < 0) return;
  command_result = script_menu_item_by_position(menu, position + step, command_arg(1) != 0);
}
void cmd_previousmenuitem() { neighbour_item(-1); }
void cmd_nextmenuitem() { neighbour_item(1); }

void cmd_selectedmenuitem() {
  // Starts from the top menu, which is used when the argument is missing or -1. With no menu open
  // this is -1, and the last line then sets no result.
  int32_t slot = script_menu_count() - 1;
  if (command_argc >= 1 && command_arg(0) != -1 && !menu_arg(0, slot)) return;
  if (slot >= 0) command_result = script_selected_menu_item(slot);
}

void cmd_selectmenuitem() {
  int32_t menu, item;
  if (!item_arg(0, menu, item)) return;
  // Success is answered with 1; a refusal is only reported, at the information level, and sets no
  // result.
  if (script_select_menu_item(menu, item)) {
    command_result = 1;
  } else {
    scripterr_filtered("Can't select unselectable menu item", serrInfo);
  }
}

void cmd_parentmenu() {
  int32_t menu, item;
  if (item_arg(0, menu, item)) command_result = script_menu_handle(menu);
}

void cmd_swapmenuitems() {
  int32_t menu_a, item_a, menu_b, item_b;
  // Both handles must resolve before anything moves. Each item keeps its own menu slot, so the two
  // may be in different menus.
  if (item_arg(0, menu_a, item_a) && item_arg(1, menu_b, item_b))
    script_swap_menu_items(menu_a, item_a, menu_b, item_b);
}

void cmd_findmenuitemcaption() {
  int32_t slot;
  if (!valid_plotstring(command_arg(1), serrBound) || !menu_arg(0, slot)) return;
  int32_t start = 0;
  // A zero or missing handle searches from the first item; otherwise the search begins just after
  // the given item.
  const int32_t after = command_argc >= 3 ? command_arg(2) : 0;
  if (after != 0) {
    int32_t menu, item;
    if (!menu_item_from_handle(after, menu, item, serrBadOp)) return;
    // A position means something only inside its own menu, so an item from another menu cannot
    // serve as the starting point.
    if (menu != slot) {
      scripterr_filtered("find menu item caption: 'search after' menu item doesn't belong to the same menu",
                         serrBadOp);
      return;
    }
    // Adding one keeps the given item from being found again: if it is at position 3, the search
    // starts at 4. Passing each result back in this way walks through all matches.
    start = script_menu_item_position(menu, item) + 1;
  }
  const int32_t found = script_find_menu_item_caption(slot, plotstrings[size_t(command_arg(1))].text, start,
                                                      command_argc >= 4 && command_arg(3) != 0);
  // The search yields a position, which is converted to an item for the script; when nothing
  // matches, no result is set.
  if (found >= 0) command_result = script_menu_item_by_position(slot, found, false);
}

void cmd_menuitemslot() {
  int32_t menu, item;
  if (item_arg(0, menu, item)) command_result = script_menu_item_position(menu, item);
}

void cmd_menuitematpixel() { command_result = script_menu_item_at_pixel(command_arg(0), command_arg(1)); }

}  // namespace

// Binds the ids that scripts call to the handlers, which cannot be reached from outside this file
// in any other way.
void register_menu_commands() {
  register_command(267, cmd_mainmenu);
  register_command(274, cmd_openmenu);
  register_command(275, cmd_readmenuint);
  register_command(276, cmd_writemenuint);
  register_command(277, cmd_readmenuitemint);
  register_command(278, cmd_writemenuitemint);
  register_command(279, cmd_createmenu);
  register_command(280, cmd_closemenu);
  register_command(281, cmd_topmenu);
  register_command(282, cmd_bringmenuforward);
  register_command(283, cmd_addmenuitem);
  register_command(284, cmd_deletemenuitem);
  register_command(285, cmd_getmenuitemcaption);
  register_command(286, cmd_setmenuitemcaption);
  register_command(289, cmd_bottommenu);
  register_command(290, cmd_previousmenu);
  register_command(291, cmd_nextmenu);
  register_command(292, cmd_menuitembyslot);
  register_command(293, cmd_previousmenuitem);
  register_command(294, cmd_nextmenuitem);
  register_command(295, cmd_selectedmenuitem);
  register_command(296, cmd_selectmenuitem);
  register_command(297, cmd_parentmenu);
  register_command(298, cmd_getmenuid);
  register_command(299, cmd_swapmenuitems);
  register_command(300, cmd_findmenuitemcaption);
  register_command(301, cmd_findmenuid);
  register_command(302, cmd_menuisopen);
  register_command(303, cmd_menuitemslot);
  register_command(619, cmd_menuitematpixel);
}
