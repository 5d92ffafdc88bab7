// The author's tools that the debug menu opens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Teleport tool: true when the party's map changed.
bool teleport_tool();
// The general bit-set editors: preferences, backcompat, battle system.
void edit_general_bitsets();
void edit_backcompat_bitsets();
void edit_battle_bitsets();
void mouse_options_menu();
// The general data value editor on an integer array shown as name.
void edit_general_data_array(std::vector<int32_t>& array, const std::string& name);
