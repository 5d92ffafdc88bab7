// Applying an attack to one target, the attack's costs and the effects that
// follow a hit.
#include "battle/apply_attack.h"

#include "battle/battle_item_list.h"

#include <algorithm>
#include <string>

#include "battle/attack_effects.h"
#include "gamedata/attack_fields.h"
#include "battle/attack_queue.h"
#include "battle/battle_item_list.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/death.h"
#include "battle/enemy_fields.h"
#include "battle/inflict.h"
#include "battle/targets.h"
#include "battle/victory.h"
#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "menus/shop_stock_rules.h"
#include "menus/slice_insert_codes.h"

namespace {

// Carries out one strike on one target. apply_attack_to_target has inflict work out the result,
// then runs either the hit effects or the miss and fail texts and tags, and after that the death
// fade, spawns, counterattack and costs. It is called per target, so the flags summoned and
// costs_paid in bat.atk hold the summon and the payment to one time while they stay set. The
// helpers change the battle slots, the attack queue and the formation in place, which makes the
// order of the steps part of the result.
constexpr int kGenElements = 89;
constexpr int kGenHarmTicks = 186;
constexpr int kGenLastItem = 82;
// Lies below the largest int32_t, 2147483647, so a sum clamped to it can be cast back without
// loss.
constexpr int64_t kMoneyCap = 2000000000;

// Bounds the loop over elements whatever the general data holds: a word of 70 gives 64, a negative
// one gives 0.
int element_count() { return std::clamp(gen_word(kGenElements), 0, 64); }

// A later call replaces the text of an earlier one, so an attack that costs both HP and money ends
// up showing the money.
void show_cost(BattleSlot& s, const std::string& text) {
  s.harm_text = text;
  const XYPair c = slot_centre(s);
  s.harm_x = c.x;
  s.harm_y = c.y;
  s.harm_ticks = gen_word(kGenHarmTicks);
}

// Code 3 goes back to the default; 0 and every unlisted code leave the current state alone.
bool allegiance(int code, bool current, bool default_value) {
  switch (code) {
    case 1: return true;
    case 2: return false;
    case 3: return default_value;
    default: return current;
  }
}

// Defaults come from the hero's auto-battle choice or from the enemy's definition. The mirror
// state has no default, so codes 2 and 3 both clear it.
void set_allegiance(int target, const AttackData& attack, BattleState& bat, BattleSlots& bslot) {
  BattleSlot& T = bslot[size_t(target)];
  const bool hero = is_hero_slot(target);
  EnemyDef& def = T.enemy;
  T.manual = allegiance(atk::set_manual(attack), T.manual,
                        hero ? !gam.hero[size_t(target)].auto_battle : foe::player_control(def) != 0);
  const bool was_turncoat = T.turncoat;
  T.turncoat = allegiance(atk::set_turncoat(attack), T.turncoat, hero ? false : foe::turncoat(def) != 0);
  // Targets already queued for this combatant are picked again only when its side really changed.
  if (T.turncoat != was_turncoat) force_retarget(bat, bslot, target);
  T.defector = allegiance(atk::set_defector(attack), T.defector, hero ? false : foe::defector(def) != 0);
  const int mirror = atk::set_mirror(attack);
  if (mirror == 1) T.mirror = true;
  else if (mirror == 2 || mirror == 3) T.mirror = false;
}

// The first empty formation slot gets enemy id; its battle slot, or -1 when
// the formation is full or the id is none of the game's.
int add_enemy(int32_t id, BattleState& bat, BattleSlots& bslot, Formation& form, const char* where) {
  if (!valid_battle_enemy(id, where)) return -1;
  for (int k = 0; k < 8; ++k) {
    if (form.slots[size_t(k)].id >= 0) continue;
    form.slots[size_t(k)].id = id;
    setup_enemy_slot(k, form, bat, bslot, false);
    // Battle slots 0 to 3 are the heroes, so formation slot 2 is battle slot 6.
    return k + 4;
  }
  return -1;
}

// At most one of the three effects happens: running comes before winning, and winning before
// fleeing. A blocked run shows its caption and does not fall through to the others.
void battle_ending_effects(const AttackData& attack, BattleState& bat, BattleSlots& bslot) {
  if (atk::run_away(attack)) {
    bool blocked = false;
    for (int i = 4; i < kCombatants; ++i) {
      const BattleSlot& s = bslot[size_t(i)];
      // An enemy stops the party only while it has HP and is visible.
      if (s.blocks_running() && s.stat.cur[statHP] > 0 && s.vis) blocked = true;
    }
    if (blocked) {
      bat.alert = bat.cannot_run_caption;
      bat.alert_ticks = 10;
    } else {
      bat.running = 1;
    }
  } else if (atk::win_battle(attack)) {
    battle_victory(bat, bslot);
  } else if (atk::flee_battle(attack)) {
    bat.running = 11;
  }
}

bool party_standing(const BattleSlots& bslot, const Formation& form) {
  for (int i = 0; i < 4; ++i)
    if (slot_occupied(i, form) && bslot[size_t(i)].stat.cur[statHP] > 0) return true;
  return false;
}

}  // namespace

