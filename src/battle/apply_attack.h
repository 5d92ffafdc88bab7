// What one strike of an attack does to one target, in its fixed order, and
// the routines around it: costs, interruption, spawning on a hit,
// retargeting and the counterattack.
#pragma once
#include <cstdint>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/formation_records.h"

void apply_attack_to_target(int target, int target_count, const AttackData& attack, BattleState& bat,
                            BattleSlots& bslot, Formation& form);
void interrupt_target(int target, BattleState& bat, BattleSlots& bslot, const AttackData& attack);
void force_retarget(BattleState& bat, BattleSlots& bslot, int slot);
void pay_attack_costs(const AttackData& attack, int attacker, BattleState& bat, BattleSlots& bslot);
void spawn_on_hit(int target, BattleState& bat, BattleSlots& bslot, Formation& form);
void counterattack(BattleState& bat, int32_t harm, int32_t stat, int target, const AttackData& attack,
                   BattleSlots& bslot, int result);
