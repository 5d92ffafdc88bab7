// Levels and experience of the party's heroes.
#include "game/hero_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/auto_tags.h"
#include "game/game_state.h"
#include "game/hero_stats.h"
#include "gamedata/hero_defs.h"

namespace {

// Keeps level, leftover experience, stats and learnt spells of the heroes in gam.hero in step with
// each other. Experience enters through give_hero_exp, which raises the level and records the
// levels gained in lev_gain; update_hero_after_levelup then turns lev_gain into base stats,
// maxima, refilled current stats and spells. The two run in that order and once per award, because
// lev_gain stays set and a second update would add the same stat change again. Awards and stat
// changes are summed in 64 bits and clamped to int32_t.
constexpr int32_t kExpCap = 1000000;
constexpr int kPrefKeepHp = 2;
constexpr int kPrefKeepMp = 3;
constexpr int kPrefEquipBonusPerLevel = 9;
constexpr int kPrefDeadShareExp = 19;
constexpr int kPrefWholeAward = 30;

int32_t saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

int32_t saturate(double v) {
  // Casting NaN or an out-of-range double to int32_t is undefined behaviour, so those cases are
  // settled before the cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

bool valid_slot(int slot) { return slot >= 0 && slot <= kLastPartySlot; }

// One step of the experience curve; a multiplier that is not finite, or a
// value beyond the cap, stops at the cap.
double next_exp(double e, double m) {
  e = std::nearbyint(e * (m + 1.0) + 5.0);
  if (!std::isfinite(e) || e > kExpCap) e = kExpCap;
  return e;
}

void clear_learnt_bits(HeroState& h) { h.learnmask.fill(0); }

}  // namespace

int32_t atlevel_curve(int32_t level, int32_t a, int32_t b) {
  if (level < 0) return 0;
  // At level 99 the factor is 99 * 2.78 = 275.22, just short of the divisor 275.222, so b is
  // returned directly instead of being left to rounding.
  if (level == 99) return b;
  const double span = double(int64_t(b) - int64_t(a));
  const double L = level;
  // For a = 10 and b = 100, level 50 gives 50 * 1.8 * 90 / 275.222 + 10.1 = 39.53, stored as 40.
  const double v = L * (L / 50.0 + 0.8) * (span / 275.222) + a + 0.1;
  return saturate(std::nearbyint(v));
}

int32_t hero_stat_at_level(const HeroDef& hero, int stat, int32_t level) {
  if (stat < 0 || stat >= hero_stats) return 0;
  return atlevel_curve(level, hero.stats_at_zero[size_t(stat)], hero.stats_at_max[size_t(stat)]);
}

// With a multiplier of 0.2 the steps are 30, then 30 * 1.2 + 5 = 41, then 54.2 rounded to 54.
int32_t exp_for_level(int32_t level, double m) {
  if (level == 0) return 0;
  if (level < 2) return 30;
  double e = 30;
  for (int32_t i = 2; i <= level; ++i) {
    e = next_exp(e, m);
    // From the cap a non-negative multiplier only hits the cap again.
    if (e == kExpCap && m >= 0) break;
  }
  return saturate(e);
}

int32_t total_exp_to_level(int32_t level, double m) {
  if (level < 1) return 0;
  int64_t total = 30;   // level 1
  double e = 30;
  for (int32_t i = 2; i <= level; ++i) {
    e = next_exp(e, m);
    total += int64_t(saturate(e));
    // Steps at the cap add 1000000 each, so high levels pass the 32-bit range; returning here also
    // bounds the loop. The lower limit is for negative steps, which a multiplier below -1 can
    // give.
    if (total >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (total <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  }
  return saturate(total);
}

int32_t hero_total_exp(int slot) {
  if (!valid_slot(slot)) return 0;
  const HeroState& h = gam.hero[size_t(slot)];
  return saturate(int64_t(total_exp_to_level(h.lev, h.exp_mult)) + h.exp_cur);
}

int32_t current_max_level() { return std::min(gen[87], gen[191]); }

int give_hero_exp(int slot, int32_t amount) {
  if (!valid_slot(slot)) return 0;
  HeroState& h = gam.hero[size_t(slot)];
  // Cleared before the early return, so a hero who can take nothing brings no old gain into the
  // following update.
  h.lev_gain = 0;
  const int32_t maxlev = current_max_level();
  if (h.id < 0 || h.lev >= maxlev) return 0;
  h.exp_cur = saturate(int64_t(h.exp_cur) + amount);
  // One award can cross several levels. With multiplier 0.2 at level 0, 80 points pay 30 and then
  // 41, leaving level 2, 9 points towards the next 54 and lev_gain 2. A negative award can push
  // exp_cur below 0 but takes no level away.
  while (h.exp_cur >= h.exp_next) {
    h.exp_cur -= h.exp_next;
    ++h.lev;
    ++h.lev_gain;
    h.exp_next = exp_for_level(h.lev + 1, h.exp_mult);
    if (h.lev >= maxlev) {
      // Points beyond the level limit are dropped.
      h.exp_cur = 0;
      break;
    }
  }
  return -1;
}

void update_hero_after_levelup(int slot, int forget_spells) {
  if (!valid_slot(slot)) return;
  HeroState& h = gam.hero[size_t(slot)];
  clear_learnt_bits(h);
  if (h.lev_gain == 0) return;
  HeroDef def;
  loadherodata(def, h.id);
  for (int i = 0; i < kHeroStats; ++i) {
    // Only the difference between the two curve values is added, so base stats changed by other
    // means keep that change. A negative lev_gain makes the old level the higher one and lowers
    // the stats.
    const int64_t change = int64_t(hero_stat_at_level(def, i, h.lev)) -
                           hero_stat_at_level(def, i, h.lev - h.lev_gain);
    h.base[size_t(i)] = saturate(int64_t(h.base[size_t(i)]) + change);
  }
  // A bonus of 3 kept through a gain of 2 levels adds 6 to the base stat for good.
  if (preference_bit(kPrefEquipBonusPerLevel)) {
    std::array<int32_t, 12> bonus{};
    hero_total_equip_bonuses(slot, bonus);
    for (int i = 0; i < kHeroStats; ++i)
      h.base[size_t(i)] =
          saturate(int64_t(h.base[size_t(i)]) + int64_t(bonus[size_t(i)]) * h.lev_gain);
  }
  // The maxima must be rebuilt from the new base before the current stats are filled from them.
  recompute_hero_max_stats(slot);
  if (!preference_bit(kPrefKeepHp)) h.cur[0] = h.max[0];
  if (!preference_bit(kPrefKeepMp)) {
    h.cur[1] = h.max[1];
    reset_level_mp(h);
  }
  for (int i = 2; i < kHeroStats; ++i) h.cur[size_t(i)] = h.max[size_t(i)];
  learn_spells_for_level(slot, forget_spells);
}

void learn_spells_for_level(int slot, int forget_spells) {
  if (!valid_slot(slot)) return;
  HeroState& h = gam.hero[size_t(slot)];
  clear_learnt_bits(h);
  if (h.id < 0) return;
  HeroDef def;
  loadherodata(def, h.id);
  for (int l = 0; l < hero_spell_lists; ++l) {
    for (int e = 0; e < hero_spell_slots; ++e) {
      const int32_t A = def.spell_lists[size_t(l)][size_t(e)].attack;
      const int32_t K = def.spell_lists[size_t(l)][size_t(e)].learned;
      int32_t& entry = h.spells[size_t(l)][size_t(e)];
      // learned holds the level plus 1, so 6 means level 5, and 0 marks a spell not learnt by
      // level. An occupied slot is left alone.
      if (A > 0 && entry == 0 && K > 0 && K - 1 <= h.lev) {
        entry = A;
        setbit(h.learnmask, 0, 24 * l + e, 1);
      }
      // Empties the slot only if it still holds the listed spell. With learned at 0 the test is
      // lev < -1, so item-taught spells stay.
      if (forget_spells && entry == A && h.lev < K - 1) entry = 0;
    }
  }
}

void set_hero_total_exp(int slot, int32_t total, int forget_spells) {
  if (!valid_slot(slot)) return;
  HeroState& h = gam.hero[size_t(slot)];
  const int32_t old_level = h.lev;
  const int32_t before = total_exp_to_level(old_level, h.exp_mult);
  // A total below the start of the current level is replayed from level 0. At multiplier 0.2, a
  // level 3 hero (125 points) set to 80 ends at level 2 with 9 points and lev_gain -1.
  if (total < before) {
    h.lev = 0;
    h.exp_next = exp_for_level(1, h.exp_mult);
    h.exp_cur = 0;
    give_hero_exp(slot, total);
    // The base stats are still those of the old level: move them by the
    // net change, not by the climb from level 0.
    h.lev_gain = h.lev - old_level;
    update_hero_after_levelup(slot, forget_spells);
    // After a drop in level no spell is left flagged as newly learnt.
    clear_learnt_bits(h);
  } else {
    h.exp_cur = 0;
    give_hero_exp(slot, saturate(int64_t(total) - before));
    update_hero_after_levelup(slot, forget_spells);
  }
  eval_hero_tags();
  tag_updates(-1);
}

int32_t distribute_party_experience(int32_t amount) {
  std::array<double, kPartySlots> weight{};
  double total = 0;
  for (int s = 0; s <= kLastPartySlot; ++s) {
    const HeroState& h = gam.hero[size_t(s)];
    double w = 0;
    if (h.id >= 0 && (h.cur[0] >= 1 || preference_bit(kPrefDeadShareExp))) {
      // Outside the active slots a hero earns a percentage, with separate settings for locked and
      // unlocked heroes.
      if (s < active_party_slots()) w = 1.0;
      else w = (h.locked ? gen[91] : gen[90]) / 100.0;
    }
    weight[size_t(s)] = w;
    total += w;
  }
  // The total weight is tested to avoid dividing by zero. An award of 100 with two active heroes
  // and a reserve at 50% gives 100 / 2.5 = 40: the active ones get 40 each, the reserve 20.
  if (total > 0 && !preference_bit(kPrefWholeAward))
    amount = saturate(std::nearbyint(amount / total));
  bool took = false;
  for (int s = 0; s <= kLastPartySlot; ++s) {
    if (gam.hero[size_t(s)].id < 0) continue;
    // Heroes of weight 0 are also given their 0 points, which resets lev_gain and lets the update
    // clear their learnt bits.
    if (give_hero_exp(s, saturate(std::nearbyint(amount * weight[size_t(s)])))) took = true;
    update_hero_after_levelup(s, 0);
  }
  return took ? amount : 0;
}

int trylearn(int slot, int32_t attack1) {
  if (!valid_slot(slot) || gam.hero[size_t(slot)].id < 0) {
    debug("trylearn fail on empty party slot " + std::to_string(slot));
    return 0;
  }
  HeroState& h = gam.hero[size_t(slot)];
  HeroDef def;
  loadherodata(def, h.id);
  bool learnt = false;
  for (int l = 0; l < hero_spell_lists; ++l) {
    for (int e = 0; e < hero_spell_slots; ++e) {
      const SpellListEntry& d = def.spell_lists[size_t(l)][size_t(e)];
      int32_t& entry = h.spells[size_t(l)][size_t(e)];
      if (d.attack == attack1 && d.learned == 0 && entry == 0) {
        entry = attack1;
        learnt = true;
      }
    }
  }
  return learnt ? -1 : 0;
}

namespace {
// The level-MP counts of a hero of that level: level + 1 uses handed out
// over the spell levels in the pattern 0 | 0,1 | 0,1,2 | ... | 0..7, again.
std::array<int32_t, 8> level_mp_counts(int32_t level) {
  std::array<int32_t, 8> count{};
  // The pattern repeats every 36 steps; only the remainder needs walking.
  const int64_t steps = int64_t(level) + 1;
  if (steps <= 0) return count;
  const int64_t cycles = steps / 36;
  // A full cycle is 8 + 7 + ... + 1 = 36 uses, of which spell level k receives 8 - k.
  for (int k = 0; k < 8; ++k) count[size_t(k)] = saturate(cycles * (8 - k));
  int i = 0, w = 0;
  // Level 4 makes 5 steps, 0 | 0,1 | 0,1, so the counts start 3, 2 and the rest are 0.
  for (int64_t n = 0; n < steps % 36; ++n) {
    count[size_t(i)] = saturate(int64_t(count[size_t(i)]) + 1);
    ++i;
    if (i > w) {
      ++w;
      i = 0;
    }
    if (w > 7) w = 0;
  }
  return count;
}
}  // namespace

void reset_level_mp(HeroState& hero) { hero.levelmp = level_mp_counts(hero.lev); }

// Worked out from the level alone, so uses already spent from hero.levelmp do not show here.
int32_t default_level_mp(const HeroState& hero, int spell_level) {
  if (spell_level < 0 || spell_level > 7) return 0;
  return level_mp_counts(hero.lev)[size_t(spell_level)];
}
