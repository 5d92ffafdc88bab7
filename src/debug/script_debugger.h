// The script debugger: stops the running scripts at the interpreter's check
// points, shows them (scripts list, source line, variables, globals,
// strings, timers, the fall-back position description) and lets them run
// on to a chosen point.
#pragma once
#include <cstdint>

#include "script/needs_debug.h"   // script_debugger_flags, breakpoint_check

// The step modes.
enum DebugStepMode : int32_t {
  step_none = 0,
  step_one = 1,
  step_finish = 2,
  step_out = 3,
  step_run_until = 4,
  step_next = 8,
};
constexpr int32_t step_unbounded = 999;

// Kept between openings of the debugger.
extern int32_t debug_step_mode;
extern int32_t step_script_index;
extern int32_t step_depth;
extern int32_t step_saved_script;
extern int32_t debugger_pane;   // 0 Source, 1 Vars, 2 Globals, 3 Strings, 4 Timers, 5 Stack
extern int32_t debugger_selected_script;

// Interactive: draws and waits for keys until a step key, ESC or F10 (only
// while the flags word is above 1). Display only: draws once and returns.
void script_debugger(bool display_only);
// One key of the interactive loop on a page of width w and height h; true
// when the debugger is to be left.
bool script_debugger_key(int scancode, int w, int h);
// The F7 action: asks for a slice number and opens the slice editor.
void debugger_slice_prompt();
// Clears one key's new-press and repeat bits (the held bit stays) in the
// live or replayed input; with also_repeat its repeat timer restarts too.
void clear_key_press(int scancode, bool also_repeat);
// Tests stand in for the person at the keyboard: when set, each stop of the
// debugger calls this in place of the interactive loop (the hook may press
// keys with script_debugger_key).
extern void (*script_debugger_stop_hook)();
