// The open-menu stack as the scripts' menu commands drive it: opening and
// closing, settings by offset number, items added, removed, swapped,
// captioned and selected (script/needs_menus.h).
#include <algorithm>
#include <string>

#include "menus/equip_screen.h"
#include "menus/menu_activate.h"
#include "menus/menu_def.h"
#include "menus/menu_draw.h"
#include "menus/menu_stack.h"
#include "menus/menu_state.h"
#include "menus/shop_screens.h"
#include "menus/team_screen.h"
#include "script/needs_menus.h"

namespace {

// Gives scripts access to the open menus by slot, the index that menus and mstates share. Integer
// settings go through tables that turn an offset into a field pointer, while packed flags and an
// item's extra values are handled before the table is asked. Edits made here to settings or items
// mark the menu's state through need_update. An item index refers to items and a position refers
// to item_list; the two must not be mixed. Slots and item indexes are used unchecked, so they must
// be valid on entry.
MenuDef& menu_at(int32_t slot) { return *menus[size_t(slot)]; }
void needs_update(int32_t slot) { mstates[size_t(slot)].need_update = -1; }

// The anchor and alignment settings are bytes that scripts see minus one.
int32_t byte_out(int32_t stored) { return int32_t(uint8_t(stored)) - 1; }
// The inverse of byte_out, cut to 8 bits: -1 is stored as 0 and 1 as 2. A value of 255 wraps to 0
// and so reads back as -1.
int32_t byte_in(int32_t value) { return int32_t(uint8_t(value + 1)); }

// Offset 15 has no field here because it is a set of packed flags; the read and write functions
// deal with it first. Null means the offset is not a setting.
int32_t* menu_word(MenuDef& m, int32_t offset) {
  switch (offset) {
    case 12: return &m.box_style;
    case 13: return &m.text_color;
    case 14: return &m.max_rows;
    case 16: return &m.offset.x;
    case 17: return &m.offset.y;
    case 18: return &m.anchor_horiz;
    case 19: return &m.anchor_vert;
    case 20: return &m.text_align;
    case 21: return &m.min_chars;
    case 22: return &m.max_chars;
    case 23: return &m.border;
    case 24: return &m.on_close_script;
    case 25: return &m.cancel_menu;
    case 27: return &m.item_spacing;
    case 28: return &m.disabled_color;
    default: return nullptr;
  }
}
// These are anchor_horiz, anchor_vert and text_align in menu_word, the settings that need byte_in
// and byte_out; keep the range in step with that table.
bool is_byte_offset(int32_t offset) { return offset >= 18 && offset <= 20; }

// Offsets 28 to 31 yield null here, since the flags and the extra values are not single int32_t
// fields. Callers must test for those offsets before they come here.
int32_t* item_word(MenuDefItem& it, int32_t offset) {
  switch (offset) {
    case 22: return &it.type;
    case 23: return &it.subtype;
    case 24: return &it.enable_tag1;
    case 25: return &it.enable_tag2;
    case 26: return &it.set_tag;
    case 27: return &it.toggle_tag;
    case 32: return &it.col;
    case 33: return &it.disabled_col;
    default: return nullptr;
  }
}

}  // namespace

int32_t script_menu_count() { return int32_t(menus.size()); }
int32_t script_menu_handle(int32_t slot) { return menu_at(slot).handle; }

// Setting allow_gameplay through topmenu relies on add_open_menu leaving the new menu on top, so
// nothing may reorder the stack between the two lines.
int32_t script_open_menu(int32_t record, bool allow_duplicate) {
  const int32_t handle = add_open_menu(record, allow_duplicate);
  if (record == -1) menu_at(topmenu).allow_gameplay = -1;
  return handle;
}
void script_close_menu(int32_t slot, bool run_close_script) { remove_menu(slot, run_close_script); }
void script_bring_menu_forward(int32_t slot) { bring_menu_forward(slot); }
int32_t script_find_open_menu(int32_t record) { return find_menu_id(record); }

