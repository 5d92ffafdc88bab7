// Steal, transformation and death: the effects of a hit that change a
// combatant for good.
#pragma once
#include <cstdint>

#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/formation_records.h"

struct TransmogSettings {
  int32_t enemy = -1;
  int32_t hp_mode = 0;
  int32_t stats_mode = 0;
  int32_t rewards = 0;
};
TransmogSettings transmog_settings(const AttackData& attack);

bool trysteal(BattleState& bat, int attacker, int target, const AttackData& attack, BattleSlots& bslot);
void changefoe(BattleState& bat, int formation_slot, const TransmogSettings& settings, Formation& form,
               BattleSlots& bslot);
void changefoe_stat(BattleSlot& slot, int stat, int32_t new_value, int mode);
void check_dead_combatant(int slot, int finished_attack, BattleState& bat, BattleSlots& bslot, Formation& form);
void trigger_death_fade(int slot, BattleSlots& bslot);
void spawn_on_death(int slot, int finished_attack, BattleState& bat, Formation& form, BattleSlots& bslot);
void forget_dead_target(int slot, BattleState& bat, BattleSlots& bslot);
void remove_from_targets(int slot, TargetList& targets);
// Puts count enemies of id into the first empty formation slots.
void spawn_enemies(int32_t id, int count, BattleState& bat, BattleSlots& bslot, Formation& form);
// Whether the slot is occupied: a hero in its party position, an enemy in its
// formation slot.
bool slot_occupied(int slot, const Formation& form);
