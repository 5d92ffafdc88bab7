// What the game flow asks of the debug tools (src/debug).
#pragma once

// The next numbered checkpoint screenshot of the automated-testing modes.
void write_checkpoint();
#include <string>
// The debug description of NPC instance index (several lines).
std::string describe_npc_info(int index);
