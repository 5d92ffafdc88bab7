// Aiming a chosen attack: once the hero whose turn it is (hero_turn) has an
// attack (its `attack` holds the id + 1, targ.mode = 1), a pointer moves
// between the valid targets by keys or mouse, spread attacks select them
// all, and confirming queues the attack. One tick at a time, from the battle
// loop while targ.mode is above 0.
#pragma once
#include <array>

#include "battle/battle_state.h"

// Prepares targ for hero_turn's chosen attack: the mask, the target
// setting's pointer rules, the first target. Mode 2 (by hand) or 3
// (automatic), or 0 when nothing can be aimed at.
void setup_hero_targeting(BattleState& bat, BattleSlots& bslot);
// One tick of aiming: set-up, automatic aiming, the pointer rules, keys,
// mouse, and the confirm or cancel.
void hero_targeting_tick(BattleState& bat, BattleSlots& bslot);
// Moves targ.pointer toward direction d (-1 or +1), up and down when
// vertical, else left and right. A combatant stacked on the pointer's spot
// comes first, then the nearest one in a 45-degree cone, then the nearest
// one on that side at all. With allow_spread an optional-spread attack that
// cannot move turns into a spread over every valid target.
void move_target_pointer(int d, bool vertical, const BattleSlots& bslot, HeroTargeting& targ, bool allow_spread);
// The valid targets strictly on the d side of the pointer, by the slots'
// container positions: along and across the direction for each, and which
// lie inside the 45-degree cone (the count is returned).
int targets_in_direction(std::array<bool, kCombatants>& in_cone, int d, bool vertical, const BattleSlots& bslot,
                         const HeroTargeting& targ, std::array<int32_t, kCombatants>& along,
                         std::array<int32_t, kCombatants>& across);
// Queues the aimed attack at the selected slots and the pointer's, and ends
// hero_turn's turn.
void confirm_hero_targets(BattleState& bat, BattleSlots& bslot);
// The end of a confirmed (or skipped) choice: the turn of slot `who` is over,
// its attack and ready meter cleared, and aiming left.
void finish_turn(BattleState& bat, BattleSlots& bslot, int who);
