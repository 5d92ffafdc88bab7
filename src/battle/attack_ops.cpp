// The op list builders and the player that runs the list a tick at a time.
#include "battle/attack_ops.h"

#include <algorithm>
#include <string>
#include <vector>

#include "backends/sfx.h"
#include "battle/apply_attack.h"
#include "battle/attack_chains.h"
#include "battle/attack_ops_state.h"
#include "gamedata/attack_fields.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/targets.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/intstack.h"
#include "core/rounding.h"
#include "game/commandline.h"
#include "game/needs_debug.h"
#include "slices/slice.h"
#include "slices/slice_motion.h"

// Plays an attack's list of integer ops as motion and strikes on the battle slots. The builders
// push each op as its code followed by its operands, reverse_op_list flips the list so that the
// first code is on top, and play_attack_animation pops and plays ops each tick until one asks for
// a wait. The list shares the value stack with other data, so nothing here pops below
// battle_stack_base. Between ticks, bat.atk.wait and the slots' flinch counts hold the progress.
// When the list ends, end_animation puts the combatants home and cleanup_attack settles the
// outcome and tries a chained attack.
AnimOpObserver* anim_op_observer = nullptr;

namespace attack_ops_state {

// The operand count must match what the builder pushes, since play_op pops exactly that many: with
// one too few, the leftover operand would be read as the next op code. No count may exceed 6, the
// size of play_op's operand array.
constexpr OpInfo kOps[] = {
    {0, "anim_end", 0}, {2, "anim_velocity", 4}, {3, "anim_setpos", 4}, {5, "anim_show", 1},
    {6, "anim_hide", 1}, {7, "anim_setframe", 2}, {8, "anim_absmove", 4}, {9, "anim_waitforall", 0},
    {10, "anim_inflict", 2}, {11, "anim_setz", 2}, {13, "anim_wait", 1}, {14, "anim_walktoggle", 1},
    {15, "anim_zvelocity", 3}, {16, "anim_sound", 1}, {17, "anim_align", 4}, {18, "anim_setcenter", 4},
    {19, "anim_align2", 6}, {20, "anim_relmove", 4}, {21, "anim_setdir", 2},
    {22, "anim_skip_ahead_if_targetless", 0}, {23, "anim_skip_point", 2}, {24, "anim_zmove", 3},
    {25, "anim_checkpoint", 0}, {26, "anim_airborne", 1}, {27, "anim_grounded", 1}, {28, "anim_flinch", 1},
};

const OpInfo* op_info(int32_t code) {
  for (const OpInfo& o : kOps)
    if (o.code == code) return &o;
  return nullptr;
}

}  // namespace attack_ops_state

using attack_ops_state::OpInfo;
using attack_ops_state::op_info;

