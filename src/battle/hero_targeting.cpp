// Aiming a hero's chosen attack: set-up, the per-tick pointer, key and mouse
// rules, the geometric pointer moves, confirming and cancelling.
#include "battle/hero_targeting.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "backends/input_state.h"
#include "backends/keyqueries.h"
#include "battle/attack_effects.h"
#include "battle/attack_queue.h"
#include "battle/battle_menus.h"
#include "battle/enemy_ai.h"   // can_afford_attack
#include "battle/later_steps.h"
#include "battle/targets.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"   // menu_sound
#include "core/random.h"
#include "menus/menu_state.h"
#include "game/needs_debug.h"   // write_checkpoint
#include "gamedata/attack_fields.h"

namespace {

// Runs the player's aiming of an attack already chosen in the menu. bat.targ holds the whole
// state: mode 1 asks for set-up, 2 is aiming, 3 lets the game choose the targets and 0 is idle.
// Each tick rebuilds the mask of valid targets, moves the pointer by rule, key or mouse, and then
// cancels or confirms. Confirming queues the attack before finish_turn clears the hero's choice;
// cancelling clears the choice but leaves hero_turn set, so the same hero can choose again.
constexpr int kGenAcceptSound = 173, kGenCancelSound = 174, kGenCursorSound = 175;
constexpr int32_t kLeftButton = 1, kRightButton = 2;
// A release after a drag of up to 9 is a click, and a drag above 20 toggles the spread; distances
// from 10 to 20 do neither.
constexpr int kClickDrag = 9, kSpreadDrag = 20;

void sound(int gen_index) { menu_sound(gen_word(gen_index)); }


bool pressed(int code) { return keyval(code) > 1; }

bool valid_slot(int slot) { return slot >= 0 && slot < kCombatants; }

int first_valid(const HeroTargeting& t) {
  for (int i = 0; i < kCombatants; ++i)
    if (t.mask[size_t(i)]) return i;
  return -1;
}

// The next valid target after from, wrapping 11 to 0; from itself when it
// is the only one.
int next_valid(const HeroTargeting& t, int from) {
  // The twelfth step lands on from again, so a lone valid target is found as well.
  int p = from;
  for (int k = 0; k < kCombatants; ++k) {
    p = p >= kCombatants - 1 ? 0 : p + 1;
    if (t.mask[size_t(p)]) return p;
  }
  return from;
}

// The aiming gives up: the hero's choice is undone and its menu comes back.
void cancel_targeting(BattleState& bat, BattleSlots& bslot) {
  sound(kGenCancelSound);
  BattleSlot& h = bslot[size_t(bat.hero_turn)];
  // The attack is stored as its number plus 1, so 0 means nothing chosen.
  h.attack = 0;
  h.lmp_level = -1;
  bat.targ.mode = 0;
  clear_key_presses();
}

// Each entry the attacker has queued waits one turn less (active time).
void spend_turn_delays(const BattleState& bat, int attacker) {
  if (bat.turn.mode == 0) lose_turn_delay(attacker);
}

// The last shown combatant whose box holds the pointer (in the coordinates
// of the battle's page, where they are drawn), -1 none.
int slot_under_mouse(const BattleSlots& bslot, XYPair m) {
  int found = -1;
  for (int i = 0; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    if (!s.vis) continue;
    // Height above the ground moves the box up, so a combatant at y 100 with z 30 is hit-tested
    // from y 70.
    const int32_t x = slot_x(s), y = slot_y(s) - slot_z(s);
    if (m.x >= x && m.x < x + slot_width(s) && m.y >= y && m.y < y + slot_height(s)) found = i;
  }
  return found;
}

enum class MouseResult { none, cancel, confirm };

// Updates hover and possibly the pointer or the selection, but leaves cancelling and confirming to
// the caller.
MouseResult targeting_mouse(BattleState& bat, const BattleSlots& bslot) {
  HeroTargeting& t = bat.targ;
  const MouseInfo& m = *readmousestate();
  t.hover = slot_under_mouse(bslot, menu_mouse_pos());
  if (t.menu_drag) {
    // The attack was dragged out of the menu: dropped on a valid target it
    // aims there, anywhere else the choice is undone.
    t.menu_drag = false;
    if (t.hover == -1 || !t.mask[size_t(t.hover)]) return MouseResult::cancel;
    if (t.opt_spread < 2) t.pointer = t.hover;
  }
  MouseResult result = MouseResult::none;
  if ((m.release & kLeftButton) && m.drag_dist <= kClickDrag) {
    if (t.hover == -1) return MouseResult::cancel;
    if (!t.mask[size_t(t.hover)]) {
      sound(kGenCancelSound);
    } else if (t.hover == t.pointer || t.selected[size_t(t.hover)]) {
      // Clicking a valid target that is not yet chosen only moves the pointer there; a click on
      // the pointer's target or on a selected one confirms.
      result = MouseResult::confirm;
    } else if (t.opt_spread < 2) {
      sound(kGenCursorSound);
      t.pointer = t.hover;
    }
  }
  if ((m.dragging & kLeftButton) && m.drag_dist > kSpreadDrag && t.opt_spread == 1 && !t.drag_latch) {
    // The latch lets one drag toggle the selection once; without it the selection would flip on
    // every tick while the button is held. It is released when the drag ends.
    t.drag_latch = true;
    bool any = false;
    for (int32_t v : t.selected) any = any || v != 0;
    // If anything was selected everything is cleared, otherwise every valid target is selected.
    // Confirming after a clear still hits the pointer's target, which is always added.
    for (int i = 0; i < kCombatants; ++i) t.selected[size_t(i)] = any ? 0 : (t.mask[size_t(i)] ? -1 : 0);
  }
  if (!(m.dragging & kLeftButton)) t.drag_latch = false;
  // A right click outranks a confirmation found above in the same tick.
  if ((m.release & kRightButton) && m.drag_dist <= kClickDrag) return MouseResult::cancel;
  return result;
}

}  // namespace

