/*
 * Puts the game's records, the main loop's requests and the command line settings back to start
 * values by direct assignment. The three resets are separate, so a test calls those whose state it
 * touches.
 */
#include "support/game_state_hooks.h"

#include "game/commandline.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "gamedata/needs_game.h"

void reset_game_state_records() {
  gam = GameState{};
  gold = 0;
  clean_inventory();
  herow.fill(HeroWalker{});
  random_battle_countdown = 0;
}

void clear_main_loop_requests() {
  // Zero means no request in these numbers; text arguments are cleared alongside, so none is left
  // for a later request.
  textbox_request = door_request = door_request_fade = battle_request = 0;
  map_request = npc_use_request = load_request = 0;
  load_request_arg.clear();
  death_check_request = gameover_flag = leave_game_request = restart_request = false;
  restart_args.clear();
  run_game_request.clear();
  player_chose_quit = false;
  gameplay_tick_count = 0;
}

void reset_commandline_settings() { cmdline = CommandLineSettings{}; }
