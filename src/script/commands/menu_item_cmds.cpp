// The menu-item commands of the later ids: using an item, items by position,
// item counts and an item's state.
#include <cstdint>

#include "core/errors.h"
#include "script/command_checks.h"
#include "script/command_table.h"
#include "script/commands/families.h"
#include "script/handles.h"
#include "script/needs_menus.h"
#include "script/script_errors.h"

namespace {

// Answers script commands that use a menu item, fetch or count items, and report an item's state.
// Each handler first resolves its handle to a stack slot or a menu and item pair, and calls the
// menu functions only if that succeeds. The three state queries share item_state, whose template
// argument supplies the answer for a bad handle.
void cmd_usemenuitem() {
  int32_t menu = 0, item = 0;
  if (menu_item_ptr_from_handle(command_arg(0), menu, item)) script_use_menu_item(menu, item);
}

void cmd_menuitematposition() {
  int32_t slot = 0;
  if (menu_slot_from_handle(command_arg(0), slot, serrBadOp))
    command_result = script_menu_item_at(slot, command_arg(1));
}

void cmd_positionofmenuitem() {
  int32_t menu = 0, item = 0;
  if (!menu_item_ptr_from_handle(command_arg(0), menu, item)) return;
  command_result = script_menu_item_position(menu, item);
  // The handle has already resolved, so an item without a position means that the menu's lists
  // disagree; the negative result is still returned to the script.
  if (command_result < 0) showbug("menuitemtrueslot: dlist corruption");
}

void count_items(bool shown_only) {
  int32_t slot = 0;
  if (menu_slot_from_handle(command_arg(0), slot, serrBadOp))
    command_result = script_menu_item_count(slot, shown_only);
}
void cmd_menuitemcount() { count_items(false); }
void cmd_shownmenuitemcount() { count_items(true); }

// invalid_answer is the result when the handle names no open item.
template <int32_t InvalidAnswer>
bool item_state(ScriptMenuItemState& state) {
  // Set before the handle is checked, so that an early return leaves this answer in place.
  command_result = InvalidAnswer;
  int32_t menu = 0, item = 0;
  if (!menu_item_ptr_from_handle(command_arg(0), menu, item)) return false;
  state = script_menu_item_state(menu, item);
  return true;
}
void cmd_menuitemselectable() {
  ScriptMenuItemState s;
  // Both conditions are needed: a usable item that is marked unselectable still gives 0.
  if (item_state<0>(s)) command_result = s.usable && !s.unselectable ? 1 : 0;
}
void cmd_menuitemdisabled() {
  ScriptMenuItemState s;
  if (item_state<1>(s)) command_result = s.disabled ? 1 : 0;
}
void cmd_menuitemusable() {
  ScriptMenuItemState s;
  if (item_state<1>(s)) command_result = s.usable ? 1 : 0;
}

}  // namespace

// Ties each handler to its command id.
void register_menu_item_commands() {
  register_command(432, cmd_usemenuitem);
  register_command(517, cmd_menuitematposition);
  register_command(518, cmd_positionofmenuitem);
  register_command(688, cmd_menuitemcount);
  register_command(689, cmd_shownmenuitemcount);
  register_command(671, cmd_menuitemselectable);
  register_command(672, cmd_menuitemdisabled);
  register_command(673, cmd_menuitemusable);
}
