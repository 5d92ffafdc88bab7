// The pieces every attack animation is built from: the attacker's motions
// before, during and after its hits, the targets' recoil, and where an attack
// sprite stands over a combatant. Each only pushes ops; positions are read
// as they are when the list is built.
#pragma once
#include <cstdint>

#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

struct XYZ {
  int32_t x = 0, y = 0, z = 0;
};
struct ViewBounds {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

void anim_advance(int attacker, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets);
void anim_hero_attack(int hero, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets);
void anim_enemy_attack(int enemy, const AttackData& attack, const BattleSlots& bslot, const TargetList& targets);
void anim_retreat(int attacker, const AttackData& attack, const BattleSlots& bslot);
void anim_hit_reaction(int target, const BattleSlots& bslot, const AttackData& attack);
XYZ attack_placement(const AttackData& attack, int target, const BattleState& bat, const BattleSlots& bslot,
                     int facing);
XYZ attack_placement_on_attacker(const AttackData& attack, int attacker, const BattleState& bat,
                                 const BattleSlots& bslot, int facing);
ViewBounds offscreen_bounds(int32_t width, int32_t height);
// round(v), halves away from zero.
int32_t round_nearest(double v);
