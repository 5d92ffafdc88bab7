// What the built-in commands ask of save games and the storefront client
// (src/savegame).
#pragma once
#include <cstdint>
#include <string>

// The last save slot used (0 none, else 1..1000), as "lastsaveslot" reads it.
void set_last_save_slot(int32_t slot);
// Shows value under key in the storefront's rich presence; "" clears it.
void steam_set_rich_presence(const std::string& key, const std::string& value);

// ---- Save slots as the save and load commands reach them (slots from 0) ----
// Writes the game into the slot; false (logged) when nothing was written.
bool savegame(int slot, const std::string& prefix);
// The last save slot used, as lastsaveslot reads it.
int32_t last_save_slot();
bool save_slot_used(int slot, const std::string& prefix);
void erase_save_slot(int slot);
// Sets globals first..last from the slot's save (0 where it holds none).
void load_slot_globals(int slot, int first, int last);
bool savegame_globals_only(int slot, int first, int last);
// The save menu: the slot chosen (from 0), -2 cancelled.
int pick_save_slot();
// The load menu (with "NEW GAME" and "EXIT" when at_title): the slot chosen
// (from 0), -1 new game or nothing to load, -2 cancelled or exit.
int pick_load_slot(bool at_title, bool refuse_sound);
