// Steal, transformation and death.
#include "battle/death.h"

#include <algorithm>
#include <cmath>

#include "backends/sfx.h"
#include "battle/attack_effects.h"
#include "gamedata/attack_fields.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/enemy_fields.h"
#include "battle/inflict.h"
#include "battle/targets.h"
#include "battle/victory.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_menus.h"   // menu_sound
#include "core/random.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/item_defs.h"
#include "slices/slice.h"

namespace {

// Covers what can take an enemy's goods, its shape or its place in battle. check_dead_combatant
// drives a death: it clears the combatant's turn and queued attacks, may let an enemy make a final
// attack first, then handles spawns and rewards, frees the formation slot and takes the dead out
// of other attacks' target lists. A death with a final attack spans several calls, with the
// bequesting flag carrying the state between them. Enemy slots start at 4, so formation index f
// belongs to combatant f + 4.
constexpr int kGenLastAttack = 34;
constexpr int kGenDeathSound = 171;
constexpr int kGenStealSound = 199, kGenStealFailSound = 200, kGenNothingSound = 201;

// A negative id means no attack and is refused silently; one past the game's last attack is
// refused with a debug message.
bool valid_battle_attack(int32_t id, const char* where) {
  if (id < 0) return false;
  if (id > gen_word(kGenLastAttack)) {
    debug(std::string(where) + ": invalid attack id " + std::to_string(id) + " (the game has " +
          std::to_string(gen_word(kGenLastAttack) + 1) + "); none used");
    return false;
  }
  return true;
}

}  // namespace

TransmogSettings transmog_settings(const AttackData& attack) {
  return {atk::transmog_enemy(attack), atk::transmog_hp_mode(attack), atk::transmog_stats_mode(attack),
          atk::transmog_rewards(attack)};
}

// Heroes are looked up in the party and enemies in the formation; a slot that is neither counts as
// empty.
bool slot_occupied(int slot, const Formation& form) {
  if (is_hero_slot(slot)) return gam.hero[size_t(slot)].id >= 0;
  if (is_enemy_slot(slot)) return form.slots[size_t(slot - 4)].id >= 0;
  return false;
}

bool trysteal(BattleState& bat, int attacker, int target, const AttackData& attack, BattleSlots& bslot) {
  if (!is_hero_slot(attacker) || !is_enemy_slot(target) || !atk::steal_item(attack)) return false;
  EnemyDef& e = bslot[size_t(target)].enemy;
  // A negative availability means there is nothing left to take. Two rates below 1 give the same
  // answer without a roll.
  if (foe::steal_availability(e) < 0 || (foe::steal_rate(e) < 1 && foe::rare_steal_rate(e) < 1)) {
    setbatcap(bat, readglobalstring(111, "Has Nothing", 30), 40, 0);
    menu_sound(gen_word(kGenNothingSound));
    return false;
  }
  int32_t stolen = -1;
  // The rare item is rolled for only when the common roll misses. With rates of 30 and 10, the
  // common item comes 30 times in 100 and the rare one in a tenth of the other 70, so 7. A winning
  // roll for an invalid item yields nothing and does not go on to the rare roll.
  if (random_below(100) < foe::steal_rate(e)) {
    if (valid_battle_item(foe::steal_item(e), "trysteal")) stolen = foe::steal_item(e);
  } else if (random_below(100) < foe::rare_steal_rate(e)) {
    if (valid_battle_item(foe::rare_steal_item(e), "trysteal")) stolen = foe::rare_steal_item(e);
  }
  if (stolen >= 0) getitem(stolen, 1);
  // Tags are worked out after getitem, so they reflect the new inventory.
  eval_item_tags();
  tag_updates(-1);
  if (stolen < 0) {
    setbatcap(bat, readglobalstring(114, "Cannot Steal", 30), 40, 0);
    menu_sound(gen_word(kGenStealFailSound));
    return false;
  }
  // Availability 0 allows a single theft: it turns to -1 here, and the next attempt finds nothing.
  // A positive value is left as it is and allows more.
  if (foe::steal_availability(e) == 0) foe::steal_availability(e) = -1;
  setbatcap(bat, readglobalstring(117, "Stole", 30) + " " + readitemname(stolen), 40, 0);
  menu_sound(gen_word(kGenStealSound));
  return true;
}

// Mode 1 refills to the new maximum, mode 2 keeps the proportion, mode 3 only caps, and any other
// mode leaves the current value untouched. In mode 2, 30 of 60 with a new maximum of 100 becomes
// 50.
void changefoe_stat(BattleSlot& slot, int stat, int32_t value, int mode) {
  int32_t& cur = slot.stat.cur[size_t(stat)];
  int32_t& max = slot.stat.max[size_t(stat)];
  switch (mode) {
    case 1: cur = value; break;
    case 2:
      // An old maximum below 1 has no proportion to keep, so the stat is filled.
      if (max < 1) cur = value;
      else cur = round_to_int32(cur * (double(value) / max));
      break;
    case 3: cur = std::min(cur, value); break;
    default: break;
  }
  // Set last because mode 2 divides by the old maximum.
  max = value;
}