// On an unknown offset the result is false and value keeps what the caller had in it.
bool script_read_menu_int(int32_t slot, int32_t offset, int32_t& value) {
  MenuDef& m = menu_at(slot);
  if (offset == 15) {
    value = menu_flags_to_bits(m);
    return true;
  }
  int32_t* word = menu_word(m, offset);
  if (!word) return false;
  value = is_byte_offset(offset) ? byte_out(*word) : *word;
  return true;
}

bool script_write_menu_int(int32_t slot, int32_t offset, int32_t value) {
  MenuDef& m = menu_at(slot);
  if (offset == 15) {
    menu_bits_to_flags(m, value);
  } else if (int32_t* word = menu_word(m, offset)) {
    *word = is_byte_offset(offset) ? byte_in(value) : value;
  } else {
    // Leaves before needs_update, so a refused write does not mark the menu.
    return false;
  }
  needs_update(slot);
  return true;
}

bool script_read_menu_item_int(int32_t menu, int32_t item, int32_t offset, int32_t& value) {
  MenuDefItem& it = *menu_at(menu).items[size_t(item)];
  if (offset == 28) {
    // The fields hold 0 or nonzero and are packed as 1, 2 and 4: an item with hide_disabled and
    // skip_close_script set reads as 5.
    value = (it.hide_disabled ? 1 : 0) | (it.close_on_select ? 2 : 0) | (it.skip_close_script ? 4 : 0);
    return true;
  }
  if (offset >= 29 && offset <= 31) {
    const size_t k = size_t(offset - 29);
    // extra may be shorter than three entries. A missing entry reads as 0, and reading does not
    // grow the array.
    value = k < it.extra.size() ? it.extra[k] : 0;
    return true;
  }
  int32_t* word = item_word(it, offset);
  if (!word) return false;
  value = *word;
  return true;
}

bool script_write_menu_item_int(int32_t menu, int32_t item, int32_t offset, int32_t value) {
  MenuDefItem& it = *menu_at(menu).items[size_t(item)];
  if (offset == 28) {
    // Set flags are stored as -1. Writing 5 sets hide_disabled and skip_close_script and clears
    // close_on_select; bits above 4 are dropped.
    it.hide_disabled = (value & 1) ? -1 : 0;
    it.close_on_select = (value & 2) ? -1 : 0;
    it.skip_close_script = (value & 4) ? -1 : 0;
  } else if (offset >= 29 && offset <= 31) {
    const size_t k = size_t(offset - 29);
    // Grows just far enough: writing offset 31 to an empty extra gives k = 2 and three entries,
    // the first two 0.
    if (it.extra.size() <= k) it.extra.resize(k + 1, 0);
    it.extra[k] = value;
  } else if (int32_t* word = item_word(it, offset)) {
    *word = value;
  } else {
    return false;
  }
  needs_update(menu);
  return true;
}

int32_t script_add_menu_item(int32_t slot) {
  MenuDef& m = menu_at(slot);
  append_menudef_item(m, "", 0, 0);
  // The new item is taken from the back of item_list, which depends on append_menudef_item adding
  // at the end. It gets its handle here, and that handle is what the script receives.
  MenuDefItem* added = m.item_list.back().get();
  added->handle = next_menu_item_handle();
  needs_update(slot);
  return added->handle;
}

TypedArray* script_menu_item_extra(int32_t menu, int32_t item) {
  return menu_at(menu).items[size_t(item)]->extra.holder();
}

void script_delete_menu_item(int32_t menu, int32_t item) {
  delete_menu_item_at(menu_at(menu), item);
  needs_update(menu);
}

std::string script_menu_item_caption(int32_t menu, int32_t item) {
  MenuDef& m = menu_at(menu);
  return get_menuitem_text(*m.items[size_t(item)], m);
}

void script_set_menu_item_caption(int32_t menu, int32_t item, const std::string& caption) {
  menu_at(menu).items[size_t(item)]->caption = caption;
  needs_update(menu);
}

