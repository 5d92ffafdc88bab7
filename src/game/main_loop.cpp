// The main loop: one tick of the game per pass. Whatever replaces the map or
// the whole game is left as a request that a later pass carries out at its
// fixed point.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "backends/input_settings.h"
#include "backends/audio.h"
#include "backends/display_needs.h"
#include "backends/needs_game.h"
#include "backends/input_queries.h"
#include "backends/keyqueries.h"
#include "backends/pacing.h"
#include "backends/sfx.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_debug.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "core/random.h"
#include "game/needs_battle.h"
#include "game/needs_menus.h"
#include "gamedata/maps/map_lumps.h"
#include "menus/needs_game.h"
#include "game/needs_script.h"
#include "game/commandline.h"
#include "game/exit.h"
#include "game/hero_pathing.h"
#include "game/vehicles.h"
#include "game/world_map.h"
#include "game/walkabouts.h"
#include "backends/map_mouse.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "game/needs_savegame.h"
#include "game/map_screen.h"
#include "game/needs_debug.h"
#include "game/tmpdir.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "gfx/fades.h"
#include "gfx/palette.h"
#include "slices/slice_motion.h"

namespace {

constexpr int kGenSuspend = 44;
constexpr int kSuspendPlayer = 1;
constexpr int kSuspendBoxAdvance = 7;
constexpr int kSuspendTimers = 11;
constexpr int kTimersPlay = 0, kTimersUnderMenu = 2;
constexpr int kSuspendBoxChoice = 12;
constexpr int kSuspendWorld = 13;
constexpr int kGenDeathScript = 42;
constexpr int kGenPlayDays = 51;
constexpr int kGenPlayHours = 52;
constexpr int kGenPlayMinutes = 53;
constexpr int kGenPlaySeconds = 54;
constexpr int kGenMenuScript = 196;
constexpr int kGenMenuSound = 173;
constexpr int kGmapNoMenu = 379;
constexpr int kOptionSkipTitle = 11;
constexpr int kOptionSkipLoad = 12;
constexpr int kOptionKeepMusic = 40;
constexpr int kOptionOldDirectionTiebreak = 57;
constexpr int kUIFadeoutDeath = 45;
constexpr int kUIFadeoutLoadGame = 44;
// Categories of the frame-time profiler.
constexpr int kProfileSliceUpdates = 2, kProfileScreenUpdate = 6, kProfileScripts = 7, kProfileInput = 9;

bool save_slots_used() { return count_used_save_slots() > 0; }

bool suspended(int bit) { return readbit(gen, kGenSuspend, bit) != 0; }

bool leader_standing() { return herow[0].xgo == 0 && herow[0].ygo == 0; }

double clock_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The play time's last counted second; below 0 until the first call.
double play_time_second = -1;

// The leader's step from the direction keys. The key pressed most recently
// (the shortest held time) wins; on equal times the earlier in the order
// right, left, down, up keeps it. Games that ask for the old rule take the
// last held key in that order, so up beats down beats left beats right.
void direction_keys() {
  struct Dir { int code; int xgo, ygo, dir; };
  static const Dir order[] = {{-5, -20, 0, 1}, {-4, 20, 0, 3}, {-3, 0, -20, 2}, {-2, 0, 20, 0}};
  constexpr int kNoTime = 0x7FFFFFFF;
  const bool old_rule = preference_bit(kOptionOldDirectionTiebreak);
  const Dir* winner = nullptr;
  int winner_ms = kNoTime;
  for (const Dir& d : order) {
    if (keyval(d.code) <= 0) continue;
    if (old_rule) {
      winner = &d;
      continue;
    }
    const int held = key_held_ms(d.code, 0, false);
    if (held != kNoTime && held < winner_ms) {
      winner = &d;
      winner_ms = held;
    }
  }
  if (!winner) return;
  herow[0].xgo = winner->xgo;
  herow[0].ygo = winner->ygo;
  cats[0].dir = winner->dir;
  cancel_hero_pathfinding(0, false);
}

// Click-to-walk: a new left click sets the leader's destination, and while
// the button stays down the destination follows the mouse every half second.
void mouse_movement() {
  if (!get_general_reld_bool("/mouse/move_hero")) return;
  MouseInfo* mouse = readmousestate();
  if (mouse->clicks & 1) {
    cancel_hero_pathfinding(0, false);
    mouse_click_on_map();
    map_click_seconds = clock_seconds();
  } else if ((mouse->buttons & 1) && clock_seconds() - map_click_seconds > 0.5) {
    cancel_hero_pathfinding(0, false);
    mouse_click_on_map();
  }
}

void player_actions() {
  mouse_movement();
  if (!leader_standing()) return;
  if (game_use_key() && !vstate.active) {
    const int front = npc_in_front_of_leader();
    if (front >= 0 && player_use_npc(front)) return;
  }
  direction_keys();
}

void open_main_menu_on_key() {
  HeroPathing& leader = hero_paths[0];
  if (textbox_showing() || fade_in_pending || free_camera_on || suspended(kSuspendPlayer) ||
      vehicle_busy() || gmap_at(kGmapNoMenu) > 0 || vstate.active) {
    leader.menu_cancelled = 0;
    return;
  }
  cancel_pathing_for_menu();
  // The right button opens the menu on its release, so that the release
  // does not reach the menu that opens.
  const bool asked = menu_key_or_right_click() || leader.menu_cancelled;
  if (!asked || !leader_standing()) return;
  leader.menu_cancelled = 0;
  if (gen[kGenMenuScript] >= 1) {
    trigger_script(gen[kGenMenuScript], 0, false, "", "", mainFibreGroup, 0);
  } else if (find_menu_id(0) < 0 && !open_menu_prevents_main_menu()) {
    add_open_menu(0, false);
    if (gen[kGenMenuSound] != 0) {
      stopsfx(gen[kGenMenuSound] - 1);
      play_sfx_by_id(gen[kGenMenuSound] - 1, 0, 1.0f);
    }
  }
}

void gameplay_step() {
  const int before_scripts = frame_timer.switch_to(kProfileScripts);
  start_queued_fibres(mainFibreGroup);
  execute_script_fibres(mainFibreGroup);
  script_log_tick();
  ++gameplay_tick_count;
  frame_timer.switch_to(before_scripts);
  if (textbox_request >= 1) loadshowtextbox(textbox_request);
  textbox_request = 0;
  if (door_request >= 1) usedoor(door_request - 1, door_request_fade != 0);
  door_request = 0;
  if (battle_request >= 1) {
    gameover_flag = false;
    gam.last_battle_result = battle_fight(battle_request - 1) ? 1 : 0;
    battle_request = 0;
    prepare_map(-1, 0);
    random_battle_countdown = random_vary_percent(100, 60);
    queue_fade_in(2, false);
    setkeys(false);
  }
  if (map_request) {
    map_request = 0;
    prepare_map_no_battle(false, false);
    random_battle_countdown = random_vary_percent(100, 60);
  }
  if (npc_use_request >= 1) usenpc(2, npc_use_request - 1);
  npc_use_request = 0;
  if (!suspended(kSuspendTimers)) dotimers(kTimersPlay);
  if (fading_in) return;
  open_main_menu_on_key();
  if (player_can_act()) player_actions();
  if (!suspended(kSuspendWorld))
    for (int rank = 0; rank < 4; ++rank)
      if (herow[size_t(rank)].xgo == 0 && herow[size_t(rank)].ygo == 0) hero_pathing_step(rank);
  if (textbox_showing() && textbox_all_printed()) {
    if (!suspended(kSuspendBoxAdvance) && textbox_advance_key()) after_textbox_actions();
    if (!suspended(kSuspendBoxChoice) && textbox_showing() && textbox_choices_flag())
      update_textbox_choice_mouse();
  }
  end_of_speaker_box();
  if (vstate.active) {
    if (!suspended(kSuspendWorld)) update_vehicle();
    vehicle_keys();
  }
  if (!suspended(kSuspendWorld)) {
    hero_step(0);
    npc_update();
  }
  const int before_slices = frame_timer.switch_to(kProfileSliceUpdates);
  AdvanceSlice(SliceTable.Root);
  frame_timer.switch_to(before_slices);
}

void music_countdown() {
  // Map preparation queues its music change in the same way.
  if (queued_music_change.countdown > 0) {
    music_change_countdown = queued_music_change.countdown;
    music_change_song = queued_music_change.song;
    queued_music_change.countdown = 0;
  }
  if (music_change_countdown == 1) {
    if (music_change_song < 0)
      stopsong();
    else
      wanted_song_play(music_change_song);
  }
  music_change_countdown = std::max(music_change_countdown - 1, 0);
}

}  // namespace

