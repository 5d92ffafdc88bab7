// What the battle needs of the debug tools (src/debug defines it).
#pragma once
#include <cstdint>

// The tag debugger over the battle screen, while it is switched on.
void battle_tag_debugger(int32_t page);
