/*
 * Puts the debug modules' shared state back to start-up values, mostly by assigning freshly
 * constructed records, so that a field added to such a record is reset without a change here. The
 * script debugger's loose variables are set one by one instead.
 */
#include "support/debug_state_hooks.h"

#include "debug/editor_link.h"
#include "debug/script_debugger.h"
#include "debug/script_debugger_draw.h"
#include "debug/script_debugger_state.h"
#include "debug/script_log_state.h"
#include "gamedata/needs_debug.h"

void reset_editor_link() {
  // Stopped before the assignment below, while editor_link still holds its old state.
  stop_video_recorder();
  editor_link = EditorLinkState{};
}

void reset_lump_reload_states() {
  lump_reloading = LumpReloadState{};
  lump_reload_global_npcs = LumpReloadPart{};
  lump_reload_scripts = LumpReloadPart{};
}

void reset_script_debugger() {
  script_debugger_flags = 0;
  debug_step_mode = step_none;
  step_script_index = step_unbounded;
  step_depth = step_unbounded;
  step_saved_script = 0;
  debugger_pane = 0;
  debugger_selected_script = 0;
  debugger_scroll = DebuggerScroll{};
  script_debugger_state::debugger_open = false;
}

void reset_script_log() { script_log_state::ls = script_log_state::LogState{}; }
