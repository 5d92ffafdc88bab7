// What the game flow and the party code ask of save games and achievements
// (src/savegame).
#pragma once
#include <cstdint>

// Achievements that follow tags are brought up to date after tags changed.
void update_achievements_from_tags();

// What a new game or a load starts from: no last slot, an empty inventory,
// the starting money, walking speed 4, the party at the starting position
// facing down, script strings in their default colour.
void init_new_game_state();
// The load menu of the title: a slot number, -1 for a new game, -2 to quit.
int32_t pick_load_slot(int32_t default_slot, int32_t cursor);
