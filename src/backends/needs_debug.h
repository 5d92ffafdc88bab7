// What the back ends ask of the debug tools (src/debug): the stuck-script
// dialog's call chain and its "Enter script debugger".
#pragma once
#include <string>

// The running scripts' call chain, current script last; truncate gives the
// shortened form (error_level 0 here).
std::string script_debugger_call_chain(bool truncate, int error_level);

// Sets the script debugger's flags word to 2 and opens the debugger.
void script_debugger_break();
