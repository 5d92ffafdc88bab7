// Descriptions of placed NPCs and NPC definitions for the NPC info overlay
// and the text box info: marked-up text, numbers and names in colour.
#pragma once
#include <cstdint>
#include <string>

// The instance at 0-based index of the current map's NPC table.
std::string describe_npc_info(int32_t index);
std::string describe_npc_def(int32_t definition, int32_t pool);
