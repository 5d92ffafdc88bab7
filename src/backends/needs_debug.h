// What the back ends ask of the debug tools (src/debug): the stuck-script
// dialog's "Enter script debugger".
#pragma once

// Sets the script debugger's flags word to 2 and opens the debugger.
void script_debugger_break();
