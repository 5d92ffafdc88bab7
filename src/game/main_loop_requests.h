// The main loop's requests and flags: what scripts, text boxes, battles and
// menus leave for the next tick to carry out at its fixed point, and the
// state of the queued fade-in and music change. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

extern int32_t textbox_request;      // box number, 0 none
extern int32_t door_request;         // door + 1, 0 none
extern int32_t door_request_fade;    // -1 fade, 0 no fade
extern int32_t battle_request;       // formation + 1, 0 none
extern int32_t map_request;          // -1 when a script changed the map
extern int32_t npc_use_request;      // NPC instance + 1, 0 none
extern int32_t load_request;         // save slot + 1, 0 none
extern std::string load_request_arg; // "quick" or ""
extern bool death_check_request;
extern bool gameover_flag;
extern bool leave_game_request;
extern bool restart_request;
extern std::vector<int32_t> restart_args;
extern std::string run_game_request; // a game path, "" none
extern bool player_chose_quit;

extern bool fade_in_pending;
extern int32_t fade_in_delay;
extern bool fade_in_cancelable;
extern bool fading_in;
extern int32_t music_change_countdown;
extern int32_t music_change_song;    // negative: stop
extern bool gameplay_paused;
extern bool text_input_wanted;
// +1 per tick in which scripts ran.
extern int32_t gameplay_tick_count;
