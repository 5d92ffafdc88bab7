// Resets of the script modules' state, for the tests: each puts a module
// back to a new process's state.
#pragma once

// The error reporter's threshold, ignore list, counters and flags.
void reset_script_error_state();

// Forgets the script names, the triggers, the source files and the cached
// command names.
void clear_script_names();

// The command table, the watched command and what time is charged to.
void reset_script_profiling();
