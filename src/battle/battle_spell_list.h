// The battle spell list: filled from one of the hero's spell lists when the
// menu opens it (a random list picks a spell at once), then driven by keys
// and mouse until a spell is chosen or the list is cancelled.
#pragma once
#include <string>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"

void open_battle_spell_list(BattleState& bat, BattleSlots& bslot, const BattleHeroDefs* herodefs);
void battle_spell_menu_tick(BattleState& bat, const BattleHeroDefs* herodefs, BattleSlots& bslot);
bool spell_list_has_usable(BattleSlots& bslot, int slot, int list, const BattleHeroDefs* herodefs, bool check_costs);
std::string battle_spell_cost_text(const BattleSlots& bslot, int attack, int hero, int kind, int level);
// The kind of spell list `list` of the hero in slot (0 normal, 1 level MP,
// 2 random, 3 none); 3 without a definition.
int spell_list_kind(const BattleHeroDefs* herodefs, int slot, int list);
// Attack id of slot i of the hero's spell list, -1 for an empty slot.
int hero_spell(int hero, int list, int i);
