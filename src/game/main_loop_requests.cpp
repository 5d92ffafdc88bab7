/*
 * Defines the state through which game code asks the main loop for work, so that the loop acts at
 * its own fixed points. The references at the end are second names for the same variables, so a
 * write through either is seen by both.
 */
#include "game/main_loop_requests.h"

#include "game/game_state.h"
#include "game/needs_debug.h"
#include "menus/needs_game.h"

int32_t textbox_request = 0;
int32_t door_request = 0;
int32_t door_request_fade = 0;
int32_t battle_request = 0;
int32_t map_request = 0;
int32_t npc_use_request = 0;
int32_t load_request = 0;
std::string load_request_arg;
bool death_check_request = false;
bool gameover_flag = false;
bool leave_game_request = false;
bool restart_request = false;
std::vector<int32_t> restart_args;
std::string run_game_request;
bool player_chose_quit = false;

bool fade_in_pending = false;
int32_t fade_in_delay = 0;
bool fade_in_cancelable = false;
bool fading_in = false;
int32_t music_change_countdown = 0;
int32_t music_change_song = -1;
bool gameplay_paused = false;
bool text_input_wanted = false;
int32_t gameplay_tick_count = 0;

// What the menus and text boxes change of the game (menus/needs_game.h).

int32_t& party_money = gold;
bool& quit_game_request = leave_game_request;
int32_t& load_game_request = load_request;
int32_t& free_camera_mode = free_camera_on;

// Only records the door: door 0 is stored as 1, since 0 means none, and a later call replaces one
// still waiting.
void usedoor(int32_t door) {
  door_request = door + 1;
  door_request_fade = -1;
}
