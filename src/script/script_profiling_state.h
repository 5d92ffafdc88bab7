// What the profiler charges time to, the profiling module's state, shared
// with the module's tests.
#pragma once
#include <cstdint>

struct ScriptData;
struct ScriptInst;

namespace script_profiling_state {

extern int32_t command_slot;              // 0 = none
extern ScriptData* charged_script;
extern const ScriptInst* last_logged;

}  // namespace script_profiling_state
