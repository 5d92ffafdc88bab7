// The texts of the script debugger's screen, built apart from drawing so
// that every pane can be read as text. Colours are markup: values in UI
// colour "Spell description", keys between backquotes as key markup.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Sizes of the screen on a page of width w and height h.
struct DebuggerLayout {
  int w = 320, h = 200;
  int rows = 0;        // text rows of the Globals, Strings and Timers panes
  int cell_w = 160;    // Globals cell width
  int columns = 1;     // Globals and Vars columns
  int list_rows = 0;   // rows of the scripts list
};
DebuggerLayout debugger_layout(int w, int h);

// One row of the scripts list.
struct DebuggerScriptRow {
  int32_t index = 0;
  std::string name;      // at most 16 characters
  std::string depth;     // Stack pane only
  std::string state;     // the state column (Stack pane: the numeric state too)
  std::string command;   // the command column; in the other panes shown in the state column
};
DebuggerScriptRow debugger_script_row(int32_t index, bool stack_pane);
// "`S`tep  `N`ext/`R`un until/`F`inish script", "un until" greyed while the
// selected instance is the topmost one.
std::string debugger_step_keys_line();

// The Source pane's text for instance index (limit: 3 lines of w / 8 characters).
std::string debugger_source_text(int32_t index, int w);
// The Stack pane's text.
std::string debugger_stack_text(int32_t index);
// The Vars pane: its caption and its lines (before scrolling).
std::string debugger_vars_caption(int32_t index, int columns);
std::vector<std::string> debugger_vars_lines(int32_t index, int w);
// The text of one Globals cell.
std::string debugger_global_cell(int32_t global);
// The Strings lines for a page w pixels wide.
std::vector<std::string> debugger_strings_lines(int w);
// One Timers line, and the header below them.
std::string debugger_timer_line(int32_t timer);
constexpr const char* debugger_timers_header = "ID Count Speed Flags Str Trigger";

// Characters of a text without its markup.
int32_t debugger_text_length(const std::string& text);
