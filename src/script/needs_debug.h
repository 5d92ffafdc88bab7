// What the interpreter asks of the debug tools (src/debug).
#pragma once
#include <string>

// The chain of running scripts, current script last; on one line or one
// script a line.
std::string script_debugger_call_chain(bool one_line);
// True while the script debugger is open.
bool script_debugger_active();
// Puts the debugger into step mode and opens it.
void script_debugger_break();

// ---- The script log (the "scriptlog" option) -------------------------------------
// Writes text to the script log.
void script_log_out(const std::string& text);
// The prefix of a log line for the current script stack.
std::string script_log_entry_text();

// Writes a checkpoint line of an automatic test run.
void write_checkpoint();
