// Hit and damage: what one attack does to one target. The one routine that
// battles, counterattacks, chains and the attacks used from the menus outside
// battle all go through.
#pragma once
#include <cstdint>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

enum InflictResult { inflictFail = 0, inflictMiss = 1, inflictHit = 2 };

// attacker and target are slot numbers 0-11 (they index the per-slot flag
// arrays); A and T their records (the same record when they are one slot).
// h is the final harm (positive damage, negative healing), ts the stat
// affected (0-15). Returns an InflictResult.
int inflict(int32_t& h, int32_t& ts, int attacker, int target, BattleSlot& A, BattleSlot& T,
            const AttackData& attack, int target_count);

// x rounded to nearest (halves to even), saturated to the int32 range; NaN
// gives 0.
int32_t round_to_int32(double x);
