// What the last battle returned, kept in the game state for the map's
// after-battle script.
#include "game/game_state.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/needs_game.h"
#include "menus/needs_game.h"

void set_last_battle_result(bool won) { gam.last_battle_result = won ? 1 : 0; }

// The battle replaced the screen: the map comes back as after any battle
// (its after-battle script queued), and the screen fades in a tick later.
void after_battle_map_refresh() {
  prepare_map(-1, 0);
  queue_fade_in(1, false);
}