// Turns the attack's targeting settings into the flags the tick works with. It leaves mode 0 if
// there is nothing to aim at, 3 for automatic choice and 2 for aiming. All fields left from the
// previous aiming are reset first, since the switch below only sets flags and never clears them.
void setup_hero_targeting(BattleState& bat, BattleSlots& bslot) {
  HeroTargeting& t = bat.targ;
  const int who = bat.hero_turn;
  BattleSlot& h = bslot[size_t(who)];
  t.force_first = t.roulette = t.interactive = false;
  t.opt_spread = 0;
  t.pointer = 0;
  t.hit_dead = false;
  t.selected.fill(0);
  load_attack_data(t.attack, h.attack - 1);
  build_target_mask(t.mask, who, t.attack, bslot, bat);
  t.hit_dead = attack_target_class_test(t.attack, h.stored_include_dead);
  const int32_t cls = atk::target_class(t.attack);
  if (cls == 3 || cls == 14) t.pointer = 4;
  if (count_true(t.mask) == 0) {
    attack_set_tags(t.attack, tagOnNoTarget);
    t.mode = 0;
    return;
  }
  // Decided before the target setting is read, so automatic choice overrides roulette, spread and
  // the rest.
  if (atk::auto_choose_target(t.attack)) {
    t.mode = 3;
    return;
  }
  switch (atk::target_setting(t.attack)) {
    case 0: t.interactive = true; break;
    // All valid targets are selected at once and interactive stays false, so the arrow keys do not
    // move the pointer.
    case 1: t.selected = t.mask; break;
    case 2:
      t.interactive = true;
      t.opt_spread = 1;
      break;
    case 3: t.roulette = true; break;
    case 4: t.force_first = true; break;
    default: break;
  }
  t.pointer = pick_target(t.mask, who, t.attack, bslot);
  t.mode = t.pointer == -1 ? 0 : 2;
}

