// What the core, storage and graphics libraries ask of the debug tools,
// profilers and prompts (src/debug).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

// A modal message box over the current page that waits for a new key press
// and returns its scancode; 0 when refused (too many nested boxes). With
// shrink the box is only as wide as the text.
int notification(const std::string& message, bool shrink = false);
// A modal warning box that returns when the player dismisses it.
void pop_warning(const std::string& text);
// A modal menu of choices; the chosen index (0 for the first), or escval
// when the user cancels. The cursor starts on `default_choice`; F1 opens the
// help page of helpkey (none when empty). Position (0, 0) is automatic.
int multichoice_prompt(const std::string& question, const std::vector<std::string>& choices,
                       int default_choice = 0, int escval = -1, const std::string& helpkey = "",
                       const std::string& extra_message = "", XYPair position = XYPair{},
                       bool mouse_driven = false);
// Lets the user type a string of at most max_length characters, starting
// from text; true when confirmed (text holds the answer), false when cancelled.
bool prompt_for_string(std::string& text, const std::string& prompt, int max_length);

// The frame-time profiler's per-frame stopwatch: one current category out
// of ten. Row 0 is the frame total, row k + 1 category k.
struct ItemizedTimer {
  struct Row {
    double this_frame = 0;   // seconds; minus the start time while it runs
    double average = 0;
    double shown = 0;
    int32_t hold = 0;        // frames
    int32_t hidden = 0;      // boolean
  };
  int32_t running = 0;       // -1 while a frame is being measured
  int32_t current = -2;      // running category; 0 none, -2 profiler off
  Row rows[11];

  // The previous category; -2 and no change while the profiler is off.
  // Calling it again with the result restores the previous state.
  // Inline, so that the many switches made while the profiler is off cost
  // no more than a test.
  int switch_to(int category) { return current == -2 || category == -2 ? -2 : switch_running(category); }
  // switch_to while the timer runs.
  int switch_running(int category);
  // The category when it was started (only when none was current), else 0.
  int start_if_idle(int category);
  // Stops the category when it is the current one and not 0.
  void stop_if_in(int category);
};
extern ItemizedTimer frame_timer;
extern ItemizedTimer slice_type_timer;
extern ItemizedTimer draw_type_timer;

// True while the player runs spawned by the editor and the editor link's
// handshake succeeded: then the editor supplied the working folder and owns
// the game's "slicelookup.txt", so the slice tools do not write it; at any
// other time they save the names there.
bool linked_to_editor();
