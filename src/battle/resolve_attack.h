// Pieces of the action resolution that tools and tests reach directly.
#pragma once
#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

// Moves every -1 toward the end, keeping the order; the number left.
int compact_targets(TargetList& targets);
bool target_unreachable(int attacker, int target, const AttackData& attack, const BattleState& bat,
                        const BattleSlots& bslot);
// The hit count with the attacker's extra hits, at most 20.
int roll_hits(const AttackData& attack, const BattleSlot& attacker);
