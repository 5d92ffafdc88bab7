// The mouse module's state, shared with the module's tests: the record the
// per-tick update fills, the wheel and focus memory, and the cursor
// visibility asked for.
#pragma once
#include <cstdint>

#include "backends/mouse.h"

namespace mouse_state {

extern MouseInfo mouse;
extern int32_t prev_wheel;
extern int32_t focus_when_released;
extern int32_t cursor_visibility;

}  // namespace mouse_state
