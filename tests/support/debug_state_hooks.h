// Resets of the debug modules' state, for the tests: each puts a module back
// to its start-up state.
#pragma once

// The editor link back to its start-up state (no video recorder running).
void reset_editor_link();

// Back to the start values of the live-reload policies, flags cleared.
void reset_lump_reload_states();

// The script debugger's flags, stepping, panes and scroll positions back to
// their first state, the debugger closed.
void reset_script_debugger();

// The script log's own state back to its first.
void reset_script_log();
