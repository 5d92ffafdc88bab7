// The save folder of the current game and its slot files: "<prefix><slot>.rsav"
// in `savedir`, and the old binary save file "<save name>.sav" beside the
// game. Slots count from 0 here; scripts and text boxes count from 1.
#pragma once
#include <cstdint>
#include <string>

extern std::string savedir;         // no trailing separator
extern std::string old_savefile;    // the old binary save file's path
extern int32_t lastsaveslot;        // last normal slot saved or loaded + 1, 0 none

// Sets savedir and old_savefile for the open game and creates the folder.
void init_save_folder();
// The per-user settings subfolder for a save name, with a trailing "/",
// created when missing; the game's own settings folder for "".
std::string settings_game_folder(const std::string& save_name);
// The game's save name: "saved_games"/"savename" of the general settings
// with unsafe characters removed, else the game's short name.
std::string game_save_name();

// The normal slot count: gen(197), or 4 when it is 0.
int normal_save_slot_count();
// A slot that the menus list and lastsaveslot follows: no prefix, 0-999,
// below the slot count.
bool is_normal_save_slot(int slot, const std::string& prefix);
// True when prefix names no folder.
bool save_prefix_ok(const std::string& prefix);
std::string save_slot_file(int slot, const std::string& prefix = "");

bool save_slot_used(int slot, const std::string& prefix = "");
bool new_save_slot_used(int slot, const std::string& prefix = "");
int new_count_used_save_slots();
int count_used_save_slots();
void erase_save_slot(int slot);
void load_slot_globals(int slot, int first, int last);
void new_load_globals_only(int slot, int first, int last);