void play_time_tick() {
  const double now = clock_seconds();
  if (play_time_second < 0) {
    play_time_second = std::floor(now);
  } else if (now >= play_time_second + 1) {
    play_time_second = std::floor(now);
    if (++gen[kGenPlaySeconds] >= 60) {
      gen[kGenPlaySeconds] = 0;
      if (++gen[kGenPlayMinutes] >= 60) {
        gen[kGenPlayMinutes] = 0;
        write_keepalive_file();
        if (++gen[kGenPlayHours] >= 24) {
          gen[kGenPlayHours] = 0;
          gen[kGenPlayDays] = std::min(gen[kGenPlayDays] + 1, 32767);
        }
      }
    }
  }
  if (cmdline.autosnap > 0 && get_tickcount() % cmdline.autosnap == 0) write_checkpoint();
}

void queue_fade_in(int delay_ticks, bool cancelable) {
  fade_in_pending = true;
  fade_in_delay = delay_ticks;
  fade_in_cancelable = cancelable;
  if (delay_ticks == 0) setdrawpalette(master_palette);
}

void check_fade_in() {
  if (!fade_in_pending) return;
  if (fade_in_delay > 0) {
    if (--fade_in_delay == 0) setdrawpalette(master_palette);
    return;
  }
  fade_in_pending = false;
  script_log_out_if_enabled("\nFading in the screen");
  if (graphics_layer_up()) fadein(500);
  setkeys(false);
}

