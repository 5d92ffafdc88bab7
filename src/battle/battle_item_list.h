// The battle item list: which inventory slots can be used from it, its keys
// and mouse over inventory slots three to a row, and the plank form of the
// list (the battle item menu collection) that Tab swaps in.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "battle/battle_state.h"

// Sets bit i of bits for each inventory slot i whose item has a battle
// attack that the hero can use now.
void checkitemusability(std::array<int32_t, 38>& bits, BattleSlots& bslot, int hero);
// True when some inventory slot holds an item usable from the battle list
// by the combatant in slot.
bool items_usable_in_battle(BattleSlots& bslot, int slot);
// The description of the item in inventory slot, "" for an empty slot.
std::string inventory_slot_description(int slot);
void battle_item_menu_tick(BattleState& bat, BattleSlots& bslot);
// At battle start: the item menu collection (the game's own of kind 40,
// else the built-in) under the submenu area of the scene's root, hidden.
void create_battle_item_menu(BattleState& bat);
// Fills the plank form with a plank per inventory slot.
void refresh_battle_item_planks(BattleState& bat);