void hero_targeting_tick(BattleState& bat, BattleSlots& bslot) {
  HeroTargeting& t = bat.targ;
  const int who = bat.hero_turn;
  if (!valid_slot(who)) return;
  // Set-up and the first aiming step happen in the same tick, unless set-up gave up or chose the
  // automatic path.
  if (t.mode == 1) {
    setup_hero_targeting(bat, bslot);
    if (t.mode == 0) return;
  }
  BattleSlot& h = bslot[size_t(who)];
  if (t.mode == 3) {
    spend_turn_delays(bat, who);
    // Must run before finish_turn, which sets h.attack to 0.
    find_attack_targets_by_id_tmp(who, h.attack - 1, bslot, bat, -1, -2, 0, false);
    finish_turn(bat, bslot, who);
    return;
  }
  // Checked on every tick, as the hero's means can change while the player is still aiming. Kind 0
  // is passed, so level MP is not part of this check.
  if (!can_afford_attack(t.attack, who, 0, 0, bslot)) {
    cancel_targeting(bat, bslot);
    return;
  }
  // Battle conditions can change between ticks, so an earlier mask cannot be relied on. If the
  // pointer's target has dropped out, the pointer moves on to the next valid one.
  build_target_mask(t.mask, who, t.attack, bslot, bat);
  if (count_true(t.mask) == 0) {
    attack_set_tags(t.attack, tagOnNoTarget);
    cancel_targeting(bat, bslot);
    return;
  }
  if (!valid_slot(t.pointer)) t.pointer = 0;
  if (!t.mask[size_t(t.pointer)]) t.pointer = next_valid(t, t.pointer);
  if (t.roulette) {
    // The roulette moves one or two valid targets per tick: random_below(2) gives 0 or 1 and the
    // loop runs once more than that.
    const int n = random_below(2);
    for (int k = 0; k <= n; ++k) t.pointer = next_valid(t, t.pointer);
  }
  if (t.force_first) t.pointer = first_valid(t);

  const bool fixed = t.roulette || t.force_first;
  if ((pressed(ccLeft) || pressed(ccRight)) && t.opt_spread == 2 && !fixed) {
    sound(kGenCursorSound);
    t.selected.fill(0);
    t.opt_spread = 1;
    // Since opt_spread is now 1, the arrow loop below would otherwise take the same left or right
    // press as a pointer move and could spread again at once.
    clear_key_presses();
  }
  if (!fixed && t.interactive && t.opt_spread < 2) {
    struct Move {
      int code, d;
      bool vertical;
    };
    for (const Move& mv : {Move{ccUp, -1, true}, Move{ccDown, 1, true}, Move{ccLeft, -1, false},
                           Move{ccRight, 1, false}}) {
      if (!pressed(mv.code)) continue;
      sound(kGenCursorSound);
      // Only left and right may spread to all targets when the pointer finds nowhere to go; up and
      // down never do.
      move_target_pointer(mv.d, mv.vertical, bslot, t, !mv.vertical);
    }
  }

  MouseResult mouse = MouseResult::none;
  if (battle_mouse_on() && t.mode == 2) mouse = targeting_mouse(bat, bslot);
  if (mouse == MouseResult::cancel) {
    cancel_targeting(bat, bslot);
    return;
  }
  // Cancel is tested first, so it wins when both keys are pressed in one tick.
  if (game_cancel_key()) {
    cancel_targeting(bat, bslot);
  } else if (game_battle_use_key() || mouse == MouseResult::confirm) {
    if (autotest_mode) write_checkpoint();
    sound(kGenAcceptSound);
    confirm_hero_targets(bat, bslot);
  }
}

// Finds the valid targets less than 45 degrees off the direction of travel. along is the distance
// in that direction and across the sideways offset: 30 along and 20 across is about 34 degrees and
// counts, 30 and 30 is exactly 45 and does not. Both arrays are filled for valid targets outside
// the cone too, because move_target_pointer falls back on them.
int targets_in_direction(std::array<bool, kCombatants>& in_cone, int d, bool vertical, const BattleSlots& bslot,
                         const HeroTargeting& targ, std::array<int32_t, kCombatants>& along,
                         std::array<int32_t, kCombatants>& across) {
  in_cone.fill(false);
  along.fill(0);
  across.fill(0);
  if (!valid_slot(targ.pointer)) return 0;
  const BattleSlot& p = bslot[size_t(targ.pointer)];
  int count = 0;
  for (int i = 0; i < kCombatants; ++i) {
    if (!targ.mask[size_t(i)]) continue;
    const int32_t dx = slot_x(bslot[size_t(i)]) - slot_x(p);
    const int32_t dy = slot_y(bslot[size_t(i)]) - slot_y(p);
    along[size_t(i)] = d * (vertical ? dy : dx);
    across[size_t(i)] = std::abs(vertical ? dx : dy);
    if (along[size_t(i)] <= 0) continue;
    const double degrees = std::atan2(double(across[size_t(i)]), double(along[size_t(i)])) * 180.0 / std::numbers::pi;
    if (degrees < 45) {
      in_cone[size_t(i)] = true;
      ++count;
    }
  }
  return count;
}