bool player_is_busy() {
  return textbox_showing() || fade_in_pending || free_camera_on || suspended(kSuspendPlayer) ||
         vehicle_busy();
}

bool player_can_act() {
  if (player_is_busy()) return false;
  if (top_menu_suspends_player()) return false;
  return !suspended(kSuspendWorld);
}

bool party_all_dead() {
  for (int slot = 0; slot < 4; ++slot) {
    const HeroState& h = gam.hero[size_t(slot)];
    if (h.id >= 0 && (h.cur[0] > 0 || h.max[0] < 1)) return false;
  }
  return true;
}

bool main_loop_tick() {
  setwait(speedcontrol, 0);
  if (running_under_editor()) reload_lumps_on_map();
  if (!gameplay_paused) play_time_tick();
  // Started only when idle: work already being timed keeps its category.
  const int input = frame_timer.start_if_idle(kProfileInput);
  update_virtual_gamepad_display();
  setkeys(text_input_wanted);
  frame_timer.stop_if_in(input);
  if (script_debugger_flags > 1) breakpoint_check(4);
  debug_keys_tick();
  if (!gameplay_paused && !game_paused) {
    update_menu_items();
    top_menu_keys();
    if (topmenu < 0 || top_menu_allows_gameplay()) trigger_onkey_script();
    if (topmenu >= 0 && !top_menu_allows_gameplay()) {
      // The world stands still under the menu and its requests wait; only
      // the timers that count under menus go on.
      if (!suspended(kSuspendTimers)) dotimers(kTimersUnderMenu);
    } else {
      gameplay_step();
    }
  }
  if (load_request >= 1) {
    debugline("  Loadgame requested; resetgame");
    if (!preference_bit(kOptionKeepMusic)) {
      music_change_countdown = 2;
      music_change_song = -1;
    }
    const int32_t slot = load_request - 1;
    const std::string prefix = load_request_arg;
    load_request = 0;
    load_request_arg.clear();
    // The slot is read first: one that cannot be loaded is reported and the
    // game in progress goes on untouched.
    if (begin_loadgame(slot, prefix)) {
      if (prefix != "quick") {
        if (graphics_layer_up()) fadeout_to_master_colour(uilook[kUIFadeoutLoadGame], 500);
        queue_fade_in(1, true);
      }
      resetgame();
      init_new_game_state();
      doloadgame(slot, prefix);
    } else {
      restart_args.clear();
    }
  }
  if (death_check_request) {
    gameover_flag = gameover_flag || party_all_dead();
    death_check_request = false;
  }
  if (gameover_flag) {
    discard_textbox();
    if (gen[kGenDeathScript] < 1) {
      if (graphics_layer_up()) fadeout_to_master_colour(uilook[kUIFadeoutDeath], 500);
      leave_game_request = true;
    } else {
      trigger_script(gen[kGenDeathScript], 0, false, "death", "", mainFibreGroup, 0);
      gameover_flag = false;
      // A death script that leaves the screen showing is not made to wait
      // for a fade-in, nor is the player kept from acting during one.
      if (!screen_faded_in()) queue_fade_in(1, true);
    }
  }
  draw_game_screen();
  if (!run_game_request.empty() || leave_game_request || restart_request) return false;
  const int before_flip = frame_timer.switch_to(kProfileScreenUpdate);
  if (fading_in) {
    if (graphics_layer_up()) {
      setvispage(dpage, false);
      fadein(500);
    }
    setkeys(false);
    fading_in = false;
    fade_in_pending = false;
    script_log_out_if_enabled("\nFading in the screen");
  } else {
    setvispage(dpage, true);
  }
  std::swap(vpage, dpage);
  frame_timer.switch_to(before_flip);
  if (!gameplay_paused) {
    music_countdown();
    check_fade_in();
  }
  dowait();
  return true;
}

void main_loop() {
  while (main_loop_tick()) {
  }
}

bool after_main_loop() {
  resetgame();
  reset_sound_slots();
  if (!run_game_request.empty()) return false;
  if (restart_request) return true;
  if (preference_bit(kOptionSkipTitle) && (!save_slots_used() || player_chose_quit || preference_bit(kOptionSkipLoad)))
    return !exit_allowed();
  return true;
}
