// Target lists.
#include "battle/targets.h"

#include <algorithm>
#include <cmath>

#include "battle/attack_effects.h"
#include "gamedata/attack_fields.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/needs_battle.h"

namespace {

// Decides whom an attack may hit and whom it does hit. build_target_mask marks the slots allowed
// by the target class and then strikes out the excluded ones; pick_target chooses one slot from
// that mask by the preference rule; find_attack_targets combines both according to the target
// setting and may queue the result. The remaining finders wrap it, loading the attack by id or
// discarding the list. A mask entry counts as set when it is non-zero, and a target list is filled
// from the front with -1 behind.
bool hero_exists(int slot) { return slot >= 0 && slot <= 3 && gam.hero[size_t(slot)].id >= 0; }

// The preference is stored plus one, with 0 meaning the stat the attack itself targets: a stored 3
// compares stat 2. The clamp keeps the index usable for stat.cur and stat.max.
int compared_stat(const AttackData& attack) {
  const int s = atk::prefer_target_stat(attack) != 0 ? atk::prefer_target_stat(attack) - 1 : atk::target_stat(attack);
  return std::clamp(s, 0, 15);
}

int first_valid(const TargetMask& mask) {
  for (int i = 0; i < kCombatants; ++i)
    if (mask[size_t(i)]) return i;
  return -1;
}

// Returns -1 when no slot wins under the rule, even if the mask is not empty; pick_target then
// falls back to the first valid slot. In the comparing rules a tie goes to the lower slot, since
// only a strictly better value replaces the best.
int pick_by_rule(int rule, const TargetMask& mask, int w, const AttackData& attack, const BattleSlots& bslot) {
  const int s = compared_stat(attack);
  auto cur = [&](int i) { return bslot[size_t(i)].stat.cur[size_t(s)]; };
  auto max = [&](int i) { return bslot[size_t(i)].stat.max[size_t(s)]; };
  int best = -1;
  switch (rule) {
    case 1:
      // Classes 3 and 14 can mark both sides, so a manually controlled attacker starts on a foe
      // rather than on the first hero in slot order.
      if ((atk::target_class(attack) == 3 || atk::target_class(attack) == 14) && bslot[size_t(w)].manual) {
        for (int i = 0; i < kCombatants; ++i)
          if (mask[size_t(i)] && is_foe(w, i, bslot)) return i;
      }
      return first_valid(mask);
    case 2: {
      // The distances are squared, so only slots nearer than about 447 pixels can win here.
      int64_t least = 200000;
      for (int i = 0; i < kCombatants; ++i) {
        if (!mask[size_t(i)]) continue;
        const int64_t d = combatant_distance_sq(w, i, bslot);
        if (d < least) least = d, best = i;
      }
      return best;
    }
    case 3: {
      int64_t most = -1;
      for (int i = 0; i < kCombatants; ++i) {
        if (!mask[size_t(i)]) continue;
        const int64_t d = combatant_distance_sq(w, i, bslot);
        if (d > most) most = d, best = i;
      }
      return best;
    }
    case 4:
      // Draws slots until one is in the mask, which gives every marked slot the same chance. The
      // limit on tries keeps a sparse mask from looping without end.
      for (int tries = 0; tries < 1000; ++tries) {
        const int i = random_below(kCombatants);
        if (mask[size_t(i)]) return i;
      }
      return -1;
    case 5: {
      int32_t least = 32767;
      for (int i = 0; i < kCombatants; ++i)
        if (mask[size_t(i)] && cur(i) < least) least = cur(i), best = i;
      return best;
    }
    case 6: {
      int32_t most = -1;
      for (int i = 0; i < kCombatants; ++i)
        if (mask[size_t(i)] && cur(i) > most) most = cur(i), best = i;
      return best;
    }
    case 7:
    case 8: {
      // Compares current to maximum in hundredths of a percent: 30 of 40 gives 10000 / 40 = 250,
      // times 30 = 7500. Starting rule 7 at 10001 lets a slot at exactly 100% win, but not one
      // clearly above it.
      int64_t bound = rule == 7 ? 10001 : -1;
      for (int i = 0; i < kCombatants; ++i) {
        // A maximum of 0 has no percentage: such a slot never wins.
        if (!mask[size_t(i)] || max(i) == 0) continue;
        const double inner = std::nearbyint(10000.0 / max(i));
        const int64_t v = int64_t(std::nearbyint(cur(i) * inner));
        if (rule == 7 ? v < bound : v > bound) bound = v, best = i;
      }
      return best;
    }
    default:
      return first_valid(mask);
  }
}

}  // namespace