void changefoe(BattleState& bat, int f, const TransmogSettings& settings, Formation& form, BattleSlots& bslot) {
  if (f < 0 || f > 7) return;
  if (form.slots[size_t(f)].id < 0) {
    showbug("changefoe doesn't work on empty slot " + std::to_string(f) + " (enemy " +
            std::to_string(settings.enemy) + ")");
    return;
  }
  const int slot = f + 4;
  BattleSlot& s = bslot[size_t(slot)];
  // Must come before load_enemy_data, which overwrites the definition of the enemy being replaced.
  if (settings.rewards == 1) collect_enemy_rewards(bat, s);
  if (!valid_battle_enemy(settings.enemy, "changefoe")) return;
  form.slots[size_t(f)].id = settings.enemy;
  if (!s.container) {
    debug_at_level(errShowBug, "CHANGEFOE: foe not loaded");
    return;
  }
  load_enemy_data(s.enemy, settings.enemy, 1);
  enemy_slot_from_def(s);
  // Any fade, flight, final attack or attack in progress belonged to the old enemy and is dropped.
  s.dissolve = 0;
  s.appear_tick = -1;
  s.fleeing = s.bequesting = s.attacking = false;
  s.vis = true;
  s.turned = false;
  if (bat.enemy_control) s.manual = true;
  // The old size has to be measured before create_enemy_sprite replaces the sprite.
  const int32_t w0 = slot_width(s), h0 = slot_height(s);
  create_enemy_sprite(s, bat, false);
  const int32_t w1 = slot_width(s), h1 = slot_height(s);
  // Keeps the bottom centre in place. Going from 40 by 40 to 60 by 50 moves the enemy by -10 in
  // both directions, so its feet stay on the same spot.
  const int32_t dx = round_to_int32(w0 * 0.5 - w1 * 0.5), dy = h0 - h1;
  s.base_x += dx;
  s.base_y += dy;
  set_slot_x(s, s.base_x);
  set_slot_y(s, s.base_y);
  changefoe_stat(s, statHP, foe::stat(s.enemy, statHP), settings.hp_mode);
  for (int k = 1; k < 12; ++k) changefoe_stat(s, k, foe::stat(s.enemy, k), settings.stats_mode);
}

void trigger_death_fade(int slot, BattleSlots& bslot) {
  BattleSlot& s = bslot[size_t(slot)];
  if (s.stat.cur[statHP] >= 1) return;
  if (is_hero_slot(slot)) {
    s.dissolve = 1;
  } else if (is_enemy_slot(slot) && s.dissolve < 1 && s.vis) {
    // Reached only by a visible enemy whose dissolve has not begun, so a repeated call does not
    // restart the fade.
    if (s.flee_when_killed()) {
      s.fleeing = true;
      // The time grows with the distance from the enemy's right edge to x = 0, at 10 pixels a
      // step: x 150 and width 50 give 20.
      s.dissolve = round_to_int32((slot_x(s) + slot_width(s)) / 10.0);
    } else {
      s.dissolve = slot_death_time(s);
    }
  }
}

void spawn_enemies(int32_t id, int count, BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (!valid_battle_enemy(id, "spawn")) return;
  for (int n = 0; n < count; ++n) {
    // Takes the lowest free formation slot. When all eight are taken, the rest of the count is
    // dropped.
    int free = -1;
    for (int k = 0; k < 8 && free < 0; ++k)
      if (form.slots[size_t(k)].id < 0) free = k;
    if (free < 0) return;
    // Marking the slot as used makes the next round pick another one.
    form.slots[size_t(free)].id = id;
    setup_enemy_slot(free, form, bat, bslot, false);
  }
}

void spawn_on_death(int slot, int finished, BattleState& bat, Formation& form, BattleSlots& bslot) {
  if (!is_enemy_slot(slot)) return;
  if (finished >= 0) {
    AttackData attack;
    load_attack_data(attack, finished);
    // The finishing attack can forbid both kinds of spawn below; a negative finished means there
    // is no attack to ask.
    if (atk::no_spawn_on_kill(attack)) return;
  }
  EnemyDef& e = bslot[size_t(slot)].enemy;
  const int count = foe::spawn_count(e);
  if (bat.atk.counter_flag && foe::spawn_on_non_elemental_death(e) > 0) {
    const int32_t id = foe::spawn_on_non_elemental_death(e) - 1;
    // The field holds the id plus 1, with 0 for none. Clearing it before the spawn lets this enemy
    // use it only once.
    foe::spawn_on_non_elemental_death(e) = 0;
    spawn_enemies(id, count, bat, bslot, form);
  }
  if (foe::spawn_on_death(e) > 0) {
    const int32_t id = foe::spawn_on_death(e) - 1;
    foe::spawn_on_death(e) = 0;
    spawn_enemies(id, count, bat, bslot, form);
  }
}

