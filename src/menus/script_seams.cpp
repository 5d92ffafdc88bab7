// What the built-in script commands ask of the open menus and the text box
// (script/needs_menus.h).
#include <string>

#include "core/needs_gamedata.h"
#include "gamedata/needs_game.h"
#include "menus/menu_activate.h"
#include "menus/menu_def.h"
#include "menus/menu_stack.h"
#include "menus/textbox.h"
#include "menus/box_styles.h"
#include "script/needs_menus.h"

// Answers script commands about open menus, their items and the text box. Handles are first turned
// into indexes by a linear search, and the functions that act on a menu or item then take those
// indexes unchecked. Such indexes hold only while the stack and its items stay unchanged, so look
// them up again after a change. A menu handle that is not found gives -1.
int32_t script_open_menu_of_handle(int32_t handle) {
  for (size_t i = 0; i < menus.size(); ++i)
    if (menus[i]->handle == handle) return int32_t(i);
  return -1;
}

// menu and item are written only when the handle is found. item is an index into items, which is
// not the same as a position in item_list.
bool script_menu_item_of_handle(int32_t handle, int32_t& menu, int32_t& item) {
  for (size_t m = 0; m < menus.size(); ++m) {
    const auto& items = menus[m]->items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i]->handle == handle) {
        menu = int32_t(m);
        item = int32_t(i);
        return true;
      }
    }
  }
  return false;
}

int32_t script_open_menu_record(int32_t slot) {
  // Checks the slot itself, so a -1 from a failed handle search can be passed straight in and
  // comes back as -1.
  if (slot < 0 || slot >= int32_t(menus.size())) return -1;
  return menus[size_t(slot)]->record;
}

bool script_textbox_showing() { return txt.showing; }
int32_t script_textbox_number() { return txt.box_number; }
// The NPC whose use showed the box on screen.
int32_t script_talking_npc() {
  return txt.showing ? textbox_speaker_npc : -1;
}
void script_show_textbox_now(int32_t box) { loadshowtextbox(box); }
// With no box on screen there is nothing to close: the last box's
// after-actions must not run again.
void script_advance_textbox() {
  if (txt.showing) after_textbox_actions();
}
bool script_mouse_advances_textbox() { return via_mouse_textbox_advance(); }

std::string script_textbox_line(int32_t box, int32_t line) {
  TextBox record;
  // Reads the box's record afresh by number, so it does not depend on which box is showing. A line
  // out of range gives an empty string.
  LoadTextBox(record, box);
  if (line < 0 || line >= int32_t(record.text.size())) return "";
  return record.text[size_t(line)];
}

std::string script_textbox_text(int32_t box) {
  TextBox record;
  LoadTextBox(record, box);
  return textbox_lines_joined(record, "\n");
}

int32_t script_special_slice_ticks(Slice* container, int32_t frame_group) {
  return special_slice_ticks(container, frame_group);
}

void script_use_menu_item(int32_t menu, int32_t item) {
  activate_menu_item(*menus[size_t(menu)]->items[size_t(item)], menu);
}

// Hidden items count as well; a position out of range gives 0 instead of a handle.
int32_t script_menu_item_at(int32_t slot, int32_t position) {
  const MenuDef& m = *menus[size_t(slot)];
  if (position < 0 || position >= int32_t(m.item_list.size())) return 0;
  return m.item_list[size_t(position)]->handle;
}

int32_t script_menu_item_position(int32_t menu, int32_t item) {
  const MenuDef& m = *menus[size_t(menu)];
  const MenuDefItem* wanted = m.items[size_t(item)];
  // Matches by address, not by handle or caption, to turn an index into items into a position in
  // item_list.
  for (size_t i = 0; i < m.item_list.size(); ++i)
    if (m.item_list[i].get() == wanted) return int32_t(i);
  return -1;
}

int32_t script_menu_item_count(int32_t slot, bool shown_only) {
  const MenuDef& m = *menus[size_t(slot)];
  if (!shown_only) return int32_t(m.item_list.size());
  int32_t count = 0;
  for (const auto& item : m.item_list)
    if (menu_item_visible(*item)) ++count;
  return count;
}

ScriptMenuItemState script_menu_item_state(int32_t menu, int32_t item) {
  MenuDefItem& it = *menus[size_t(menu)]->items[size_t(item)];
  // The update must come before the return, so that all three answers describe the item's current
  // state.
  update_menu_item(it);
  return {menu_item_visible(it), it.unselectable != 0, it.disabled != 0};
}