int count_true(const TargetMask& mask) {
  return int(std::count_if(mask.begin(), mask.end(), [](int32_t v) { return v != 0; }));
}

// Works in three stages: classes judged slot by slot, classes that name a single remembered slot,
// then exclusions. The exclusions must come last, because they clear whatever the class has
// marked.
void build_target_mask(TargetMask& mask, int w, const AttackData& attack, const BattleSlots& bslot,
                       const BattleState& bat) {
  mask.fill(0);
  if (w < 0 || w >= kCombatants) return;
  std::array<bool, kCombatants> foe{};
  for (int i = 0; i < kCombatants; ++i) foe[size_t(i)] = is_foe(w, i, bslot);
  const BattleSlot& W = bslot[size_t(w)];
  auto present = [&](int i) { return bslot[size_t(i)].vis; };
  auto set_present = [&](int i) { mask[size_t(i)] = bslot[size_t(i)].vis ? -1 : 0; };
  auto one = [&](int i) {
    if (i >= 0 && i < kCombatants && present(i)) mask[size_t(i)] = -1;
  };
  const int cls = atk::target_class(attack);
  for (int i = 0; i < kCombatants; ++i) {
    const bool hero = is_hero_slot(i);
    // A hero who is in the party but not visible, such as a downed one, still counts here; an
    // enemy must be visible.
    const bool here_or_exists = hero ? (present(i) || hero_exists(i)) : present(i);
    switch (cls) {
      case 0: if (foe[size_t(i)]) set_present(i); break;
      case 1: if (!foe[size_t(i)]) set_present(i); break;
      case 2: if (i == w) mask[size_t(i)] = -1; break;
      case 3: set_present(i); break;
      case 4: if (!foe[size_t(i)] && here_or_exists) mask[size_t(i)] = -1; break;
      case 5: if (!foe[size_t(i)] && i != w) set_present(i); break;
      case 7: if (W.harmed_by[size_t(i)]) set_present(i); break;
      case 8: if (W.targeted[size_t(i)]) set_present(i); break;
      case 9:
        // Stored targets that have since vanished are kept only when the attacker's
        // stored_include_dead is set.
        if (W.stored_targets[size_t(i)] && (present(i) || W.stored_include_dead)) mask[size_t(i)] = -1;
        break;
      case 10:
        // Looks at HP instead of visibility, so downed heroes on the attacker's side are found
        // even when hidden. Class 15 does the same for heroes who are foes.
        if (hero && !foe[size_t(i)] && hero_exists(i) && bslot[size_t(i)].stat.cur[statHP] < 1) mask[size_t(i)] = -1;
        break;
      case 12: if (W.cured_by[size_t(i)]) set_present(i); break;
      case 14: if (here_or_exists) mask[size_t(i)] = -1; break;
      case 15:
        if (hero && foe[size_t(i)] && hero_exists(i) && bslot[size_t(i)].stat.cur[statHP] < 1) mask[size_t(i)] = -1;
        break;
      case 16: if (foe[size_t(i)] && here_or_exists) mask[size_t(i)] = -1; break;
      default: break;
    }
  }
  switch (cls) {
    case 6: one(W.last_harmed_by); break;
    case 11: one(W.last_cured_by); break;
    case 13: one(W.last_attacked_by); break;
    case 17: one(bat.spawn_slot); break;
    default: break;
  }
  for (int k = 0; k < 8; ++k)
    if (atk::no_target_enemy(attack, k)) mask[size_t(4 + k)] = 0;
  for (int k = 0; k < 4; ++k)
    if (atk::no_target_hero(attack, k)) mask[size_t(k)] = 0;
  const bool reach_air =
      atk::can_target_airborne(attack) || atk::attacker_motion(attack) == 5 || atk::attacker_motion(attack) == 11;
  // A turncoat fights for the other side: a turncoat enemy counts as hero side, a turncoat hero
  // does not.
  const bool hero_side = is_hero_slot(w) != W.turncoat;
  for (int i = 0; i < kCombatants; ++i) {
    const BattleSlot& s = bslot[size_t(i)];
    // A bequesting slot is off limits to others but can still target itself.
    if (i != w && s.bequesting) mask[size_t(i)] = 0;
    if (s.airborne && !reach_air) mask[size_t(i)] = 0;
    // The flag tested depends on the attacker's side. Class 2, the attacker itself, ignores it.
    if (cls != 2 && s.flag(hero_side ? 61 : 60)) mask[size_t(i)] = 0;
  }
}