// Looks up by position in item_list. 0 stands for no item, whether the position is out of range or
// the item is hidden and shown_only is set.
int32_t script_menu_item_by_position(int32_t slot, int32_t position, bool shown_only) {
  const MenuDef& m = menu_at(slot);
  if (position < 0 || position >= int32_t(m.item_list.size())) return 0;
  const MenuDefItem& it = *m.item_list[size_t(position)];
  if (shown_only && !menu_item_visible(it)) return 0;
  return it.handle;
}

int32_t script_selected_menu_item(int32_t slot) {
  const MenuDef& m = menu_at(slot);
  const int32_t pt = mstates[size_t(slot)].pt;
  // pt can lie outside the items, as when nothing is selected at -1; that and a hidden item both
  // give 0.
  if (pt < 0 || pt >= int32_t(m.items.size())) return 0;
  const MenuDefItem& it = *m.items[size_t(pt)];
  return menu_item_visible(it) ? it.handle : 0;
}

bool script_select_menu_item(int32_t menu, int32_t item) {
  MenuDefItem& it = *menu_at(menu).items[size_t(item)];
  // Refreshes the item first, so that unselectable is current when it is tested. A refusal leaves
  // the selection where it was.
  update_menu_item(it);
  if (it.unselectable) return false;
  mstates[size_t(menu)].pt = item;
  needs_update(menu);
  return true;
}

void script_swap_menu_items(int32_t menu_a, int32_t item_a, int32_t menu_b, int32_t item_b) {
  swap_menu_items(menu_at(menu_a), item_a, menu_at(menu_b), item_b);
  // Both menus changed, so both are marked; when they are the same menu the second call does no
  // harm.
  needs_update(menu_a);
  needs_update(menu_b);
}

// Compares the text from get_menuitem_text, not the raw caption, and needs an exact match. A
// negative start counts as 0, and the result is a position in item_list, or -1.
int32_t script_find_menu_item_caption(int32_t slot, const std::string& text, int32_t start, bool shown_only) {
  MenuDef& m = menu_at(slot);
  for (int32_t i = std::max(start, 0); i < int32_t(m.item_list.size()); ++i) {
    const MenuDefItem& it = *m.item_list[size_t(i)];
    if (shown_only && !menu_item_visible(it)) continue;
    if (get_menuitem_text(it, m) == text) return i;
  }
  return -1;
}

int32_t script_menu_item_at_pixel(int32_t x, int32_t y) {
  // Runs from the highest slot down, so a menu later in the stack wins where two overlap.
  for (int32_t slot = int32_t(menus.size()) - 1; slot >= 0; --slot) {
    const MenuState& state = mstates[size_t(slot)];
    // Only a menu drawn at least once knows where its rows are.
    if (!state.has_rect || state.spacing <= 0) continue;
    const int row = rect_row_at_point(state.rect, XYPair{x, y}, state.spacing);
    if (row < 0) continue;
    // The row counts from the first one on screen: row 2 with top 4 is item 6.
    const int32_t index = row + state.top;
    // size is one less than the number of rows on screen, so top + size is itself a visible row
    // and must pass.
    if (index < state.first || index > state.last || index > state.top + state.size) continue;
    const MenuDef& m = menu_at(slot);
    if (index >= int32_t(m.items.size())) continue;
    const MenuDefItem& it = *m.items[size_t(index)];
    // The first menu with an item row under the point ends the search. A hidden item there gives 0
    // rather than letting the point fall through to a menu beneath.
    return menu_item_visible(it) ? it.handle : 0;
  }
  return 0;
}

// ---- The built-in screens ---------------------------------------------------------
void script_shop_screen(int32_t shop_number) { shop(shop_number); }
void script_status_screen(int32_t slot) { status_screen(slot); }
void script_spells_screen(int32_t slot) { spells_screen(slot); }
void script_minimap_screen() { minimap_screen(); }
int32_t script_item_screen() { return item_screen(); }
void script_equip_screen(int32_t slot, bool allow_switching) { equip_screen(slot, allow_switching); }
void script_party_order_screen(bool team) { team_screen(team ? 1 : 0); }
