// The title loop: a clean game state per pass, the title screen and load
// menu, then a new game before the main loop takes over.
#include <algorithm>
#include <string>

#include "backends/audio.h"
#include "backends/pacing.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "gamedata/formations.h"
#include "game/auto_tags.h"
#include "game/commandline.h"
#include "game/needs_battle.h"
#include "game/needs_debug.h"
#include "game/needs_menus.h"
#include "game/needs_script.h"
#include "game/exit.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "game/needs_savegame.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/needs_game.h"
#include "gamedata/item_tags.h"
#include "gamedata/palettes.h"
#include "gfx/fades.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "storage/folders.h"

namespace {

constexpr int kGenTitleMusic = 2;
constexpr int kGenNewGameScript = 41;
constexpr int kGenMasterPalette = 78;
constexpr int kGenTickMs = 198;
constexpr int kGenStartingHero = 206;
constexpr int kGenStartingTextbox = 207;
constexpr int kOptionSkipTitle = 11;
constexpr int kOptionSkipLoad = 12;
constexpr int kOptionKeepMusic = 40;
constexpr int kUIFadeoutNewGame = 43;
constexpr int kUIFadeoutLoadGame = 44;
constexpr int kUIFadeoutQuit = 46;

int32_t ui_colour(int k) { return k >= 0 && k < static_cast<int>(uilook.size()) ? uilook[k] : 0; }

void fade_to_ui(int k) {
  if (graphics_layer_up()) fadeout_to_master_colour(ui_colour(k), 500);
}

void queue_music_stop() {
  if (preference_bit(kOptionKeepMusic)) return;
  music_change_countdown = 2;
  music_change_song = -1;
}

void reset_main_loop_fields() {
  textbox_request = 0;
  door_request = 0;
  battle_request = 0;
  map_request = 0;
  npc_use_request = 0;
  load_request = 0;
  load_request_arg.clear();
  player_chose_quit = false;
  gameover_flag = false;
  death_check_request = false;
  leave_game_request = false;
}

void reset_title_pass_state() {
  reset_main_loop_fields();
  start_game_menus(add_trailing_slash(workingdir));
  free_camera_on = 0;
  gam.walk_through_walls = 0;
  debug_modes_off_for_title_pass();
  last_formation = -1;
  // Battles and scripts change the enemies and formations of this play
  // only: every pass starts from the game's own lumps.
  copy_battle_data_to_tmp();
  // The automatic hero and item tags read these tables on every change to
  // the party or the inventory.
  load_spec_tag_caches();
  reset_vehicle_state();
  game_palette_active = true;
}

// The restart handling of a new game that skips both screens.
void restart_into_new_game() {
  restart_request = false;
  queue_music_stop();
}

}  // namespace

void play_opened_game() {
  while (title_pass()) {
    main_loop();
    if (!after_main_loop()) break;
  }
  // What follows belongs to no game until the next one opens: the quit
  // game's log ends here.
  suspend_debug_log();
  debugline("...Quit the game.");
  quit_game();
}

bool title_pass() {
  current_master_palette = gen[kGenMasterPalette];
  load_master_and_uicolors(gen[kGenMasterPalette]);
  setdrawpalette(master_palette);
  set_speedcontrol(gen[kGenTickMs]);
  set_animation_framerate(gen[kGenTickMs]);
  init_new_game_state();
  reset_title_pass_state();
  if (get_general_reld_bool("/mouse/show_cursor")) show_cursor_now();

  bool new_game = false;
  bool load_menu = true;
  if (restart_request) {
    restart_into_new_game();
    new_game = true;
    load_menu = false;
  } else {
    queue_fade_in(0, false);
    setdrawpalette(master_palette);
    if (preference_bit(kOptionSkipTitle)) {
      if (preference_bit(kOptionSkipLoad)) {
        restart_into_new_game();
        new_game = true;
        load_menu = false;
      } else {
        if (gen[kGenTitleMusic] > 0) wanted_song_play(gen[kGenTitleMusic] - 1);
        if (graphics_layer_up()) clear_page(vpage);
      }
    } else {
      if (!title_screen()) return false;
      if (preference_bit(kOptionSkipLoad)) {
        restart_into_new_game();
        new_game = true;
        load_menu = false;
      }
    }
  }
  if (load_menu) {
    const int32_t slot = pick_load_slot(true, false);
    restart_request = false;
    queue_music_stop();
    if (slot == -2) {
      fade_to_ui(kUIFadeoutQuit);
      return false;
    }
    if (slot >= 0) {
      fade_to_ui(kUIFadeoutLoadGame);
      // A slot that cannot be read is reported and a new game starts.
      if (begin_loadgame(slot, "")) {
        doloadgame(slot, "");
        enter_main_loop();
        return true;
      }
    }
    new_game = true;
  }
  // The "scriptlog" option gives every game a fresh log; so does logging
  // switched on by the debug key.
  if (cmdline.script_logging) script_logging = true;
  if (script_logging) start_script_log();
  if (new_game) start_new_game();
  enter_main_loop();
  return true;
}

void start_new_game() {
  fade_to_ui(kUIFadeoutNewGame);
  if (graphics_layer_up()) {
    clear_page(dpage);
    clear_page(vpage);
  }
  addhero(gen[kGenStartingHero], 0, -1, -1, 0);
  textbox_request = gen[kGenStartingTextbox];
  if (gen[kGenNewGameScript] >= 1) {
    trigger_script(gen[kGenNewGameScript], static_cast<int32_t>(restart_args.size()), true,
                   "newgame", "", mainFibreGroup, 0);
    for (size_t i = 0; i < restart_args.size(); ++i)
      trigger_script_arg(static_cast<int32_t>(i), restart_args[i], "custom arg");
  }
  restart_args.clear();
  prepare_map_no_battle(false, false);
}

void enter_main_loop() {
  begin_frame_timing_if_profiling();
  fade_in_pending = true;
  fade_in_delay = 0;
  fade_in_cancelable = false;
  setdrawpalette(master_palette);
  // Tags and what depends on them start consistent.
  eval_hero_tags();
  watch_npc_visibility_tags();
  update_menu_items();
  update_achievements_from_tags();
  hero_step(-1);
  setkeys(false);
}