void move_target_pointer(int d, bool vertical, const BattleSlots& bslot, HeroTargeting& targ, bool allow_spread) {
  const int from = targ.pointer;
  if (!valid_slot(from)) return;
  const BattleSlot& p = bslot[size_t(from)];
  // A combatant standing on exactly the same spot comes first.
  for (int k = 1; k <= 11; ++k) {
    // Steps through slot numbers without wrapping: from slot 5 forward it looks at 6 to 11.
    // Combatants on the same spot have no direction between them, so the geometric search below
    // could never reach them.
    const int s = from + k * d;
    if (!valid_slot(s)) break;
    const BattleSlot& o = bslot[size_t(s)];
    if (targ.mask[size_t(s)] && slot_x(o) == slot_x(p) && slot_y(o) == slot_y(p)) {
      targ.pointer = s;
      return;
    }
  }
  std::array<bool, kCombatants> in_cone{};
  std::array<int32_t, kCombatants> along{}, across{};
  const int cone = targets_in_direction(in_cone, d, vertical, bslot, targ, along, across);
  int best = -1;
  int64_t best_value = 0;
  for (int i = 0; i < kCombatants; ++i) {
    if (!targ.mask[size_t(i)] || along[size_t(i)] <= 0) continue;
    if (cone > 0 && !in_cone[size_t(i)]) continue;
    // Inside the cone only the forward distance counts. With an empty cone the sideways offset is
    // added: 10 along and 50 across (60) beats 30 along and 40 across (70). The sum is taken in 64
    // bits so that it cannot overflow.
    const int64_t value = cone > 0 ? int64_t(along[size_t(i)]) : int64_t(along[size_t(i)]) + across[size_t(i)];
    // Being strict, this keeps the lower slot when two targets are equally near.
    if (best == -1 || value < best_value) {
      best = i;
      best_value = value;
    }
  }
  if (best != -1) targ.pointer = best;
  // The pointer did not move, so the press spreads the attack over every valid target. Mode 2 of
  // opt_spread then blocks pointer moves until left or right ends the spread.
  if (targ.pointer == from && targ.opt_spread == 1 && allow_spread) {
    for (int i = 0; i < kCombatants; ++i) targ.selected[size_t(i)] = targ.mask[size_t(i)] ? -1 : 0;
    targ.opt_spread = 2;
  }
}

void confirm_hero_targets(BattleState& bat, BattleSlots& bslot) {
  HeroTargeting& t = bat.targ;
  const int who = bat.hero_turn;
  if (!valid_slot(who)) return;
  spend_turn_delays(bat, who);
  // The pointer's target is always included, so a plain single-target attack needs no selection
  // beforehand.
  if (valid_slot(t.pointer)) t.selected[size_t(t.pointer)] = -1;
  TargetList list;
  list.fill(-1);
  size_t n = 0;
  for (int i = 0; i < kCombatants; ++i)
    if (t.selected[size_t(i)]) list[n++] = i;
  // The selected slots are packed to the front in ascending order: 4 and 6 give 4, 6, then -1 for
  // the rest. The attack number is read here, before finish_turn clears it.
  queue_attack_by_id(bslot[size_t(who)].attack - 1, who, list, -2, 0);
  finish_turn(bat, bslot, who);
}

void hero_targeting_step(BattleState& bat, BattleSlots& bslot) { hero_targeting_tick(bat, bslot); }

// Ends the turn for good, unlike cancel_targeting: the ready meter is emptied and hero_turn
// becomes -1. Anything that still needs the chosen attack has to read it before this call.
void finish_turn(BattleState& bat, BattleSlots& bslot, int who) {
  BattleSlot& h = bslot[size_t(who)];
  h.attack = 0;
  h.ready_meter = 0;
  h.ready = false;
  if (bat.enemy_turn == who) bat.enemy_turn = 3;
  bat.hero_turn = -1;
  bat.targ.mode = 0;
  bat.targ.hit_dead = false;
}