void apply_attack_to_target(int target, int target_count, const AttackData& attack, BattleState& bat,
                            BattleSlots& bslot, Formation& form) {
  const int a = bat.acting;
  // Both numbers index bslot below, so a strike without a valid attacker or target ends before it
  // sets any tag.
  if (a < 0 || a >= kCombatants || target < 0 || target >= kCombatants) return;
  BattleSlot& T = bslot[size_t(target)];
  attack_set_tags(attack, tagOnApply);
  int32_t harm = 0, stat = 0;
  // harm and stat are filled in here and handed on to the counterattack further down.
  const int result = inflict(harm, stat, a, target, bslot[size_t(a)], T, attack, target_count);
  if (result == inflictHit) {
    if (atk::transmog_enemy(attack) >= 0 && is_enemy_slot(target))
      changefoe(bat, target - 4, transmog_settings(attack), form, bslot);
    interrupt_target(target, bat, bslot, attack);
    if (atk::erase_rewards(attack)) {
      foe::item_chance(T.enemy) = foe::rare_item_chance(T.enemy) = 0;
      foe::gold(T.enemy) = foe::exp(T.enemy) = 0;
    }
    battle_ending_effects(attack, bat, bslot);
    attack_set_tags(attack, tagOnHit);
    // Comes after the hit tags, so a fatal blow fires both sets and the kill tags have the last
    // word on a shared tag.
    if (T.stat.cur[statHP] < 1) attack_set_tags(attack, tagOnKill);
    // The battle item list is rebuilt with the hero menus; a steal needs no
    // more here until they exist.
    if (trysteal(bat, a, target, attack, bslot) && is_hero_slot(bat.hero_turn))
      checkitemusability(bat.item_list, bslot, bat.hero_turn);
    set_allegiance(target, attack, bat, bslot);
  } else {
    if (result == inflictMiss && !atk::no_miss_text(attack)) T.harm_text = readglobalstring(120, "miss", 20);
    if (result == inflictFail && !atk::no_fail_text(attack)) T.harm_text = readglobalstring(122, "fail", 20);
    attack_set_tags(attack, tagOnMissOrFail);
  }
  if (battle_hooks && battle_hooks->struck) battle_hooks->struck(bat, bslot, target, result);
  trigger_death_fade(target, bslot);
  // A target with HP left is shown again and its dissolve is cleared, which also covers one whose
  // HP this strike raised from zero.
  if (T.stat.cur[statHP] > 0) {
    T.vis = true;
    T.dissolve = 0;
  }
  if (is_enemy_slot(target) && !atk::no_spawn_on_hit(attack)) spawn_on_hit(target, bat, bslot, form);
  // The field holds the enemy id plus one: 0 summons nobody, 5 summons enemy 4. The flag is set
  // even when the formation was full, so the next target does not try again.
  if (!bat.atk.summoned) {
    if (atk::summon_enemy(attack) != 0) {
      const int s = add_enemy(atk::summon_enemy(attack) - 1, bat, bslot, form, "summon");
      if (s >= 0) bat.spawn_slot = s;
    }
    bat.atk.summoned = true;
  }
  counterattack(bat, harm, stat, target, attack, bslot, result);
  // An attack on three targets is paid for with the first one, after that target's effects.
  if (!bat.atk.costs_paid) {
    pay_attack_costs(attack, a, bat, bslot);
    BattleSlot& A = bslot[size_t(a)];
    if (A.item_slot >= 0 && A.item_slot < int(inventory.size())) {
      if (consume_inventory_slot(A.item_slot) == -1) {
        setbit(bat.item_list, 0, A.item_slot, 0);
        eval_item_tags();
        tag_updates(-1);
      }
    }
    // Forgets the item, so that a later attack of this combatant does not consume the same slot
    // again.
    A.item_slot = -1;
    bat.atk.costs_paid = true;
  }
  // Stays last because the HP cost just paid can fell the last standing hero as well.
  if (!party_standing(bslot, form)) bat.atk.id = -1;
}

// Works in two parts: it removes the target's queued attacks, then closes the hero menu if it was
// this target's turn. The second part can happen without the first, through a stun or an emptied
// ready meter.
void interrupt_target(int target, BattleState& bat, BattleSlots& bslot, const AttackData& attack) {
  if (atk::cancel_target_attack(attack)) {
    for (AttackQueueEntry& e : attack_queue) {
      if (!e.used || e.attacker != target) continue;
      // The protection belongs to the queued attack, not to the one that strikes, so each entry's
      // own record has to be loaded.
      AttackData own;
      load_attack_data(own, e.attack);
      if (!atk::uncancellable(own)) clear_attack_queue_entry(e);
    }
  }
  BattleSlot& T = bslot[size_t(target)];
  if (target == bat.hero_turn &&
      (register_active(T, statStun) || atk::ready_meter_empty(attack) || atk::cancel_target_attack(attack))) {
    bat.targ.mode = 0;
    bat.hero_turn = -1;
    T.attack = 0;
  }
}