namespace {

void push(std::initializer_list<int32_t> values) {
  for (int32_t v : values) pushstack(v);
}

bool above_base() { return stackpos() > battle_stack_base; }

// Pops an operand; 0 when the list is used up (nothing below the base is
// ever taken).
int32_t pop_operand() { return above_base() ? popstack() : 0; }

bool valid_slot(int32_t s) { return s >= 0 && s < kBattleSlots; }

bool weak_hero(const BattleSlot& s) {
  // The 0.00000001 keeps HP exactly at the threshold from counting as weak: with 20 percent of a
  // maximum of 50, 10 HP is not weak and 9 is.
  return gen_word(188) * double(s.stat.max[statHP]) * 0.01 - 0.00000001 > s.stat.cur[statHP];
}

// A list often ends while a target still recoils (the recovery counts down
// only while a list plays). Putting it home then has to finish the recoil:
// a velocity left running would carry it past home after the snap, and a
// recovery left pending would push it off home during the next attack.
void finish_recoil(int slot, BattleSlot& s) {
  if (s.flinch >= 3) {
    // The recovery had not begun: what it would have shown.
    set_slot_frame(s, 0);
    if (is_hero_slot(slot)) s.walk = 0;
  }
  s.flinch = 0;
}

void put_home(BattleSlot& s) {
  if (s.container) SetSliceTarg(s.container, s.base_x, s.base_y, 0);   // stops its motion
  set_slot_x(s, s.base_x);
  set_slot_y(s, s.base_y);
}

void end_animation(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form) {
  for (int i = 0; i < 4; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    finish_recoil(i, s);
    // Comes after finish_recoil, which may set frame 0 and would wipe out the weak pose.
    if (weak_hero(s) && bat.vic.state == 0) set_slot_frame(s, 6);
    put_home(s);
  }
  for (int i = 4; i < kCombatants; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    // A fleeing combatant keeps its position and motion instead of being snapped back to its base.
    if (s.fleeing) continue;
    finish_recoil(i, s);
    put_home(s);
  }
  bat.atk.id = -1;
  cleanup_attack(attack, bat, bslot, form);
}

// Checks the container for ground movement and the sprite for height, as anim_zmove moves the
// sprite inside its container. All slots count, so a moving combatant holds up anim_waitforall as
// much as an attack sprite does.
bool any_slot_moving(const BattleSlots& bslot) {
  for (const BattleSlot& s : bslot)
    if ((s.container && SliceIsMoving(s.container)) || (s.sprite && SliceIsMoving(s.sprite))) return true;
  return false;
}

// A target is gone only when it has no HP left and is no longer visible. Places in the list that
// name no combatant are passed over, so a list without targets gives true.
bool every_target_gone(const BattleState& bat, const BattleSlots& bslot) {
  for (int32_t t : bat.atk.targets) {
    if (t < 0 || t >= kCombatants) continue;
    const BattleSlot& s = bslot[size_t(t)];
    if (s.stat.cur[statHP] > 0 || s.vis) return false;
  }
  return true;
}

// Drops ops up to the next skip point; false when the list ran out first.
bool skip_ahead() {
  while (above_base()) {
    const int32_t v = popstack();
    // Values are dropped one by one without decoding the ops, so an operand may happen to equal
    // the skip point's code. The two markers behind it tell a real skip point apart, and they are
    // popped with it so that play resumes on the next op's code.
    if (v == anim_op_skip_point && stackpos() - battle_stack_base >= 2 && readstack(-1) == kSkipMarker &&
        readstack(-2) == kSkipMarker) {
      popstack();
      popstack();
      return true;
    }
  }
  return false;
}

// Counts down from the 6 that anim_flinch sets. Three ticks only lower it to 3; the fourth starts
// 3 ticks of movement at 2, to the right for enemies and to the left for the others, and restores
// frame 0. From then on the count is below 3, which is how finish_recoil knows that the recovery
// has begun.
void recoil_recovery(BattleSlots& bslot) {
  for (int i = 0; i < kBattleSlots; ++i) {
    BattleSlot& s = bslot[size_t(i)];
    if (s.flinch == 0) continue;
    if (s.flinch == 3) {
      set_slot_x_velocity(s, is_enemy_slot(i) ? 2 : -2, 3);
      set_slot_frame(s, 0);
      if (is_hero_slot(i)) s.walk = 0;
    }
    s.flinch -= 1;
  }
}

// Plays one op whose code was popped; false when the animation ended.
bool play_op(int32_t code, AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form) {
  const OpInfo* info = op_info(code);
  int32_t a[6] = {};
  const int n = info ? info->operands : 0;
  for (int k = 0; k < n; ++k) a[k] = pop_operand();
  if (anim_op_observer) anim_op_observer->op(code, a, n);
  // Looked up for every op, even where the operand is no slot, such as the ticks of anim_wait; a
  // case may use s or o only if its op has a slot in that place.
  BattleSlot* s = valid_slot(a[0]) ? &bslot[size_t(a[0])] : nullptr;
  BattleSlot* o = valid_slot(a[1]) ? &bslot[size_t(a[1])] : nullptr;
  switch (code) {
    case anim_op_end: end_animation(attack, bat, bslot, form); return false;
    case anim_op_velocity:
      if (s) {
        set_slot_x_velocity(*s, a[1], a[3]);
        set_slot_y_velocity(*s, a[2], a[3]);
      }
      break;
    case anim_op_setpos:
      if (s) {
        set_slot_x(*s, a[1]);
        set_slot_y(*s, a[2]);
        s->turned = a[3] != 0;
      }
      break;
    case anim_op_show: if (s) s->vis = true; break;
    case anim_op_hide: if (s) s->vis = false; break;
    case anim_op_setframe:
      if (s) {
        set_slot_frame(*s, a[1]);
        if (is_hero_slot(a[0])) s->walk = 0;
      }
      break;
    case anim_op_absmove: if (s && s->container) SetSliceTarg(s->container, a[1], a[2], a[3]); break;
    case anim_op_waitforall: bat.atk.wait = -1; break;
    case anim_op_inflict:
      if (a[0] >= 0 && a[0] < kCombatants) apply_attack_to_target(a[0], a[1], attack, bat, bslot, form);
      break;
    case anim_op_setz: if (s) set_slot_z(*s, a[1]); break;
    case anim_op_wait: bat.atk.wait = a[0]; break;
    case anim_op_walktoggle:
      if (s) {
        set_slot_frame(*s, 0);
        if (is_hero_slot(a[0])) s->walk = s->walk ? 0 : 1;
      }
      break;
    case anim_op_zvelocity: if (s) set_slot_z_velocity(*s, a[1], a[2]); break;
    case anim_op_sound:
      stopsfx(a[0]);
      play_sfx_by_id(a[0], 0, 1.0f);
      break;
    case anim_op_align:
      if (s && o && s->container) {
        // The edges are 0 top, 1 right, 2 bottom and 3 left, read from the other slot when the op
        // plays. With bottoms aligned, a slot 24 high beside one 40 high at y 100 gets y 100 + 40
        // - 24 = 116, plus the offset.
        switch (a[2]) {
          case 0: set_slot_y(*s, slot_y(*o) + a[3]); break;
          case 1: set_slot_x(*s, slot_x(*o) + slot_width(*o) - slot_width(*s) + a[3]); break;
          case 2: set_slot_y(*s, slot_y(*o) + slot_height(*o) - slot_height(*s) + a[3]); break;
          case 3: set_slot_x(*s, slot_x(*o) + a[3]); break;
          default: break;
        }
      }
      break;
    case anim_op_setcenter:
      if (s && o) {
        // Half the size difference centres the slot: a width of 20 on a width of 50 at x 100 gives
        // 15 + 100 = 115. An exact half goes to the even number, so 115.5 and 116.5 both become
        // 116.
        set_slot_x(*s, round_half_even_int32((slot_width(*o) - slot_width(*s)) * 0.5 + slot_x(*o) + a[2]));
        set_slot_y(*s, round_half_even_int32((slot_height(*o) - slot_height(*s)) * 0.5 + slot_y(*o) + a[3]));
      }
      break;
    case anim_op_align2:
      if (s && o) {
        set_slot_x(*s, a[2] == 0 ? slot_x(*o) + a[4] : slot_x(*o) + slot_width(*o) - slot_width(*s) + a[4]);
        set_slot_y(*s, a[3] == 0 ? slot_y(*o) + a[5] : slot_y(*o) + slot_height(*o) - slot_height(*s) + a[5]);
      }
      break;
    case anim_op_relmove:
      // Starts from where the slot stands when the op plays, unlike anim_absmove, whose goal was
      // fixed when the list was built.
      if (s && s->container) SetSliceTarg(s->container, slot_x(*s) + a[1], slot_y(*s) + a[2], a[3]);
      break;
    case anim_op_setdir: if (s) s->turned = a[1] != 0; break;
    case anim_op_skip_ahead_if_targetless:
      // The order of the tests matters: skip_ahead destroys ops as it searches, so it may run only
      // once the targets are known to be gone. If it finds no skip point, the list is used up and
      // the animation has to end here.
      if (!attack_target_class_test_by_id(bat.atk.id, true) && every_target_gone(bat, bslot) && !skip_ahead()) {
        report_error_popup("anim_skip_ahead_if_targetless: couldn't find point to skip to", 6);
        end_animation(attack, bat, bslot, form);
        return false;
      }
      break;
    case anim_op_skip_point: break;
    // Height is the sprite's upward offset inside its container, so a z of 30 becomes a y of -30
    // and the ground position stays as it is.
    case anim_op_zmove: if (s && s->sprite) SetSliceTarg(s->sprite, 0, -a[1], a[2]); break;
    case anim_op_checkpoint: if (cmdline.autotest) write_checkpoint(); break;
    case anim_op_airborne: if (s) s->airborne = true; break;
    case anim_op_grounded: if (s) s->airborne = false; break;
    case anim_op_flinch: if (s) s->flinch = 6; break;
    default: break;   // 4 and 12 are never written; anything else is ignored too
  }
  return true;
}

}  // namespace

