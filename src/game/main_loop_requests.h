// What built-in commands, text boxes, menus, battles and doors ask of the
// main loop: each is left here and carried out at a fixed step of the next
// tick. Booleans are -1 / 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern int32_t textbox_request;        // box number, 0 none
extern int32_t door_request;           // door + 1, 0 none
extern int32_t door_request_fade;      // -1 fade, 0 no fade
extern int32_t battle_request;         // formation + 1, 0 none
extern int32_t map_request;            // -1 when a script changed the map
extern int32_t npc_use_request;        // NPC instance + 1, 0 none
extern int32_t load_request;           // save slot counted from 1, 0 none
extern std::string load_request_arg;   // "quick" or ""
extern int32_t leave_game_request;     // end the game
extern int32_t restart_request;        // start a new game
extern std::vector<int32_t> restart_args;
extern std::string run_game_request;   // path of a game to run, "" none
extern int32_t gameover_flag;          // the party has died
extern int32_t death_check_request;
// +1 per tick in which scripts ran.
extern int32_t main_loop_tick_counter;

// Every request back to none (a new game, tests).
void clear_main_loop_requests();
