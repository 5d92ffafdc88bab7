// What the last battle returned, kept in the game state for the map's
// after-battle script.
#include "game/game_state.h"
#include "menus/needs_game.h"

void set_last_battle_result(bool won) { gam.last_battle_result = won ? 1 : 0; }