void anim_end() { push({anim_op_end}); }
void anim_velocity(int slot, int32_t vx, int32_t vy, int32_t ticks) { push({anim_op_velocity, slot, vx, vy, ticks}); }
void anim_setpos(int slot, int32_t x, int32_t y, int32_t facing) { push({anim_op_setpos, slot, x, y, facing}); }
void anim_show(int slot) { push({anim_op_show, slot}); }
void anim_hide(int slot) { push({anim_op_hide, slot}); }
void anim_setframe(int slot, int32_t frame) { push({anim_op_setframe, slot, frame}); }
void anim_absmove(int slot, int32_t x, int32_t y, int32_t ticks) { push({anim_op_absmove, slot, x, y, ticks}); }
void anim_waitforall() { push({anim_op_waitforall}); }
void anim_inflict(int target, int32_t count) { push({anim_op_inflict, target, count}); }
void anim_setz(int slot, int32_t z) { push({anim_op_setz, slot, z}); }
void anim_wait(int32_t ticks) { push({anim_op_wait, ticks}); }
void anim_walktoggle(int slot) { push({anim_op_walktoggle, slot}); }
void anim_zvelocity(int slot, int32_t vz, int32_t ticks) { push({anim_op_zvelocity, slot, vz, ticks}); }
void anim_sound(int32_t sound) { push({anim_op_sound, sound}); }
void anim_align(int slot, int other, int32_t edge, int32_t offset) { push({anim_op_align, slot, other, edge, offset}); }
void anim_setcenter(int slot, int other, int32_t xoff, int32_t yoff) {
  push({anim_op_setcenter, slot, other, xoff, yoff});
}
void anim_align2(int slot, int other, int32_t xedge, int32_t yedge, int32_t xoff, int32_t yoff) {
  push({anim_op_align2, slot, other, xedge, yedge, xoff, yoff});
}
void anim_relmove(int slot, int32_t dx, int32_t dy, int32_t ticks) { push({anim_op_relmove, slot, dx, dy, ticks}); }
void anim_setdir(int slot, int32_t facing) { push({anim_op_setdir, slot, facing}); }
void anim_skip_ahead_if_targetless() { push({anim_op_skip_ahead_if_targetless}); }
void anim_skip_point() { push({anim_op_skip_point, kSkipMarker, kSkipMarker}); }
void anim_zmove(int slot, int32_t z, int32_t ticks) { push({anim_op_zmove, slot, z, ticks}); }
void anim_checkpoint() { push({anim_op_checkpoint}); }
void anim_airborne(int slot) { push({anim_op_airborne, slot}); }
void anim_grounded(int slot) { push({anim_op_grounded, slot}); }
void anim_flinch(int slot) { push({anim_op_flinch, slot}); }

