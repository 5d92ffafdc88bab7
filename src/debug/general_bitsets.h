// The lists of the three general bit-set editors of the debug menu.
#pragma once
#include <string>
#include <vector>

#include "menus/bitset_menu.h"

std::vector<BitsetItem> general_bitset_items();
// The battle list follows the battle mode and the resolution.
std::vector<BitsetItem> battle_bitset_items();
// 112 captions indexed by bit; empty ones are not listed.
std::vector<std::string> backcompat_bitset_names();
