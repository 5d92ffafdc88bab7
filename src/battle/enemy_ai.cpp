// Enemy AI and the affordability test.
#include "battle/enemy_ai.h"

#include <string>

#include "gamedata/attack_fields.h"
#include "battle/attack_queue.h"
#include "battle/death.h"
#include "battle/enemy_fields.h"
#include "battle/later_steps.h"
#include "battle/targets.h"
#include "core/debuglog.h"
#include "core/random.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/inventory.h"

namespace {

// Plays one enemy's turn: the enemy's situation selects one of its attack lists, then entries of
// that list are drawn at random until one can be paid, and that attack goes to the targeting code.
// bat.enemy_turn brings in the acting slot and is -1 again whichever way the turn ends. Costs are
// tested here but not deducted. The affordability test also serves heroes, both in auto-battle and
// while the player aims.
constexpr int kGenDesperation = 189;
constexpr int kTries = 100;

// The accessor wants a mutable definition, hence the cast; the entry is only read here.
int32_t list_entry(const BattleSlot& s, int list, int k) {
  return foe::attack_list(const_cast<EnemyDef&>(s.enemy), list, k);
}

// Entries hold the attack number plus 1, so 0 is an empty entry and entry 1 means attack 0.
bool valid_attack_entry(int32_t entry) { return entry > 0 && entry - 1 <= gen_word(34); }

// The comparison is strict: with 200 maximum HP and a setting of 20, 39 HP is low and 40 is not.
bool low_hp(const BattleSlot& s) {
  return s.stat.cur[statHP] < s.stat.max[statHP] * double(gen_word(kGenDesperation)) * 0.01;
}

}  // namespace

bool can_afford_attack(const AttackData& attack, int slot, int kind, int level, const BattleSlots& bslot) {
  if (slot < 0 || slot >= kCombatants) return false;
  const BattleSlot& s = bslot[size_t(slot)];
  if (atk::unusable_when_muted(attack) && register_active(s, statMute)) return false;
  // Negative MP counts as 0, so an attack that costs nothing stays payable.
  if (std::max(s.stat.cur[statMP], 0) < floor_percent_reduction(atk::mp_cost(attack), s.stat.cur[statFocus]))
    return false;
  if (is_hero_slot(slot)) {
    // The level range is tested before levelmp is indexed, so a level of -1 with kind 1 fails
    // instead of reading outside the array.
    if (kind == 1 && (level < 0 || level >= 8 || gam.hero[size_t(slot)].levelmp[size_t(level)] < 1)) return false;
    for (int k = 0; k < 3; ++k) {
      const int32_t item = atk::item_cost_item(attack, k);
      if (item > 0 && count_item(item - 1) < atk::item_cost_count(attack, k)) return false;
    }
  }
  return true;
}

int count_living_allies(int e, const BattleSlots& bslot) {
  int n = 0;
  for (int i = 0; i < kCombatants; ++i) {
    if (i == e) continue;
    const BattleSlot& s = bslot[size_t(i)];
    if (!is_foe(e, i, bslot) && s.stat.cur[statHP] > 0 && s.vis && !s.flag(64)) ++n;
  }
  return n;
}

int count_affordable_in_attack_list(int list, int e, const BattleSlots& bslot) {
  if (!is_enemy_slot(e)) return 0;
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    const int32_t entry = list_entry(bslot[size_t(e)], list, k);
    if (!valid_attack_entry(entry)) continue;
    AttackData attack;
    load_attack_data(attack, entry - 1);
    if (can_afford_attack(attack, e, 0, 0, bslot)) ++n;
  }
  return n;
}

// Being alone outranks low HP. An enemy that is both starts with list 2, tries list 1 if nothing
// there is affordable, then list 0; -1 means the final choice has nothing payable either.
int choose_enemy_attack_list(int e, const BattleSlots& bslot) {
  // Only enemy slots carry attack lists.
  if (!is_enemy_slot(e)) return -1;
  const bool low = low_hp(bslot[size_t(e)]);
  int list = count_living_allies(e, bslot) == 0 ? 2 : low ? 1 : 0;
  if (count_affordable_in_attack_list(list, e, bslot) == 0)
    list = low && count_affordable_in_attack_list(1, e, bslot) > 0 ? 1 : 0;
  return count_affordable_in_attack_list(list, e, bslot) > 0 ? list : -1;
}

bool enemy_ai_turn(BattleState& bat, BattleSlots& bslot, Formation& form) {
  const int e = bat.enemy_turn;
  if (!is_enemy_slot(e)) {
    bat.enemy_turn = -1;
    return false;
  }
  BattleSlot& E = bslot[size_t(e)];
  const int list = choose_enemy_attack_list(e, bslot);
  const int32_t call_in = foe::spawn_when_alone(E.enemy);
  // The list was chosen above, before reinforcements arrive, so an enemy that calls for help still
  // uses its alone list this turn. The call happens even when no attack is affordable.
  if (call_in > 0 && count_living_allies(e, bslot) == 0)
    spawn_enemies(call_in - 1, foe::spawn_count(E.enemy), bat, bslot, form);
  if (list < 0) {
    bat.enemy_turn = -1;
    return false;
  }
  bool queued = false;
  // Empty and unaffordable entries use up tries too. With one good entry in five, 100 misses in a
  // row have a chance of about 0.8^100, or 2 in 10 billion.
  for (int tries = 0; tries < kTries; ++tries) {
    const int32_t entry = list_entry(E, list, random_below(5));
    if (!valid_attack_entry(entry)) continue;
    AttackData attack;
    load_attack_data(attack, entry - 1);
    if (can_afford_attack(attack, e, 0, 0, bslot)) {
      if (bat.turn.mode == 0) lose_turn_delay(e);
      find_attack_targets_tmp(e, attack, bslot, bat, -1, -2, 0, false);
      queued = true;
    } else if (!(E.stat.cur[statMP] < atk::mp_cost(attack) && E.flag(55))) {
      // An unpayable draw normally just costs a try. If MP is below the unreduced cost and flag 55
      // is set, the code falls through instead: the turn is used up and false is returned.
      continue;
    }
    E.ready = false;
    E.ready_meter = 0;
    bat.enemy_turn = -1;
    return queued;
  }
  debug("Enemy AI safety Warning: enemy " + std::to_string(e) + " gave up after " + std::to_string(kTries) + " tries");
  bat.enemy_turn = -1;
  return false;
}

bool run_enemy_ai(BattleState& bat, BattleSlots& bslot, int slot, Formation& form) {
  bat.enemy_turn = slot;
  return enemy_ai_turn(bat, bslot, form);
}
