// What the interpreter asks of the debug tools (src/debug).
#pragma once
#include <cstdint>
#include <string>

// The chain of running scripts, current script last, joined by " -> ";
// with truncate, a long chain keeps only its end (shorter above error level 6).
std::string script_debugger_call_chain(bool truncate, int error_level = 0);
// True while the script debugger is open.
bool script_debugger_active();
// Sets the debugger's flags word to 2 and opens it (the error dialog).
void script_debugger_break();
// The debugger's flags word: 0 off, 1 passive, 2 and 3 open; bit 8 enables
// the node and return check points, bit 64 the loop check point.
extern int32_t script_debugger_flags;
// The interpreter's check points (where 1 node, 2 return, 5 loop; 4 is the
// main loop's tick check): opens the debugger when the step mode says so.
void breakpoint_check(int32_t where);
// Interactive: runs the debugger until a step key, ESC or F10; display
// only: draws it once.
void script_debugger(bool display_only);
// The debug menu (a modal prompt of the author's tools).
void debug_menu();

// ---- Source positions ------------------------------------------------------------
struct ScriptFrame;
struct ScriptInst;
// A decoded source position: line and column from 1, the token's length,
// the line's text, the file's name without folders, the virtual flag.
struct ScriptSourcePos {
  int32_t line = 0;
  int32_t column = 0;
  int32_t length = 0;
  std::string linetext;
  std::string filename;
  bool is_virtual = false;
};
// The position of the frame's current node; false when it has none or it
// cannot be found (the latter reported).
bool script_srcpos_of_state(ScriptSourcePos& pos, ScriptFrame& frame);
// "On line N of FILE:" and the excerpt of at most limit characters.
std::string script_position_text(const ScriptSourcePos& pos, int32_t limit, const ScriptInst* inst);

// ---- The script log (the "scriptlog" option) -------------------------------------
// Writes text to the script log.
void script_log_out(const std::string& text);
// The column prefix of a log line: indent blanks, then "| " for each
// started and ": " for each waiting triggered instance from 0 to upto
// (-2: every instance below the topmost).
std::string script_log_entry_text(int32_t upto = -2, int32_t indent = 11);

// Writes a checkpoint line of an automatic test run.
void write_checkpoint();

// ---- Script profiling ----------------------------------------------------------------
// The report of script (and command) profiling, to the debug log.
void script_profiling_report();
