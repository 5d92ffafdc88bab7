// Texts that describe running scripts from the interpreter's own state,
// without debug information: the fall-back position description (the
// nested expressions being evaluated, outermost first) and the call chain.
#pragma once
#include <cstdint>
#include <string>

#include "script/needs_debug.h"   // script_debugger_call_chain

// Mode 3: instance index only; mode 2: every instance; -1: 3 when an index
// other than -1 is given, else 2. "" when no script runs.
std::string script_state_description(int32_t index, int32_t mode);
