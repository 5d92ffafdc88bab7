// Battle records, slot-range tests and the accessors over a slot's slices.
#include <cmath>

#include "battle/battle_state.h"
#include "core/needs_battle.h"
#include "core/bitarray.h"   // preference_bit
#include "slices/slice.h"
#include "slices/types/sprite_slice.h"

// Answers questions about a combatant slot: whose side it is on, where it stands and how long its
// appear and death effects last. Ground position and size live in the container slice, while
// height is kept in the sprite's own Y inside it. Reads give 0 and writes do nothing when the
// needed slice is missing, so callers need not test for it.
BattleState* current_battle = nullptr;

BattleState::BattleState() {
  const std::array<std::array<int32_t, 11>, 4> cycles = {{
      {0, 0, 1, 1, 2, 2, -1, -1, -1, -1, -1},
      {2, 2, 1, 1, 0, 0, -1, -1, -1, -1, -1},
      {0, 0, 1, 1, 2, 2, 1, 1, 0, 0, -1},
      {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
  }};
  frame_cycles = cycles;
  // Zero would name hero slot 0 as a target, so unused entries must hold -1.
  atk.targets.fill(-1);
}

bool is_hero_slot(int slot) { return slot >= 0 && slot <= 3; }
bool is_enemy_slot(int slot) { return slot >= 4 && slot <= 11; }

// The attacker's side is flipped by turncoat, the target's by defector, so the relation need not
// be mutual. A hero in slot 1 with only turncoat set has hero 0 as a foe and not enemy 4, yet
// enemy 4 still has slot 1 as a foe.
bool is_foe(int attacker, int target, const BattleSlots& bslot) {
  if (attacker < 0 || attacker >= kCombatants || target < 0 || target >= kCombatants) return false;
  // Without this preference a turncoat that is not also a defector is its own foe.
  if (preference_bit(55) && attacker == target) return false;
  const bool attacker_hero = is_hero_slot(attacker) != bslot[size_t(attacker)].turncoat;
  const bool target_hero = is_hero_slot(target) != bslot[size_t(target)].defector;
  return attacker_hero != target_hero;
}

// Counts only foes that are visible, have HP left and are not airborne.
int count_foes(int slot, const BattleSlots& bslot) {
  int n = 0;
  for (int i = 0; i < kCombatants; ++i) {
    if (i == slot && preference_bit(55)) continue;
    const BattleSlot& s = bslot[size_t(i)];
    if (is_foe(slot, i, bslot) && s.stat.cur[statHP] > 0 && s.vis && !s.airborne) ++n;
  }
  return n;
}

int32_t slot_x(const BattleSlot& s) { return s.container ? s.container->X : 0; }
int32_t slot_y(const BattleSlot& s) { return s.container ? s.container->Y : 0; }
void set_slot_x(BattleSlot& s, int32_t x) {
  if (s.container) s.container->X = x;
}
void set_slot_y(BattleSlot& s, int32_t y) {
  if (s.container) s.container->Y = y;
}
int32_t slot_width(const BattleSlot& s) { return s.container ? s.container->Width : 0; }
int32_t slot_height(const BattleSlot& s) { return s.container ? s.container->Height : 0; }
XYPair slot_pos(const BattleSlot& s) { return s.container ? XYPair{s.container->X, s.container->Y} : XYPair{0, 0}; }
XYPair slot_size(const BattleSlot& s) {
  return s.container ? XYPair{s.container->Width, s.container->Height} : XYPair{0, 0};
}
// Height is the sprite's Y negated: z 20 means Y -20. The container stays on the ground, so the
// sort by its bottom edge ignores height.
int32_t slot_z(const BattleSlot& s) { return s.sprite ? -s.sprite->Y : 0; }
void set_slot_z(BattleSlot& s, int32_t z) {
  if (s.sprite) s.sprite->Y = -z;
}
void set_slot_x_velocity(BattleSlot& s, int32_t v, int32_t ticks) {
  if (!s.container) return;
  s.container->Velocity.x = v;
  s.container->VelTicks.x = ticks;
}
void set_slot_y_velocity(BattleSlot& s, int32_t v, int32_t ticks) {
  if (!s.container) return;
  s.container->Velocity.y = v;
  s.container->VelTicks.y = ticks;
}
void set_slot_z_velocity(BattleSlot& s, int32_t v, int32_t ticks) {
  if (!s.sprite) return;
  // Negated like the position, so a positive velocity rises.
  s.sprite->Velocity.y = -v;
  s.sprite->VelTicks.y = ticks;
}

int32_t slot_frame(const BattleSlot& s) {
  SpriteSliceData* dat = sprite_slice_data_of(s.sprite);
  return dat ? dat->frame : 0;
}
void set_slot_frame(BattleSlot& s, int32_t frame) {
  if (sprite_slice_data_of(s.sprite)) ChangeSpriteSlice(s.sprite, -2, -1, -2, frame);
}

// Ticks grow with the width, except for type 17. A width of 50 gives 10 for type 4, 17 for type 13
// and 25 by default; halves go to the even number in the usual rounding mode, so type 12 turns
// 12.5 into 12.
int32_t default_fraction_by_type(int32_t type, int32_t width) {
  double ticks;
  switch (type) {
    case 4: case 6: case 7: case 8: case 9: case 11: case 15: case 16: ticks = width / 5.0; break;
    case 12: ticks = width / 4.0; break;
    case 13: case 14: ticks = width / 3.0; break;
    case 17: ticks = 9; break;
    default: ticks = width / 2.0; break;
  }
  return int32_t(std::nearbyint(ticks));
}

// A time of 0 or less means the default for the type. Without a container the width is 0, and so
// is that default except for type 17.
int32_t slot_death_time(const BattleSlot& s) {
  return s.death_time > 0 ? s.death_time : default_fraction_by_type(s.death_type, slot_width(s));
}
int32_t slot_appear_time(const BattleSlot& s) {
  return s.appear_time > 0 ? s.appear_time : default_fraction_by_type(s.appear_type, slot_width(s));
}

XYPair slot_centre(const BattleSlot& s) {
  if (!s.container) return {0, 0};
  return {int32_t(std::nearbyint(s.container->X + s.container->Width / 2.0)),
          int32_t(std::nearbyint(s.container->Y + s.container->Height / 2.0))};
}

int battle_slot_current_hp(const BattleSlot& slot) { return slot.stat.cur[statHP]; }
