// Whether the script debugger is open, the debugger's state, shared with the
// module's tests.
#pragma once

namespace script_debugger_state {

// True while the debugger's screen is up.
extern bool debugger_open;

}  // namespace script_debugger_state
