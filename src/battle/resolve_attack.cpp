// Action resolution: what the attack in progress really does, written as its
// op list. Nothing is struck here; the player strikes at the list's inflict
// ops.
#include <algorithm>
#include <array>
#include <string>

#include "battle/attack_chains.h"
#include "battle/battle_slices.h"
#include "battle/attack_effects.h"
#include "gamedata/attack_fields.h"
#include "battle/attack_ops.h"
#include "battle/attack_patterns.h"
#include "battle/attack_queue.h"
#include "battle/enemy_ai.h"
#include "battle/later_steps.h"
#include "battle/resolve_attack.h"
#include "battle/targets.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/game_state.h"
#include "gamedata/global_strings.h"
#include "gamedata/item_defs.h"
#include "slices/slice.h"
#include "slices/types/sprite_slice.h"

namespace {

// Turns the attack in bat.atk.id into a list of ops, without striking anyone. resolve_attack first
// lets instead-chains swap the attack, then checks the attacker and the cost, drops targets that
// can no longer be reached, fills the per-attack state in bat.atk and pushes the pattern. Setting
// bat.atk.id to -1 is how the steps here abandon the attack. The order matters, because pictures,
// elements and hits must come from the attack that is left after replacement.
constexpr int kGenElements = 89;
constexpr int kMaxReplacements = 100;
constexpr int kMaxHits = 20;

// Step 2: true when resolution goes on with the (possibly replaced) attack.
bool follow_instead_chain(AttackData& attack, BattleState& bat, BattleSlots& bslot) {
  int replacements = 0;
  // Each replacement can carry an instead-chain of its own, so this loops until a chain is absent,
  // fails its rate roll or fails its conditions. A dead attacker follows no chain and keeps the
  // attack loaded so far.
  while (valid_chained_attack(attack.instead_chain.attack) && bat.acting >= 0 && bat.acting < kCombatants &&
         bslot[size_t(bat.acting)].stat.cur[statHP] > 0) {
    const AttackChain chain = attack.instead_chain;
    if (random_below(100) >= chain.rate) break;
    // The chain stores its attack number plus one, hence the -1 when asking whether the attacker
    // knows it.
    if (chain.flags[0] && !knows_attack(bat.acting, chain.attack - 1, bslot)) break;
    if (!check_attack_chain(chain, bat, bslot)) break;
    spawn_chained_attack(chain, attack, bat, bslot);
    // The spawned attack either became current in bat.atk.id or went to the queue. If it is
    // queued, or nothing is current, there is nothing to resolve now.
    if (has_pending_attack(bat, bat.acting) || bat.atk.id == -1) return false;
    load_attack_data(attack, bat.atk.id);
    // Chains may point at each other in a circle. A hundred replacements are accepted; the next
    // one drops the attack so that the battle cannot hang.
    if (++replacements > kMaxReplacements) {
      debug("Endless instead-chain loop detected for " + attack.name);
      bat.atk.id = -1;
      return false;
    }
  }
  return true;
}

void set_weapon(const AttackData& attack, BattleState& bat, BattleSlots& bslot, int a) {
  int32_t picture = 0, palette = 0;
  std::array<int32_t, 4> handles{};
  // Without a weapon picture of its own, the attack shows the item in the hero's equip slot 0.
  // With that slot empty, picture, palette and handles stay 0.
  if (!atk::own_weapon(attack)) {
    const int32_t weapon = gam.hero[size_t(a)].equip[0];
    if (weapon >= 0) {
      ItemDef item;
      loaditemdata(item, weapon);
      picture = item.wep_pic;
      palette = item.wep_pal;
      handles = {item.wep_handle[0].x, item.wep_handle[0].y, item.wep_handle[1].x, item.wep_handle[1].y};
    }
  } else {
    picture = atk::weapon_picture(attack);
    palette = atk::weapon_palette(attack);
    for (int k = 0; k < 4; ++k) handles[size_t(k)] = atk::weapon_handle(attack, k);
  }
  bslot[24].hand_points = handles;
  new_slot_slices(bslot[24], bat, 5, picture, palette);
}

}  // namespace

int compact_targets(TargetList& targets) {
  // Each pass moves a -1 at least one place back, so kCombatants - 1 passes are enough for any
  // arrangement. For example, 5, -1, 2, -1 becomes 5, 2, -1, -1.
  for (int pass = 0; pass < kCombatants - 1; ++pass)
    for (int i = 0; i < kCombatants - 1; ++i)
      if (targets[size_t(i)] == -1) std::swap(targets[size_t(i)], targets[size_t(i + 1)]);
  int n = 0;
  for (int32_t t : targets)
    if (t >= 0) ++n;
  return n;
}

