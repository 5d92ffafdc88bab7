// The debug actions, in menu order. One pass either tests the keys, collects
// the captions or runs the action whose caption was chosen.
#include <algorithm>
#include <cmath>

#include "backends/input_state.h"
#include "backends/macros.h"
#include "backends/pacing.h"
#include "backends/screenshots.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/needs_sliceedit.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/xypair.h"
#include "debug/debug_menu.h"
#include "debug/debug_state.h"
#include "debug/debug_tools.h"
#include "debug/debug_window_actions.h"
#include "debug/editor_link.h"
#include "debug/frame_profiler.h"
#include "debug/modal_prompts.h"
#include "battle/needs_debug.h"
#include "debug/needs_battle.h"
#include "debug/needs_savegame.h"
#include "debug/needs_sliceedit.h"
#include "debug/script_log.h"
#include "debug/script_profiling_report.h"
#include "game/caterpillar.h"
#include "game/commandline.h"
#include "game/main_loop_requests.h"
#include "game/map_screen.h"
#include "game/needs_savegame.h"
#include "game/needs_debug.h"
#include "gamedata/maps/map_preparation.h"
#include "gamedata/needs_game.h"
#include "gfx/primitives.h"
#include "gfx/screen_recording.h"
#include "menus/menu_activate.h"
#include "menus/textbox.h"
#include "menus/value_editors.h"
#include "savegame/achievements.h"
#include "savegame/save_slots.h"
#include "savegame/save_write.h"
#include "script/fibres.h"
#include "script/script_cache.h"
#include "script/script_profiling.h"
#include "slices/slice_diagnostics.h"
#include "storage/settings.h"

namespace {

constexpr int kPrefDebugKeysOff = 8;
constexpr int kGenDebugMode = 205;
constexpr int kModCtrlOrShift = 1000;
constexpr int scEquals = 13, scMinus = 12, scNumpadPlus = 78, scNumpadMinus = 74;

bool ctrl_or_shift_held() { return (keyval(scCtrl) & 1) || (keyval(scShift) & 1); }
// Scancode 0 marks an action that only the menu offers, so it never counts as pressed.
bool new_press(int scancode) { return scancode != 0 && (keyval(scancode) & 4); }

// With nothing chosen it collects the caption and returns false, so no action runs. With a choice
// it returns true for that caption alone. An empty caption is never collected and never matches,
// which lets a key stay out of the menu.
bool by_caption(DebugActionQuery& query, const std::string& caption) {
  if (query.chosen.empty()) {
    if (!caption.empty()) query.captions->push_back(caption);
    return false;
  }
  return caption == query.chosen;
}

void end_cpu_usage() { cpu_usage_frame_end(debug_cpu_display); }

int32_t camera_notice_ticks() {
  // About four seconds in ticks: 55 ms gives 4000 / 55 = 72. The minimum of 1 keeps the divisor
  // from being 0.
  const int ms = std::max(1, int(std::lround(speedcontrol)));
  return 4000 / ms;
}

void toggle_script_profiling() {
  script_profiling = !script_profiling;
  if (script_profiling) {
    show_debug_notice("Timings will be printed to g_debug.txt", 36);
  } else {
    // The report needs the timings, so it comes before they are cleared.
    script_profiling_report();
    clear_script_profiling();
    // A session with commands (or one followed command) ends with its
    // report: the next session times only what it is started for.
    command_profiling = false;
    watched_command_id = 0;
    show_debug_notice("Script timings printed to g_debug.txt", 36);
  }
}

void change_tick_length(int delta) {
  // A negative delta makes the game faster. A fraction is dropped first, so 55.6 with -1 gives 54.
  // The limits 5 and 200 match those a reload of the general data applies.
  const int ms = std::clamp(int(std::floor(speedcontrol)) + delta, 5, 200);
  set_speedcontrol(ms);
  show_debug_notice(std::to_string(ms) + "ms/frame", 60);
}

void realign_leader() {
  const XYPair tile = herotile(0);
  herox(0) = tile.x * 20;
  heroy(0) = tile.y * 20;
  // Without this a step under way would carry the leader off the grid again.
  herow[0].xgo = herow[0].ygo = 0;
}

std::string log_caption() {
  const int errors = debug_menu_error_count();
  return "View g_debug.txt" + (errors == 0 ? std::string(" log") : ": " + std::to_string(errors) + " errors") +
         " (S/C-F8)";
}

}  // namespace

int (*debug_menu_error_count)() = debug_log_error_count;

