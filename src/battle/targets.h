// Target lists: the mask of valid targets of an attack for an attacker, the
// preferred single target, and the automatic target list (optionally queued).
#pragma once
#include <array>
#include <cstdint>

#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

using TargetMask = std::array<int32_t, kCombatants>;

void build_target_mask(TargetMask& mask, int attacker, const AttackData& attack, const BattleSlots& bslot,
                       const BattleState& bat);
// The preferred slot of the mask by the attack's prefer_target rule; -1 for
// an empty mask.
int pick_target(const TargetMask& mask, int attacker, const AttackData& attack, const BattleSlots& bslot);
int64_t combatant_distance_sq(int a, int b, const BattleSlots& bslot);
// Fills targets by the attack's target_setting; with queue non-zero the
// attack is queued (even with no target). True when a target was found;
// otherwise the attack's "no valid target" tags fire.
bool find_attack_targets(int attacker, const AttackData& attack, BattleSlots& bslot, BattleState& bat,
                         TargetList& targets, int queue, int blocking, int dont_retarget, bool counter);
bool find_attack_targets_tmp(int attacker, const AttackData& attack, BattleSlots& bslot, BattleState& bat,
                             int queue, int blocking, int dont_retarget, bool counter);
bool find_attack_targets_by_id(int attacker, int attack_id, BattleSlots& bslot, BattleState& bat,
                               TargetList& targets, int queue, int blocking, int dont_retarget, bool counter);
bool find_attack_targets_by_id_tmp(int attacker, int attack_id, BattleSlots& bslot, BattleState& bat,
                                   int queue, int blocking, int dont_retarget, bool counter);
bool attack_has_targets(int attacker, int attack_id, const BattleSlots& bslot, const BattleState& bat);
int count_true(const TargetMask& mask);
// The target classes that reach downed combatants (see game/needs_battle.h).
bool attack_target_class_test(const AttackData& attack, bool include_stored);
bool attack_target_class_test_by_id(int attack_id, bool include_stored);