bool target_unreachable(int attacker, int target, const AttackData& attack, const BattleState&,
                        const BattleSlots& bslot) {
  if (target < 0 || target >= kCombatants || attacker < 0 || attacker >= kCombatants) return true;
  const BattleSlot& T = bslot[size_t(target)];
  const BattleSlot& A = bslot[size_t(attacker)];
  const int style = atk::attacker_motion(attack);
  // An airborne target is still in reach of attacker motions 5 and 11, even when the attack itself
  // cannot target airborne slots. build_target_mask applies the same exception, so keep the two in
  // step.
  if (T.airborne && !atk::can_target_airborne(attack) && style != 5 && style != 11) return true;
  if (!T.vis) {
    // A hidden slot remains a target in two cases: it is down and the target class reaches downed
    // combatants, or it is the attacker itself in the middle of attacking.
    if (T.stat.cur[statHP] <= 0 && attack_target_class_test(attack, A.stored_include_dead)) return false;
    if (target == attacker && A.attacking) return false;
    return true;
  }
  return false;
}

int roll_hits(const AttackData& attack, const BattleSlot& attacker) {
  int hits = atk::hit_count(attack);
  // The extra hits are a random amount from 0 up to the attacker's stat. With a hit count of 2 and
  // a stat of 3, the result is 2 to 5.
  if (!preference_bit(29) && !atk::ignore_extra_hits(attack))
    hits += random_below(std::max(attacker.stat.cur[statHits], 0) + 1);
  return std::min(hits, kMaxHits);
}

void resolve_attack(AttackData& attack, BattleState& bat, BattleSlots& bslot, Formation&) {
  load_attack_data(attack, bat.atk.id);
  if (!follow_instead_chain(attack, bat, bslot)) return;
  const int a = bat.acting;
  if (a < 0 || a >= kCombatants) {
    bat.atk.id = -1;
    return;
  }
  if (atk::recheck_cost(attack) && !can_afford_attack(attack, a, 0, 0, bslot)) {
    bat.atk.id = -1;
    return;
  }
  for (int s = 12; s <= 23; ++s) new_slot_slices(bslot[size_t(s)], bat, 6, atk::picture(attack), atk::palette(attack));
  bat.atk.costs_paid = false;
  bat.atk.summoned = false;
  TargetList& targets = bat.atk.targets;
  // Targets were chosen earlier and may have died, vanished or taken off since. The list is
  // compacted afterwards because the pattern is given just the count n of leading entries.
  for (int32_t& t : targets)
    if (t >= 0 && target_unreachable(a, t, attack, bat, bslot)) t = -1;
  const int n = compact_targets(targets);
  if (n == 0) {
    bat.atk.id = -1;
    return;
  }
  std::array<int32_t, max_elements> non_elemental{};
  load_non_elemental_elements(non_elemental);
  // Stays true only if every element of the attack is marked non-elemental; one elemental element
  // clears it. An attack with no elements keeps it true.
  bat.atk.counter_flag = true;
  const int elements = std::clamp(gen_word(kGenElements), 0, 64);
  bat.atk.elements.fill(false);
  for (int i = 0; i < elements; ++i) {
    bat.atk.elements[size_t(i)] = atk::element(attack, i);
    if (atk::element(attack, i) && !non_elemental[size_t(i)]) bat.atk.counter_flag = false;
  }
  BattleSlot& A = bslot[size_t(a)];
  A.targeted.fill(false);
  if (atk::store_target_anew(attack)) {
    A.stored_targets.fill(false);
    A.stored_include_dead = false;
  }
  if (atk::anim_delay(attack) > 0) anim_wait(atk::anim_delay(attack));
  if (is_hero_slot(a)) set_weapon(attack, bat, bslot, a);
  const int hits = roll_hits(attack, A);
  bat.atk.hits = hits;
  const int facing = is_enemy_slot(a) && !atk::keep_facing(attack) ? 1 : 0;
  push_attack_pattern(attack, bat, bslot, a, targets, n, hits, facing);
  for (int s = 12; s <= 23; ++s) {
    bslot[size_t(s)].anim_cycle = atk::frame_cycle(attack);
    bslot[size_t(s)].anim_cycle_pos = 0;
  }
  if (!atk::caption(attack).empty() && atk::caption_time(attack) >= 0) {
    // A caption time of 0 means 16383 ticks, while a negative one shows no caption. The wait is
    // added to the total, so time 40 with wait 10 passes 50 and 10.
    const int32_t duration = atk::caption_time(attack) == 0 ? 16383 : atk::caption_time(attack);
    setbatcap(bat, atk::caption(attack), atk::caption_wait(attack) + duration, atk::caption_wait(attack));
  }
  reverse_op_list();
  bat.atk.phase = -1;
  bat.atk.finished = bat.atk.id;
}
