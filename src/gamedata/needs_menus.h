// What the game-data library asks of the menus (src/menus): the defaults of
// a hero's battle-menu entry.
#pragma once

namespace Reload {
struct Node;
}

// Gives a "menu" entry node each of "caption" (""), "color", "enable_tag1",
// "enable_tag2", "hide_disabled" and "exclude_auto_battle" (0) it lacks.
void fill_battle_menu_defaults(Reload::Node* menu);

#include <cstdint>
#include <string>

// For the upgrader of old games, whose text boxes and menus the menus own:
// Reads text box `box` and writes it back with the fields that games before
// June 1999 did not have cleared (conditions 13 to 18, the first four flags,
// both choices, the menu and layout words 192 to 199 and the save-slot words
// 207 to 210); the lines, the other conditions and flags and the portrait
// and sound words are kept.
void flush_new_textbox_fields(int32_t box);
// Writes the default main menu as record 0 of menus_file, its items into
// items_file (free records first, then past gen(81), which grows);
// separate_sound_items gives music and sound volume items of their own.
void write_default_menu_file(const std::string& menus_file, const std::string& items_file,
                             bool separate_sound_items);
