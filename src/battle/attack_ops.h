// The attack animation's op list: an attack is written as small integer ops
// onto the value stack above the battle's stack base, then played one tick
// at a time. The list is the only channel between the resolution that
// writes it and the player that strikes the targets.
#pragma once
#include <cstdint>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"
#include "gamedata/formation_records.h"

enum AnimOp : int32_t {
  anim_op_end = 0, anim_op_velocity = 2, anim_op_setpos = 3, anim_op_show = 5, anim_op_hide = 6,
  anim_op_setframe = 7, anim_op_absmove = 8, anim_op_waitforall = 9, anim_op_inflict = 10, anim_op_setz = 11,
  anim_op_wait = 13, anim_op_walktoggle = 14, anim_op_zvelocity = 15, anim_op_sound = 16, anim_op_align = 17,
  anim_op_setcenter = 18, anim_op_align2 = 19, anim_op_relmove = 20, anim_op_setdir = 21,
  anim_op_skip_ahead_if_targetless = 22, anim_op_skip_point = 23, anim_op_zmove = 24, anim_op_checkpoint = 25,
  anim_op_airborne = 26, anim_op_grounded = 27, anim_op_flinch = 28
};
constexpr int32_t kSkipMarker = 0x6EEFDEEF;

// One-line builders, pushed in playing order.
void anim_end();
void anim_velocity(int slot, int32_t vx, int32_t vy, int32_t ticks);
void anim_setpos(int slot, int32_t x, int32_t y, int32_t facing);
void anim_show(int slot);
void anim_hide(int slot);
void anim_setframe(int slot, int32_t frame);
void anim_absmove(int slot, int32_t x, int32_t y, int32_t ticks);
void anim_waitforall();
void anim_inflict(int target, int32_t count);
void anim_setz(int slot, int32_t z);
void anim_wait(int32_t ticks);
void anim_walktoggle(int slot);
void anim_zvelocity(int slot, int32_t vz, int32_t ticks);
void anim_sound(int32_t sound);
void anim_align(int slot, int other, int32_t edge, int32_t offset);
void anim_setcenter(int slot, int other, int32_t xoff, int32_t yoff);
void anim_align2(int slot, int other, int32_t xedge, int32_t yedge, int32_t xoff, int32_t yoff);
void anim_relmove(int slot, int32_t dx, int32_t dy, int32_t ticks);
void anim_setdir(int slot, int32_t facing);
void anim_skip_ahead_if_targetless();
void anim_skip_point();
void anim_zmove(int slot, int32_t z, int32_t ticks);
void anim_checkpoint();
void anim_airborne(int slot);
void anim_grounded(int slot);
void anim_flinch(int slot);

// The value offset places from the top without popping (-1 the next pop);
// 0 below the bottom of the stack.
int32_t readstack(int offset);
// Reverses the values above the battle's stack base in place, so the first
// op pushed is the first popped.
void reverse_op_list();

// One player step a tick; the clean-up when a list ends.
void cleanup_attack(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form);

// Observers for tools: each op as it is played.
struct AnimOpObserver {
  virtual ~AnimOpObserver() = default;
  virtual void op(int32_t code, const int32_t* operands, int count) = 0;
};
extern AnimOpObserver* anim_op_observer;
