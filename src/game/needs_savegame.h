// What the game flow and the party code ask of save games and achievements
// (src/savegame).
#pragma once
#include <cstdint>
#include <string>

// Achievements that follow tags are brought up to date after tags changed.
void update_achievements_from_tags();
// Writes and closes the persistent-data document when it is open (a reset).
void release_persist_reld();
// Achievements: the game's definitions read at start-up ("-debug-achieve"
// logs their progress), progress forgotten at a reset.
void load_game_achievements();
void achievements_reset_state();
void achievements_enqueue_platform_reset();
// The Steam client link: started once at start-up (not for a test play of
// the editor), released at exit.
bool steam_init();
void steam_shutdown();

// What a new game or a load starts from: no last slot, an empty inventory,
// the starting money, walking speed 4, the party at the starting position
// facing down, script strings in their default colour.
void init_new_game_state();
// The load menu (at the title with "NEW GAME" and "EXIT"): a slot number, -1
// for a new game or nothing to load, -2 cancelled or quit.
int pick_load_slot(bool at_title, bool refuse_sound);

// ---- Save slots, as opening a game, the main loop and the title reach them ----
// Sets the save folder of the game just opened, creating it.
void init_save_folder();
// The number of used normal save slots (the old save file's when no slot
// file is used).
int count_used_save_slots();
// Reads a save slot before anything of the game in progress changes; false
// (reported: "Couldn't load save slot ...") when it cannot be loaded.
bool begin_loadgame(int slot, const std::string& prefix);
// Puts the slot read by begin_loadgame into the reset game, then fires the
// load-game script and prepares the saved map.
void doloadgame(int slot, const std::string& prefix);
// Deletes every map-state file of the working folder.
void delete_every_state_tempfile();
