// The debug tools' part of the battle screen.
#include "battle/needs_debug.h"
#include "debug/debug_state.h"
#include "debug/tag_debugger.h"

void battle_tag_debugger(int32_t page) {
  if (tag_debugger_mode != 0) tag_debugger(page);
}
