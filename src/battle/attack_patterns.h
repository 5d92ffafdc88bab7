// The op list of each attack animation pattern: where the attack sprites
// appear, how they travel, and when each target is struck.
#pragma once
#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

// targets holds the n compacted targets at its front; hits 0 or less leaves
// the hit section out. A pattern outside 0-11 writes nothing.
void push_attack_pattern(const AttackData& attack, const BattleState& bat, const BattleSlots& bslot, int attacker,
                         const TargetList& targets, int n, int hits, int facing);