// Measures between the bottom centres of the two slots, so sprites of different heights standing
// on one line have no vertical distance. A slot without a container counts as lying at 0, 0. The
// result stays squared because callers only compare it.
int64_t combatant_distance_sq(int a, int b, const BattleSlots& bslot) {
  auto terms = [&](int i, int64_t& cx, int64_t& bottom) {
    cx = bottom = 0;
    if (i < 0 || i >= kBattleSlots || !bslot[size_t(i)].container) return;
    const BattleSlot& s = bslot[size_t(i)];
    cx = slot_width(s) / 2 + slot_x(s);
    bottom = int64_t(slot_height(s)) + slot_y(s);
  };
  int64_t ax, ay, bx, by;
  terms(a, ax, ay);
  terms(b, bx, by);
  const int64_t dx = ax - bx, dy = ay - by;
  return dy * dy + dx * dx;
}

int pick_target(const TargetMask& mask, int w, const AttackData& attack, const BattleSlots& bslot) {
  if (first_valid(mask) < 0 || w < 0 || w >= kCombatants) return first_valid(mask);
  int rule = atk::prefer_target(attack);
  // With no rule set, attackers that are not manual and attacks with target setting 3 pick at
  // random; other manual attackers get the default first target.
  if (rule == 0) rule = (!bslot[size_t(w)].manual || atk::target_setting(attack) == 3) ? 4 : 1;
  const int found = pick_by_rule(rule, mask, w, attack, bslot);
  return found >= 0 ? found : first_valid(mask);
}

bool find_attack_targets(int w, const AttackData& attack, BattleSlots& bslot, BattleState& bat,
                         TargetList& targets, int queue, int blocking, int dont_retarget, bool counter) {
  // A blocking counterattack overrides the blocking value handed in by the caller.
  if (counter && atk::blocking_counter(attack)) blocking = -1;
  TargetMask mask;
  build_target_mask(mask, w, attack, bslot, bat);
  targets.fill(-1);
  auto spread = [&] {
    int n = 0;
    for (int i = 0; i < kCombatants; ++i)
      if (mask[size_t(i)]) targets[size_t(n++)] = i;
  };
  switch (atk::target_setting(attack)) {
    case 0:
    case 3: targets[0] = pick_target(mask, w, attack, bslot); break;
    case 2:
      // Setting 2 varies from use to use: rolls of 33 to 99 take one target, 67 times in 100, and
      // the rest spread over the whole mask.
      if (random_below(100) > 32) targets[0] = pick_target(mask, w, attack, bslot);
      else spread();
      break;
    case 1: spread(); break;
    case 4: targets[0] = first_valid(mask); break;
    default: break;
  }
  if (queue) queue_attack_by_id(attack.id, w, targets, blocking, dont_retarget);
  if (targets[0] >= 0) return true;
  attack_set_tags(attack, 5);
  return false;
}

bool find_attack_targets_tmp(int w, const AttackData& attack, BattleSlots& bslot, BattleState& bat, int queue,
                             int blocking, int dont_retarget, bool counter) {
  TargetList scratch;
  return find_attack_targets(w, attack, bslot, bat, scratch, queue, blocking, dont_retarget, counter);
}

bool find_attack_targets_by_id(int w, int attack_id, BattleSlots& bslot, BattleState& bat, TargetList& targets,
                               int queue, int blocking, int dont_retarget, bool counter) {
  AttackData attack;
  load_attack_data(attack, attack_id);
  return find_attack_targets(w, attack, bslot, bat, targets, queue, blocking, dont_retarget, counter);
}

bool find_attack_targets_by_id_tmp(int w, int attack_id, BattleSlots& bslot, BattleState& bat, int queue,
                                   int blocking, int dont_retarget, bool counter) {
  TargetList scratch;
  return find_attack_targets_by_id(w, attack_id, bslot, bat, scratch, queue, blocking, dont_retarget, counter);
}

// Only asks the question: unlike the find functions it queues nothing and sets no tags, so it can
// be called while merely considering an attack.
bool attack_has_targets(int w, int attack_id, const BattleSlots& bslot, const BattleState& bat) {
  AttackData attack;
  load_attack_data(attack, attack_id);
  TargetMask mask;
  build_target_mask(mask, w, attack, bslot, bat);
  return count_true(mask) > 0;
}

// These are the classes for which build_target_mask can mark a slot that is not visible.
// target_unreachable relies on this list to keep downed targets, so a new class of that kind must
// be added in both places.
bool attack_target_class_test(const AttackData& attack, bool include_stored) {
  const int32_t t = atk::target_class(attack);
  return t == 4 || t == 10 || t == 14 || t == 15 || t == 16 || (include_stored && t == 9);
}

bool attack_target_class_test_by_id(int attack_id, bool include_stored) {
  AttackData attack;
  load_attack_data(attack, attack_id);
  return attack_target_class_test(attack, include_stored);
}