int32_t readstack(int offset) {
  const int32_t* p = int_stack.top + offset;
  return int_stack.top && p >= int_stack.bottom && p < int_stack.top ? *p : 0;
}

void reverse_op_list() {
  if (!int_stack.top) return;
  const int32_t n = stackpos() - battle_stack_base;
  // Must run once per list: a second call would flip it back, and the last operand pushed would be
  // popped first and taken for an op code.
  if (n > 1) std::reverse(int_stack.top - n, int_stack.top);
}

void play_attack_animation(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form) {
  // Comes before the wait check, so that recoil also goes on during ticks in which the list is
  // held.
  recoil_recovery(bslot);
  if (bat.atk.wait > 0) {
    // A wait of 3 returns on the first two ticks and goes on with the list on the third; a wait of
    // 1 only puts the next op off to the following tick.
    const int32_t w = bat.atk.wait--;
    if (w != 1) return;
  } else if (bat.atk.wait == -1) {
    if (any_slot_moving(bslot)) return;
  }
  bat.atk.wait = 0;
  for (;;) {
    // An empty list (a pattern that wrote nothing, or one used up without
    // its end op) ends as the end op does; the base is never popped.
    if (!above_base()) {
      end_animation(attack, bat, bslot, form);
      return;
    }
    const int32_t code = popstack();
    if (!play_op(code, attack, bat, bslot, form)) return;
    // The end op has already cleaned up and returned above, so this is for an op that leaves no
    // current attack while the list still has ops. cleanup_attack drops the rest, and nobody is
    // put home.
    if (bat.atk.id == -1) {
      cleanup_attack(attack, bat, bslot, form);
      return;
    }
    if (bat.atk.wait != 0) return;
  }
}

void cleanup_attack(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (atk::caption_time(attack) == 0) bat.caption_ticks = bat.caption_delay = 0;
  if (bat.acting < 0 || bat.acting >= kCombatants) {
    debugline("cleaning up attack " + attack.name + " with no attacker set");
  } else {
    bslot[size_t(bat.acting)].attacking = false;
  }
  check_battle_outcome(bat.atk.finished, bat, bslot, form);
  bat.atk.finished = -1;
  while (above_base()) popstack();
  // The else chain is tried only when the first call returns false.
  if (!try_attack_chain(attack.chain, attack, bat, bslot)) try_attack_chain(attack.else_chain, attack, bat, bslot);
}
