// Writing menu definitions and their items back to "menus.bin" and
// "menuitem.bin", in the record forms that load_menu_def reads, and the
// default main menu of a game that has none.
#pragma once
#include <cstdint>
#include <string>

#include "menus/menu_def.h"

// Writes menu as record `record` of the menus file, then its items.
void save_menu_record(const MenuFiles& files, const MenuDef& menu, int32_t record);
// Frees the records of the items file that belong to record, then writes the
// menu's items in list order into free records, appending past gen(81)
// (which grows) when no free record is left.
void save_menu_items(const MenuFiles& files, const MenuDef& menu, int32_t record);
// One item record at slot of the open items file; menu_record -1 makes a
// free record.
void save_menu_item_record(int fnum, const MenuDefItem& item, int32_t slot, int32_t menu_record,
                           int32_t position);
// The default main menu: the special screens, volume (one item, or music
// and sound items when separate_sound_items) and quit.
void create_default_main_menu(MenuDef& menu, bool separate_sound_items);