// The battle's debug keys end the same measurement (battle/needs_debug.h).
void end_cpu_usage_measurement() { end_cpu_usage(); }

// Fires only with Ctrl and Shift both up, which leaves the combinations on the same key to
// debug_key_pressed.
bool debug_key(DebugActionQuery& query, int scancode, const std::string& caption) {
  if (query.captions) return by_caption(query, caption);
  return !ctrl_or_shift_held() && new_press(scancode);
}

bool debug_key_pressed(DebugActionQuery& query, int modifier, int scancode,
                       const std::string& caption) {
  if (query.captions) return by_caption(query, caption);
  bool held;
  // 0 demands that Ctrl and Shift are both up. A particular scancode asks for that key alone, so
  // with scCtrl a held Shift makes no difference.
  if (modifier == 0) held = !ctrl_or_shift_held();
  else if (modifier == kModCtrlOrShift) held = ctrl_or_shift_held();
  else held = keyval(modifier) & 1;
  return held && new_press(scancode);
}

// A pass goes on to the end of the list and does not stop at the first action that runs. The order
// of the calls is the order of the menu, and an action inside a condition that fails has neither
// key nor menu entry. Conditions and captions must come out the same when captions are collected
// and when one is run, or the choice finds no match.
void debug_menu_keys(DebugActionQuery& q) {
  const bool key_mode = !q.captions;
  // F1 to F3: the frame-time help, the text box info, or the map tools.
  if (cpu_usage_mode != 0) {
    if (debug_key(q, scF1, "Help for CPU usage (F1)")) show_help_viewer("game_cpu_usage");
  } else if (textbox_info_on == 0 && txt.showing) {
    if (debug_key(q, scF1, "See textbox info (F1)")) textbox_info_on = textbox_info_on ? 0 : -1;
  } else {
    if (debug_key(q, scF1, "Minimap (F1)")) minimap_screen();
    if (debug_key_pressed(q, kModCtrlOrShift, scF1, "Teleport tool (Shft/Ctrl-F1)")) {
      if (teleport_tool()) prepare_map_no_battle();
    }
    if (debug_key(q, scF1 + 1, "Quick-save (F2)")) {
      if (yes_no_prompt("Quick-save game?", true, false)) {
        // The notice tells what really happened: a failed save is not "saved".
        if (savegame(0, "quick")) show_debug_notice("Quick-saved. Press F3 to quick-load", 20);
        else show_debug_notice("Quick-save FAILED, see g_debug.txt", 20);
      }
    }
    if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 1, "Save menu (Shft/Ctrl-F2)")) {
      const int32_t slot = pick_save_slot();
      if (slot >= 0) savegame(slot, "");
    }
    if (debug_key(q, scF1 + 2, "Quick-load (F3)")) {
      if (!save_slot_used(0, "quick")) {
        show_debug_notice("Quick-save slot is empty", 20);
      } else if (yes_no_prompt("Load quick-saved game?", true, false)) {
        // The load is only requested here; nothing is loaded inside this pass. 1 is slot 0 plus 1,
        // and the argument separates the quick-save from an ordinary slot 0.
        load_request = 1;
        load_request_arg = "quick";
      }
    }
    if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 2, "Load menu (Shft/Ctrl-F3)")) {
      // -1 is a cancelled menu and -2 its quit choice: neither is a slot.
      const int32_t slot = pick_load_slot(0, -1);
      // The request is one above the slot so that 0 can mean none: slot 0 gives 1, while -1 and -2
      // give 0. The argument is cleared so that an earlier "quick" does not stay with the new
      // request.
      load_request = slot >= 0 ? slot + 1 : 0;
      load_request_arg.clear();
    }
  }
  if (debug_key(q, scF1 + 3, "Tag debugger (F4)")) {
    // Goes 0, 1, 2 and back to 0: from 2, the next value 3 is past the maximum and wraps. At most
    // one of the two debuggers stays open, so the script debugger is switched off.
    tag_debugger_mode = wrap_step_in_range(tag_debugger_mode, 0, 2, 1);
    script_debugger_flags = 0;
    end_cpu_usage();
  }
  if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 3, "View/edit slice tree (Shft/Ctrl-F4)"))
    edit_slice_tree(SliceTable.Root, 0, "", false, false, nullptr);
  if (debug_key(q, scF1 + 4, "Data reload menu (F5)")) live_preview_menu();
  if (debug_key(q, scF1 + 5, "NPC info overlay (F6)"))
    npc_info_mode = wrap_step_in_range(npc_info_mode, 0, 2, 1);
  if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 5, "Show CPU usage (Shft/Ctrl-F6)")) {
    cpu_usage_mode = wrap_step_in_range(cpu_usage_mode, 0, 2, 1);
    // The measurement is ended here only when the cycle is back at 0, not on the step from 1 to 2.
    if (cpu_usage_mode == 0) end_cpu_usage();
    tag_debugger_mode = 0;
    script_debugger_flags = 0;
  }
  if (debug_key(q, scF1 + 6, "Move the camera (F7)")) {
    // The text is chosen before free_camera_on flips below, so it names the state being entered.
    show_debug_notice(free_camera_on ? "Normal camera restored"
                                     : "Press arrow keys to pan the camera, SHIFT to go faster, F7 to stop",
                      camera_notice_ticks());
    free_camera_on = free_camera_on ? 0 : -1;
  }
  if (debug_key(q, 0, "Engine Settings menu (S/C-F7)")) engine_settings_menu();
  // The empty caption keeps this action out of the menu it opens, so the choose pass inside
  // debug_menu cannot open it again. The next call only lists the key, and picking that entry does
  // nothing.
  if (debug_key(q, scF1 + 7, "")) debug_menu();
  debug_key(q, 0, "Debug menu (F8)");
  if (debug_key(q, 0, log_caption())) open_document(log_dir + "g_debug.txt");
  if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 8,
                        std::string(script_profiling ? "Stop" : "Start") + " script profiling (S/C-F9)"))
    toggle_script_profiling();
  // toggle_script_profiling would stop a running session, so these starts are offered only when
  // none runs.
  if (!script_profiling) {
    if (debug_key(q, 0, "Start script+command profiling")) {
      // Set before the toggle, which leaves it alone when starting and clears it when stopping.
      command_profiling = true;
      toggle_script_profiling();
    }
    if (debug_key(q, 0, "Start specific command profiling")) {
      if (prompt_profiled_command()) {
        command_profiling = true;
        toggle_script_profiling();
      }
    }
  }
  // The key cycles through 0, 1 and 2, but the menu entry after it goes straight to 2, so they are
  // separate calls.
  if (debug_key(q, scF1 + 9, "")) {
    script_debugger_flags = wrap_step_in_range(script_debugger_flags, 0, 2, 1);
    tag_debugger_mode = 0;
    end_cpu_usage();
  }
  if (debug_key(q, 0, "Script debugger (F10)")) {
    script_debugger_flags = 2;
    tag_debugger_mode = 0;
    end_cpu_usage();
  }
  if (debug_key_pressed(q, kModCtrlOrShift, scF1 + 9, "Toggle script logging (S/C-F10)")) {
    if (script_logging) {
      script_logging = false;
      show_debug_notice("Script logging disabled.", 36);
    } else {
      show_debug_notice("Logging to " + trimpath(script_log_path()), 36);
      start_script_log();
    }
  }
  if (debug_key(q, scF11, "Walk through walls (F11)")) {
    walk_through_walls = walk_through_walls ? 0 : -1;
    show_debug_notice(std::string("Walk through walls: ") + (walk_through_walls ? "YES" : "NO"), 36);
  }
  if (debug_key(q, 0, "Macro record/replay menu (S/C-F11)")) macro_controls_unless_busy();
  if (debug_key(q, 0, "Screenshot (F12)")) screenshot("");
  if (debug_key(q, 0, "Record .gif video (Shft/Ctrl-F12)")) toggle_gif_recording();
  if (debug_key(q, scPause, "Pause game (Pause)")) {
    game_paused = game_paused ? 0 : -1;
    // The longest tick count an int32_t holds keeps the notice up until the pause ends, when the
    // count is set to 0.
    if (game_paused) show_debug_notice("PAUSED", 2147483647);
    else debug_notification_ticks = 0;
  }
  // While the tag debugger is open, Ctrl with plus and minus are its keys.
  if (!key_mode || tag_debugger_mode == 0) {
    // Two keys share each direction but only the numpad call has a caption, so the menu lists it
    // once. A shared delta also makes a single step when both are pressed. -1 shortens the tick
    // and so raises the rate.
    int delta = 0;
    if (debug_key_pressed(q, scCtrl, scEquals, "") ||
        debug_key_pressed(q, scCtrl, scNumpadPlus, "Increase tick rate (Ctrl +)"))
      delta = -1;
    if (debug_key_pressed(q, scCtrl, scMinus, "") ||
        debug_key_pressed(q, scCtrl, scNumpadMinus, "Decrease tick rate (Ctrl -)"))
      delta = 1;
    if (delta != 0) change_tick_length(delta);
  }
  // Lists a key combination for information; choosing it does nothing.
  debug_key(q, 0, "[Hold down to speed up:] (Shift+Tab)");
  if (debug_key(q, 0, "Show frames-per-second (Ctrl ~)"))
    overlay_state.fps_mode = wrap_step_in_range(overlay_state.fps_mode, 0, 2, 1);
  if (debug_key(q, 0, "Toggle window resizability")) toggle_window_resizability();
  for (int n = 1; n <= 4; ++n)
    if (debug_key(q, 0, "Zoom to " + std::to_string(n) + "x")) debug_menu_zoom(n);
  if (debug_key(q, 0, "List slices to g_debug.txt")) {
    debug("----------------Slice Tree Dump---------------");
    SliceDebugDump(SliceTable.Root);
    notification("Dumped entire slice tree to g_debug.txt");
  }
  if (debug_key(q, 0, "Realign leader to grid")) realign_leader();
  if (debug_key(q, 0, std::string(achievements_debug_logging ? "Disable" : "Enable") +
                          " achievements debug logging"))
    achievements_debug_logging = achievements_debug_logging ? 0 : 1;
  if (debug_key(q, 0, "Edit general preference bitsets")) edit_general_bitsets();
  if (debug_key(q, 0, "Edit backcompat bitsets")) edit_backcompat_bitsets();
  if (debug_key(q, 0, "Edit battle system bitsets")) edit_battle_bitsets();
  if (debug_key(q, 0, "Show/test battle formations here")) battle_formation_testing_menu(0);
  if (debug_key(q, 0, "Show/test any battle formation")) battle_formation_testing_menu(-1);
  if (debug_key(q, 0, "Enable/disable random battles")) {
    random_battles_off = random_battles_off ? 0 : -1;
    show_debug_notice(std::string("Random battles ") + (random_battles_off ? "disabled" : "enabled"), 50);
  }
  if (debug_key(q, 0, "(Advanced) Manipulate gen() array")) edit_general_data_array(gen, "gen");
  if (debug_key(q, 0, "(Advanced) Manipulate gmap() array")) edit_general_data_array(gmap, "gmap");
  if (debug_key(q, 0, "View/edit quendaro_config.ini")) open_document(global_config_file);
  if (debug_key(q, 0, "View/edit gameconfig.ini")) {
    // Only the game's own settings file is made, and only where settings live.
    if (!game_config_file.empty()) {
      // Makes sure the file exists before it is opened.
      touchfile(game_config_file);
      open_document(game_config_file);
    }
  }
  // The size test comes first because gen may be shorter than 206 words. debug_mode is then false,
  // so the write below repeats the test.
  const bool debug_mode = gen.size() > kGenDebugMode && gen[kGenDebugMode] != 0;
  if (debug_key(q, 0, debug_mode ? "Switch to release mode (hide errors)" : "Switch to debug mode (show errors)")) {
    if (gen.size() > kGenDebugMode) gen[kGenDebugMode] = debug_mode ? 0 : 1;
  }
  if (debug_key(q, 0, "Mouse Options")) mouse_options_menu();
}

std::vector<std::string> debug_menu_captions() {
  DebugActionQuery query;
  // An empty list with nothing chosen is what selects the collecting pass; no action can run in
  // it.
  query.captions.emplace();
  debug_menu_keys(query);
  return *query.captions;
}

void debug_menu() {
  const std::vector<std::string> captions = debug_menu_captions();
  const int result = multichoice_prompt("Debug Menu", captions.data(), int(captions.size()),
                                        debug_menu_last_choice, -1, "game_debug_menu");
  // A cancelled menu leaves the remembered choice as it was.
  if (result < 0 || result >= int(captions.size())) return;
  debug_menu_last_choice = result;
  DebugActionQuery query;
  query.captions.emplace();
  // The action is found by its text, not by its position, so two entries with the same caption
  // would both run.
  query.chosen = captions[size_t(result)];
  debug_menu_keys(query);
}

// The option wins over the preference bit.
bool debug_keys_enabled() { return cmdline.debug_keys || preference_bit(kPrefDebugKeysOff) == 0; }

void debug_keys_tick() {
  if (!debug_keys_enabled()) return;
  DebugActionQuery query;
  debug_menu_keys(query);
}
