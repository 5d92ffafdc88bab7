// What the text boxes and menus ask of save games and achievements
// (src/savegame).
#pragma once
#include <cstdint>

// The save-slot actions of a text box (delete, save, load).
void delete_save_load_for_textbox(int32_t delete_slot, int32_t save_slot, int32_t load_slot);
// Achievements that follow tags are brought up to date.
void update_achievements_from_tags();
// The save menu: the slot to save into (from 0), or -2 when cancelled.
int pick_save_slot();
// The load menu: the slot to load (from 0); -1 new game (at_title) or
// nothing to load, -2 cancelled or exit.
int pick_load_slot(bool at_title, bool refuse_sound);
