// The queue of chosen attacks: every attack a combatant decides on waits here
// with its targets, a delay in ticks and a delay in its attacker's turns,
// until the turn logic moves one due entry into the attack in progress.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "battle/battle_state.h"

struct AttackQueueEntry {
  int32_t used = 0;
  int32_t attack = -1;
  int32_t attacker = -1;
  std::array<int32_t, kCombatants> targets{};
  int32_t blocking = -1;
  int32_t delay = 0;
  int32_t turn_delay = 0;
  int32_t dont_retarget = 0;
};
using TargetList = std::array<int32_t, kCombatants>;

// The queue; it grows by 16 entries and never shrinks.
extern std::vector<AttackQueueEntry> attack_queue;
constexpr size_t kAttackQueueLimit = 4096;

void clear_attack_queue_entry(AttackQueueEntry& entry);
void clear_attack_queue();
// Adds an entry; past kAttackQueueLimit entries the attack is logged and
// dropped.
void queue_attack(int32_t attack, int32_t attacker, int32_t delay, int32_t turn_delay,
                  const TargetList& targets, int32_t blocking, int32_t dont_retarget);
// blocking below -1 takes the attack's own setting.
void queue_attack_by_id(int32_t attack, int32_t attacker, const TargetList& targets,
                        int32_t blocking, int32_t dont_retarget);
bool attack_due(const AttackQueueEntry& e, const BattleSlots& bslot);
bool waits_for_turns(const AttackQueueEntry& e);
void pick_next_attack(BattleState& bat, BattleSlots& bslot);
bool has_pending_attack(const BattleState& bat, int slot);
void count_down_delays(const BattleSlots& bslot);
bool any_attack_due(const BattleState& bat, const BattleSlots& bslot);
void bring_delays_forward(const BattleSlots& bslot);
void cancel_blocking_attacks(int slot);
void ready_or_count_down(BattleSlot& slot);
// Whether slot owns an entry that waits for turns.
bool owns_waiting_entry(int slot);
// Every entry of attacker loses one turn of delay.
void lose_turn_delay(int attacker);
