/*
 * Stores a menu and its items as fixed-size records, record r starting at r * size + 1 in its
 * file. The first word of an item record is its menu's number plus one, so 0 marks it free. Saving
 * the items frees the menu's old records, fills free ones from the start of the file and then
 * appends, with gen[81] as the index of the last item record.
 */
#include "menus/menu_save.h"

#include <algorithm>

#include "core/needs_gamedata.h"  // gen, readglobalstring
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {

// Reduces a nonzero flag to a single bit: -1 at bit 2 becomes 4, not a word full of ones.
int32_t flag_bit(int32_t value, int bit) { return value ? (1 << bit) : 0; }

}  // namespace

void save_menu_record(const MenuFiles& files, const MenuDef& menu, int32_t record) {
  if (record < 0) return;
  int fh = 0;
  if (OPENFILE(files.menus_file, FOR_BINARY | ACCESS_READ_WRITE, fh) == FILE_OK) {
    file_seek(fh, int64_t(record) * getbinsize(5) + 1);
    write_fixed_string(fh, 20, menu.name);
    // The words are written one after another from the current position, so their order is the
    // file format. Anchors and alignment are stored one lower than in memory: 0 is written as -1.
    const int32_t words[] = {menu.box_style,        menu.text_color,     menu.max_rows,
                             menu_flags_to_bits(menu), menu.offset.x,     menu.offset.y,
                             menu.anchor_horiz - 1, menu.anchor_vert - 1, menu.text_align - 1,
                             menu.min_chars,        menu.max_chars,      menu.border,
                             menu.on_close_script,  menu.cancel_menu,    0,
                             menu.item_spacing,     menu.disabled_color};
    for (int32_t word : words) write_int16_at(fh, -1, word);
    file_close(fh);
  }
  save_menu_items(files, menu, record);
}

void save_menu_item_record(int fnum, const MenuDefItem& item, int32_t slot, int32_t menu_record,
                           int32_t position) {
  file_seek(fnum, int64_t(slot) * getbinsize(6) + 1);
  write_int16_at(fnum, -1, menu_record + 1);
  write_fixed_string(fnum, 38, item.caption);
  const int32_t words[] = {position, item.type, item.subtype, item.enable_tag1, item.enable_tag2,
                           item.set_tag, item.toggle_tag,
                           flag_bit(item.hide_disabled, 0) | flag_bit(item.close_on_select, 1) |
                               flag_bit(item.skip_close_script, 2)};
  for (int32_t word : words) write_int16_at(fnum, -1, word);
  // Exactly three words are written whatever the length of extra: missing ones become 0 and
  // further ones are left out, which keeps the later fields in place.
  for (size_t k = 0; k < 3; ++k) write_int16_at(fnum, -1, k < item.extra.size() ? item.extra[k] : 0);
  write_int16_at(fnum, -1, item.col);
  write_int16_at(fnum, -1, item.disabled_col);
}

void save_menu_items(const MenuFiles& files, const MenuDef& menu, int32_t record) {
  int fh = 0;
  if (OPENFILE(files.items_file, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) return;
  const int64_t size = getbinsize(6);
  const MenuDefItem blank;
  for (int32_t i = 0; i <= gen[81]; ++i) {
    // Old records are freed before any are filled, so the menu can reuse its own space and a
    // shortened list leaves no leftovers.
    if (read_short_at(fh, i * size + 1) == record + 1) save_menu_item_record(fh, blank, i, -1, 0);
  }
  size_t next = 0;
  const size_t count = menu.item_list.size();
  for (int32_t j = 0; j <= gen[81] && next < count; ++j) {
    if (read_short_at(fh, j * size + 1) != 0) continue;
    // The position is stored in the record because slots follow the free space, not the list
    // order.
    save_menu_item_record(fh, *menu.item_list[next], j, record, int32_t(next));
    ++next;
  }
  for (; next < count; ++next) {
    // Raised first, so that it names the new slot: with gen[81] at 9 the item goes to slot 10.
    gen[81] += 1;
    save_menu_item_record(fh, *menu.item_list[next], gen[81], record, int32_t(next));
  }
  file_close(fh);
}

void create_default_main_menu(MenuDef& menu, bool separate_sound_items) {
  for (int subtype : {0, 1, 2, 3, 6}) append_menudef_item(menu, "", 1, subtype);
  for (int subtype : {7, 8, 16, 17}) {
    append_menudef_item(menu, "", 1, subtype);
    // update_menu_item can disable these four subtypes by itself, 7 and 8 from the map and 16 and
    // 17 from the window state.
    menu.item_list.back()->hide_disabled = -1;
  }
  if (separate_sound_items) {
    append_menudef_item(menu, "", 1, 18);
    append_menudef_item(menu, "", 1, 19);
  } else {
    append_menudef_item(menu, readglobalstring(69, "Volume", 10), 1, 18);
  }
  append_menudef_item(menu, "", 1, 10);
  menu.translucent = -1;
  menu.min_chars = 14;
}
