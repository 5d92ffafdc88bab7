// Carrying out a menu item: the screen, menu, text box, script or setting it
// names, its tag effects and its closing rule.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "menus/menu_def.h"
#include "menus/needs_script.h"

// Returns whether the item is actionable; slot is its menu's stack slot.
bool activate_menu_item(MenuDefItem& item, int32_t slot);
// The arguments a script item passes (with_handle: the menu allows gameplay).
std::vector<ScriptArgument> menu_script_arguments(const MenuDefItem& item, bool with_handle);
// The quit confirmation; asks the main loop to quit when the player agrees.
void verify_quit();

// The party screens and pickers that items open (built with the party screens).
// The item screen returns a text box to show (0 none).
int32_t item_screen();
// A hero picker titled caption: the party slot, -1 when cancelled.
int32_t onwho(const std::string& caption);
void spells_screen(int32_t slot);
void status_screen(int32_t slot);
void equip_screen(int32_t slot);
void hero_swap_menu(bool team_mode);
// The map overview with a marker on the map pixel pos; without pos, the
// party leader's.
void minimap_screen(XYPair pos);
void minimap_screen();
// Save and load pickers of the menus and shops: a slot (from 0), or
// negative when cancelled or nothing can be loaded.
int32_t picksave();
int32_t pickload();
void savegame(int32_t slot);
