#include "game/main_loop_requests.h"

int32_t textbox_request = 0;
int32_t door_request = 0;
int32_t door_request_fade = 0;
int32_t battle_request = 0;
int32_t map_request = 0;
int32_t npc_use_request = 0;
int32_t load_request = 0;
std::string load_request_arg;
int32_t leave_game_request = 0;
int32_t restart_request = 0;
std::vector<int32_t> restart_args;
std::string run_game_request;
int32_t gameover_flag = 0;
int32_t death_check_request = 0;
int32_t main_loop_tick_counter = 0;

void clear_main_loop_requests() {
  textbox_request = door_request = door_request_fade = battle_request = 0;
  map_request = npc_use_request = load_request = 0;
  load_request_arg.clear();
  leave_game_request = restart_request = 0;
  restart_args.clear();
  run_game_request.clear();
  gameover_flag = death_check_request = 0;
  main_loop_tick_counter = 0;
}