void remove_from_targets(int slot, TargetList& targets) {
  // The list keeps its length and the order of the remaining targets: removing 6 from 4, 6, 5, -1
  // leaves 4, 5, -1, -1.
  auto end = std::remove(targets.begin(), targets.end(), slot);
  std::fill(end, targets.end(), -1);
}

void forget_dead_target(int slot, BattleState& bat, BattleSlots& bslot) {
  for (AttackQueueEntry& e : attack_queue) {
    if (!e.used) continue;
    const bool include_dead = e.attacker >= 0 && e.attacker < kCombatants && bslot[size_t(e.attacker)].stored_include_dead;
    // An attack whose target class accepts the dead combatant keeps it in its list.
    if (!attack_target_class_test_by_id(e.attack, include_dead)) remove_from_targets(slot, e.targets);
    // The list is packed from the front, so -1 in first place means no targets remain. The entry
    // then looks for new ones, or is cleared if it may not retarget.
    if (e.targets[0] == -1) {
      if (!e.dont_retarget) find_attack_targets_by_id(e.attacker, e.attack, bslot, bat, e.targets, 0, -2, 0, false);
      else clear_attack_queue_entry(e);
    }
  }
  if (!bat.targ.hit_dead && slot >= 0 && slot < kCombatants) {
    bat.targ.mask[size_t(slot)] = 0;
    bat.targ.selected[size_t(slot)] = 0;
    if (bat.targ.pointer == slot) {
      // 12 is one past the last combatant and stands for no target. The pointer moves to the first
      // one still allowed, and aiming ends if there is none.
      bat.targ.pointer = 12;
      for (int i = 0; i < kCombatants; ++i)
        if (bat.targ.mask[size_t(i)]) {
          bat.targ.pointer = i;
          break;
        }
      if (bat.targ.pointer == 12) bat.targ.mode = 0;
    }
  }
}

void check_dead_combatant(int slot, int finished, BattleState& bat, BattleSlots& bslot, Formation& form) {
  if (!slot_occupied(slot, form)) return;
  BattleSlot& s = bslot[size_t(slot)];
  bool death_attack_done = false;
  if (s.bequesting) {
    // The final attack is still queued, so the death waits for a later call.
    for (const AttackQueueEntry& e : attack_queue)
      if (e.used && e.attacker == slot) return;
    s.bequesting = false;
    // Has to run while vis is still set, because the fade of an enemy starts only for a visible
    // one.
    trigger_death_fade(slot, bslot);
    // Keeps the same final attack from being queued a second time further down.
    death_attack_done = true;
  }
  if (s.attacking || s.stat.cur[statHP] >= 1) return;
  // A downed hero is handled again at every outcome test; it died once.
  const bool newly_down = s.vis;
  s.vis = false;
  s.ready = false;
  s.attack = 0;
  s.turned = false;
  // Returns every register from poison to mute to its maximum, so no effect outlasts the death.
  for (int r = statPoison; r <= statMute; ++r) s.stat.cur[size_t(r)] = s.stat.max[size_t(r)];
  // Old attacks are removed before the final attack is queued below; the other way round, this
  // loop would remove that one too.
  for (AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == slot) clear_attack_queue_entry(e);
  // Closes the menu and stops the aiming of a hero who dies during their own turn.
  if (bat.hero_turn == slot) {
    bat.hero_turn = -1;
    bat.menu_mode = 0;
    bat.targ.mode = 0;
  }
  if (bat.enemy_turn == slot) bat.enemy_turn = -1;
  if (is_enemy_slot(slot)) {
    const int32_t death_attack = foe::death_attack(s.enemy) - 1;
    if (!death_attack_done && death_attack >= 0 && valid_battle_attack(death_attack, "death attack")) {
      TargetList targets;
      if (!find_attack_targets_by_id(slot, death_attack, bslot, bat, targets, -1, -2, 0, false)) return;
      s.bequesting = true;
      // An enemy that targets itself is marked as attacking, and the test near the top holds back
      // its death while that flag is set.
      s.attacking = std::find(targets.begin(), targets.end(), slot) != targets.end();
      s.vis = true;
      s.dissolve = 0;
      s.fleeing = false;
      // Leaves with the formation slot still taken and the rewards unpaid; the call after the
      // final attack completes the rest.
      return;
    }
    // Sound 0 means the game's default and other values are the id plus 1, so a result below 1
    // plays nothing.
    const int32_t sound = s.death_sound == 0 ? gen_word(kGenDeathSound) : s.death_sound;
    if (sound >= 1) play_sfx_by_id(sound - 1, 0, 1.0f);
    // Spawning comes before the slot is freed, so a new enemy cannot land in it and overwrite the
    // data from which the rewards are still to be collected.
    spawn_on_death(slot, finished, bat, form, bslot);
    collect_enemy_rewards(bat, s);
    form.slots[size_t(slot - 4)].id = -1;
  }
  if (newly_down) battle_trace_dead(bat, slot);
  forget_dead_target(slot, bat, bslot);
}
