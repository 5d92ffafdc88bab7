// Drawing the script debugger's screen.
#pragma once
#include <cstdint>

#include "core/xypair.h"

// The panes' scroll positions and the scripts list's memory; kept between
// openings of the debugger.
struct DebuggerScroll {
  int32_t vars = 0;
  int32_t globals = 0;
  int32_t strings = 0;
  int32_t timers = 0;
  int32_t list_first = 0;   // instance shown in the lowest row of the list
  int32_t previous_top = -1;
};
extern DebuggerScroll debugger_scroll;

// The Strings lines are built once per call of the debugger.
void debugger_build_strings();
// The selection clamped to the running instances, following newly started
// scripts while it is on the topmost one.
void debugger_update_selection();
// Draws one screen (interactive: on the debug page, which is then shown;
// display only: over the page about to be shown). The page's size.
XYPair script_debugger_draw(bool display_only);
// Clears and shows the debug page (leaving the debugger).
void script_debugger_clear_page();
