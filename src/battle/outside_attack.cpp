/*
 * Applies an attack to heroes in the party without a battle, by building temporary battle slots
 * and running them through inflict. The whole-party or single-target routine checks usability,
 * applies the attack to each usable hero, then requests a death check and refreshes the tags. Only
 * the target's results are copied back to the game state; changes to the user's slot, such as
 * absorbed HP, are dropped with it.
 */
#include "battle/outside_attack.h"

#include <cmath>

#include "gamedata/attack_fields.h"
#include "battle/battle_state.h"
#include "battle/inflict.h"
#include "core/bitarray.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "game/auto_tags.h"
#include "game/elementals.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "game/main_loop_requests.h"
#include "gamedata/attack_records.h"
#include "gamedata/needs_game.h"
#include "script/needs_battle.h"

namespace {

bool holds_hero(int slot) {
  return slot >= 0 && slot <= kLastPartySlot && size_t(slot) < gam.hero.size() && gam.hero[size_t(slot)].id >= 0;
}

// Current and maximum of the 12 game stats; the registers stay 0.
BattleSlot hero_record(int slot) {
  BattleSlot rec;
  const HeroState& h = gam.hero[size_t(slot)];
  for (int k = 0; k < kHeroStats; ++k) {
    rec.stat.cur[size_t(k)] = h.cur[size_t(k)];
    rec.stat.max[size_t(k)] = h.max[size_t(k)];
  }
  return rec;
}

// The party as one user: every stat the rounded average over the active
// heroes. With nobody in slots 0-3 every stat is 0.
BattleSlot party_record() {
  BattleSlot rec;
  double cur[kHeroStats] = {}, max[kHeroStats] = {};
  int count = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (!holds_hero(slot)) continue;
    ++count;
    const HeroState& h = gam.hero[size_t(slot)];
    for (int k = 0; k < kHeroStats; ++k) {
      cur[k] += h.cur[size_t(k)];
      max[k] += h.max[size_t(k)];
    }
  }
  // Leaves the zeroed record as it is and avoids dividing by zero.
  if (count == 0) return rec;
  for (int k = 0; k < kHeroStats; ++k) {
    rec.stat.cur[size_t(k)] = round_to_int32(cur[k] / count);
    rec.stat.max[size_t(k)] = round_to_int32(max[k] / count);
  }
  return rec;
}

// A missing or non-positive cap word means no limit.
int32_t capped(int32_t value, int stat) {
  const size_t word = size_t(65 + stat);
  const int32_t cap = word < gen.size() ? gen[word] : 0;
  return cap > 0 && value > cap ? cap : value;
}

}  // namespace

// The target must already be known to hold a hero, since hero_record indexes the party unchecked.
// A negative attacker means the averaged party.
bool apply_outside_battle_attack(int attacker, int target, int attack, int target_count, int& refused) {
  BattleSlot A = attacker < 0 ? party_record() : hero_record(attacker);
  BattleSlot T = hero_record(target);
  calc_hero_elementals(T.elementals, target);

  AttackData data;
  load_attack_data(data, attack);
  const int32_t stat = atk::target_stat(data);
  // Without this, inflict would hold a raised stat at its maximum, and the write-back would find
  // no gain.
  if (stat > 1) {
    data.value(atk::pos::allowExceedMax) = -1;
  } else if (!atk::allow_exceed_max(data) && atk::cure(data)) {
    const size_t ts = stat < 0 ? 0 : size_t(stat);
    if (T.stat.cur[ts] >= T.stat.max[ts] && preference_bit(62)) {
      menu_sound(gen_word(174));
      refused = -1;
      return false;
    }
  }
  // Outside battle an attack always hits.
  data.value(atk::pos::aimMath) = 3;
  int32_t h = 0, ts = 0;
  inflict(h, ts, 0, 1, A, T, data, target_count);

  HeroState& hero = gam.hero[size_t(target)];
  if (preference_bit(31)) {
    for (int k = 0; k < kHeroStats; ++k) hero.cur[size_t(k)] = capped(T.stat.cur[size_t(k)], k);
  } else {
    // The difference from the maximum becomes a lasting change of the base: a maximum of 30 and a
    // result of 35 adds 5. The maxima must be recomputed before they are copied to the current
    // values.
    for (int k = 2; k < kHeroStats; ++k)
      hero.base[size_t(k)] += T.stat.cur[size_t(k)] - hero.max[size_t(k)];
    recompute_hero_max_stats(target);
    for (int k = 2; k < kHeroStats; ++k) hero.cur[size_t(k)] = hero.max[size_t(k)];
    hero.cur[0] = capped(T.stat.cur[0], 0);
    hero.cur[1] = capped(T.stat.cur[1], 1);
  }
  menu_sound(atk::sound_effect(data));
  return true;
}

bool outside_battle_attack(int attack, int target, int attacker, bool whole_party, int& refused) {
  bool applied = false;
  if (whole_party) {
    // Counted before anything is applied, so each hero's share of divided damage uses the same
    // number.
    int usable = 0;
    for (int slot = 0; slot < 4; ++slot)
      if (check_usable_attack(attacker, slot, attack)) ++usable;
    for (int slot = 0; slot < 4; ++slot)
      if (check_usable_attack(attacker, slot, attack))
        applied = apply_outside_battle_attack(attacker, slot, attack, usable, refused) || applied;
  } else if (target >= 0 && target <= kLastPartySlot && check_usable_attack(attacker, target, attack)) {
    applied = apply_outside_battle_attack(attacker, target, attack, 1, refused);
  }
  death_check_request = true;
  eval_hero_tags();
  eval_item_tags();
  tag_updates();
  return applied;
}

// The script commands' form: a target of -1 is the whole active party.
// -1 when the attack was applied, else 0.
int32_t outside_battle_attack(int32_t attack, int32_t attacker, int32_t target) {
  int refused = 0;
  return outside_battle_attack(attack, target, attacker, target == -1, refused) ? -1 : 0;
}
