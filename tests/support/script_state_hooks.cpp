/*
 * Puts the script modules' globals back by assignment and clearing, reaching what they keep to
 * themselves through the _state headers.
 */
#include "support/script_state_hooks.h"

#include "script/script_errors.h"
#include "script/script_errors_state.h"
#include "script/script_names.h"
#include "script/script_profiling.h"
#include "script/script_profiling_state.h"

void reset_script_error_state() {
  script_errors_state::rs = script_errors_state::ReporterState{};
  err_suppress_lvl = 0;
  ignored_script_errors.clear();
}

void clear_script_names() {
  script_names.clear();
  lookup1_bin_cache.clear();
  script_source_files.clear();
  // Clearing script_names does not cover this cache, which has its own reset.
  clear_commandname_cache();
}

void reset_script_profiling() {
  command_profiles.fill(CommandProfile{});
  watched_command_id = 0;
  script_timing_running = false;
  last_logged_script_duration = 0;
  script_profiling_state::command_slot = 0;
  // Only the pointers are dropped; nothing is freed here.
  script_profiling_state::charged_script = nullptr;
  script_profiling_state::last_logged = nullptr;
}
