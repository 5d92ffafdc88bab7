// Key macros: an input recording kept in macro_file (gfx/gfxstate.h),
// recorded and played back with Shift/Ctrl+F11 from anywhere in the game.
#pragma once

// Set while macro_controls runs.
extern bool in_macro_controls;

// The macro key: ends a recording, ends a playback early, or else opens the
// macro menu. The global keys call it (when in_macro_controls is clear)
// after clearing F11's press in real_input.
void macro_controls();
// macro_controls unless it is already running (the debug menu's entry).
void macro_controls_unless_busy();
// The menu: record, play back once or a number of times, load, save.
void macro_menu();
