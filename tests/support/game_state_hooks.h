// Resets of the game's records and the main loop's requests, for the tests:
// each puts them back to their start-of-program values.
#pragma once

// Every record of the game in progress (game/game_state.h, the party's
// walkers, the battle countdown) back to its start-of-program value.
void reset_game_state_records();

// Every request of the main loop back to none.
void clear_main_loop_requests();

// The command line's settings back to their start-up values.
void reset_commandline_settings();
