// Enemy AI: an enemy's turn picks one of its three attack lists by its
// situation, draws an attack it can pay and queues it.
#pragma once
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/formation_records.h"

// Whether the combatant in slot can pay the attack now (kind 1: level MP of
// level).
bool can_afford_attack(const AttackData& attack, int slot, int kind, int level, const BattleSlots& bslot);
int count_living_allies(int slot, const BattleSlots& bslot);
int count_affordable_in_attack_list(int list, int slot, const BattleSlots& bslot);
int choose_enemy_attack_list(int slot, const BattleSlots& bslot);
// One turn of enemy_turn; true when an attack was queued.
bool enemy_ai_turn(BattleState& bat, BattleSlots& bslot, Formation& form);
