// What the game-data upgrader asks of the menus (gamedata/needs_menus.h).
#include "gamedata/needs_menus.h"

#include "menus/menu_save.h"
#include "menus/textbox.h"
#include "menus/textbox_save.h"

// Loads the record, zeroes the listed fields and writes it back. Loading first matters: fields not
// listed here, which would otherwise be saved with defaults, keep their stored values.
void flush_new_textbox_fields(int32_t number) {
  TextBox box;
  LoadTextBox(box, number);
  box.money_condition = box.money_change = 0;
  box.door_condition = box.door = 0;
  box.item_condition = box.item_change = 0;
  box.has_choices = box.no_box = box.opaque = box.restore_music = 0;
  box.choice_caption = {};
  box.choice_tag = {};
  box.menu_condition = box.vertical_pos = box.shrink = box.text_color = 0;
  box.box_style = box.backdrop = box.music = box.menu_record = 0;
  box.game_condition = box.delete_slot = box.save_slot = box.load_slot = 0;
  SaveTextBox(box, number);
}

void write_default_menu_file(const std::string& menus_file, const std::string& items_file,
                             bool separate_sound_items) {
  MenuDef menu;
  create_default_main_menu(menu, separate_sound_items);
  // Stored as record 0. The default menu exists only in memory until this call writes it to the
  // two files.
  save_menu_record(MenuFiles{menus_file, items_file}, menu, 0);
}