// The new targets are written straight into each queue entry of this combatant; other combatants'
// entries are left alone.
void force_retarget(BattleState& bat, BattleSlots& bslot, int slot) {
  for (AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == slot) find_attack_targets_by_id(slot, e.attack, bslot, bat, e.targets, 0, 0, 0, false);
}

// Does not ask whether the attacker can afford the attack: MP, HP and money stop at 0, so a cost
// of 8 against 5 HP leaves 0.
void pay_attack_costs(const AttackData& attack, int a, BattleState&, BattleSlots& bslot) {
  if (a < 0 || a >= kCombatants) return;
  BattleSlot& A = bslot[size_t(a)];
  if (atk::mp_cost(attack) > 0) {
    const int32_t cost = floor_percent_reduction(atk::mp_cost(attack), A.stat.cur[statFocus]);
    A.stat.cur[statMP] = std::max<int32_t>(A.stat.cur[statMP] - cost, 0);
  }
  // Levels 0 to 7 are charged to the hero. The level is then reset to -1, which keeps a second
  // call from charging it again.
  if (is_hero_slot(a) && A.lmp_level >= 0) {
    if (A.lmp_level < 8) gam.hero[size_t(a)].levelmp[size_t(A.lmp_level)] -= 1;
    A.lmp_level = -1;
  }
  if (atk::hp_cost(attack) > 0) {
    A.stat.cur[statHP] = std::max<int32_t>(A.stat.cur[statHP] - atk::hp_cost(attack), 0);
    show_cost(A, std::to_string(atk::hp_cost(attack)));
    // The cost may have taken the attacker's last HP.
    trigger_death_fade(a, bslot);
  }
  const int32_t money = atk::money_cost(attack);
  if (money != 0) {
    // Summed wide, so a large cost or payout cannot wrap the party's money.
    const int64_t left = std::max<int64_t>(int64_t(gold) - money, 0);
    // Negated in 64 bits because -2147483648 has no positive 32-bit counterpart; the text is then
    // limited to 2147483647.
    const int64_t magnitude = money < 0 ? -int64_t(money) : int64_t(money);
    show_cost(A, (money < 0 ? "+" : "") + price_string(std::min<int64_t>(magnitude, INT32_MAX)));
    // A negative cost is a payout: 1999999990 with a cost of -50 sums to 2000000040 and is stored
    // as 2000000000.
    gold = int32_t(std::clamp<int64_t>(left, 0, kMoneyCap));
  }
  bool items = false;
  for (int k = 0; k < 3; ++k) {
    const int32_t item = atk::item_cost_item(attack, k);
    const int32_t count = atk::item_cost_count(attack, k);
    // Item numbers are stored plus one, so 1 means item 0 and 0 means no item. A negative count
    // hands out items instead of taking them.
    if (item <= 0 || count == 0) continue;
    if (item - 1 > gen_word(kGenLastItem)) {
      debug("attack " + std::to_string(attack.id) + ": item cost " + std::to_string(item - 1) + " is not an item");
      continue;
    }
    if (count > 0) deplete_item(item - 1, count);
    else getitem(item - 1, -count);
    items = true;
  }
  // The tags are refreshed once, after all three costs, and not at all when no item changed hands.
  if (items) {
    eval_item_tags();
    tag_updates(-1);
  }
}

// The non-elemental spawn comes first, then the elements in ascending order. Unless the enemy
// allows multiple elements, the first element that spawns ends the search.
void spawn_on_hit(int target, BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (!is_enemy_slot(target)) return;
  EnemyDef& e = bslot[size_t(target)].enemy;
  const int count = foe::spawn_count(e);
  auto spawn = [&](int32_t plus_one) {
    // Stops at the first failure, since a full formation or a bad id would fail for the remaining
    // copies too.
    for (int k = 0; k < count; ++k)
      if (add_enemy(plus_one - 1, bat, bslot, form, "spawn_on_hit") < 0) return;
  };
  if (bat.atk.counter_flag && foe::spawn_on_non_elemental_hit(e) > 0) spawn(foe::spawn_on_non_elemental_hit(e));
  for (int i = 0; i < element_count(); ++i) {
    if (!bat.atk.elements[size_t(i)] || foe::spawn_on_element_hit(e, i) <= 0) continue;
    spawn(foe::spawn_on_element_hit(e, i));
    if (!foe::spawn_multiple_elements(e)) return;
  }
}
