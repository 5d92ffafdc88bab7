// "enginetool script-run GAME ID [ARG...]": opens GAME (a ".rpgdir" folder
// or ".rpg" file) with its scripts, triggers script ID with the arguments
// and steps ticks until no fibre is left (at most 100000 ticks or 60
// seconds: "stopped=limit"; QUENDARO_SCRIPT_RUN_SECONDS sets other seconds).
// The time limit holds inside a tick too: past it the interpreter's watchdog
// finds a key down and its dialog stops every script. Then prints "ticks=N", "return=V",
// "global I=V" for every global that is not 0, "string I=TEXT" for every
// string slot that is not empty, "showvalue=TEXT" when the shown value is
// not empty, each main-loop request that is set ("textbox_request=V", ...)
// and "gen 42=V", "gen 44=V" when not 0. The game's slice tree is built, so
// slice commands have their script layer. Script errors go to the log (in
// the current folder) and stderr.
// "enginetool script-profile GAME ID [ARG...]": the same run with script
// profiling on; then "profile starts=N self_ms=T total_ms=T in_chain=N
// wall_ms=T" for script ID, and the profiling report in the log.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_script.h"
#include "core/os.h"
#include "core/strutil.h"
#include "backends/interrupt.h"
#include "core/needs_gamedata.h"
#include "game/main_loop_requests.h"
#include "game/game_slices.h"
#include "gamedata/needs_game.h"
#include "slices/slice_motion.h"
#include "game/map_screen.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/formations.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Opening the game as the player does, then its scripts. Kept in one place
// so that it can follow the player's own game opening.
void open_game_with_scripts(const std::string& path) {
  open_game_data(path);
  copy_battle_data_to_tmp();
  load_script_names();
  load_qlp();
  read_srcfiles_txt();
  interpreter_setup();
  setup_game_slices();
}

using RunClock = std::chrono::steady_clock;
RunClock::time_point run_deadline;
bool run_stopped_by_watchdog = false;

std::chrono::seconds run_seconds() {
  const char* text = std::getenv("QUENDARO_SCRIPT_RUN_SECONDS");
  int32_t seconds = 0;
  if (text && parse_int(text, seconds, true) && seconds > 0) return std::chrono::seconds(seconds);
  return std::chrono::seconds(60);
}

bool past_run_deadline() { return RunClock::now() > run_deadline; }

StuckScriptChoice stop_all_at_limit(const std::vector<std::string>&) {
  run_stopped_by_watchdog = true;
  return StuckScriptChoice::StopAllScripts;
}

// The run of script-run; with profile, script profiling is on throughout,
// the triggered script's counters are printed after the run and the
// profiling report goes to the log.
int run_script(const EngineArgs& args, bool profile) {
  int32_t id = 0;
  std::vector<int32_t> values;
  for (size_t i = 1; i < args.size(); ++i) {
    int32_t v = 0;
    if (!parse_int(args[i], v, true)) return engine_fail("not a number: " + args[i]);
    (i == 1 ? id : values.emplace_back()) = v;
  }
  // The clocks of milliseconds and microseconds count from here, as from the
  // player's start-up.
  program_start_time = debug_clock_seconds();
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  headless = true;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_with_scripts(args[0]);
  script_profiling = profile;

  trigger_script(id, int32_t(values.size()), false, "enginetool", "", mainFibreGroup, 0);
  for (size_t i = 0; i < values.size(); ++i) trigger_script_arg(int32_t(i), values[i], "arg");

  const auto started = std::chrono::steady_clock::now();
  run_deadline = RunClock::now() + run_seconds();
  interrupt_hooks.keypress = past_run_deadline;
  interrupt_hooks.run_dialog = stop_all_at_limit;
  int32_t ticks = 0;
  bool limit = false;
  while (!mainFibreGroup.empty() || nowscript >= 0) {
    if (ticks >= 100000 || past_run_deadline()) {
      limit = true;
      break;
    }
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
    // Slices move once a tick, as in the main loop.
    if (SliceTable.Root) AdvanceSlice(SliceTable.Root);
    ticks++;
  }
  if (limit || run_stopped_by_watchdog) std::printf("stopped=limit\n");
  std::printf("ticks=%d\n", ticks);
  std::printf("return=%d\n", last_fibre_return_value);
  for (int32_t g = 0; g < global_variables_count; ++g)
    if (global_variables[size_t(g)] != 0) std::printf("global %d=%d\n", g, global_variables[size_t(g)]);
  for (size_t i = 0; i < plotstrings.size(); ++i)
    if (!plotstrings[i].text.empty()) std::printf("string %zu=%s\n", i, plotstrings[i].text.c_str());
  if (!shown_value_text.empty()) std::printf("showvalue=%s\n", shown_value_text.c_str());
  const std::pair<const char*, int32_t> requests[] = {
      {"textbox_request", textbox_request}, {"door_request", door_request},
      {"door_request_fade", door_request_fade}, {"map_request", map_request},
      {"leave_game_request", leave_game_request}, {"gameover_flag", gameover_flag}};
  for (const auto& [name, value] : requests)
    if (value != 0) std::printf("%s=%d\n", name, value);
  for (size_t word : {size_t(42), size_t(44)})
    if (gen[word] != 0) std::printf("gen %zu=%d\n", word, gen[word]);
  if (profile) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (const ScriptData* s = get_script_data(id))
      std::printf("profile starts=%lld self_ms=%.3f total_ms=%.3f in_chain=%d wall_ms=%.3f\n",
                  static_cast<long long>(s->starts), s->self_time * 1000, s->total_time * 1000,
                  s->calls_in_stack, wall * 1000);
  }

  reset_script_state();
  script_profiling = false;
  delete_game_slices();
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
  return 0;
}

int cmd_script_run(const EngineArgs& args) { return run_script(args, false); }
int cmd_script_profile(const EngineArgs& args) { return run_script(args, true); }

const EngineCommand script_run_command("script-run", "GAME ID [ARG...]", 2, cmd_script_run);
const EngineCommand script_profile_command("script-profile", "GAME ID [ARG...]", 2, cmd_script_profile);

}  // namespace
