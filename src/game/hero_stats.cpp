// Maximum stats from base and equipment, inns and the names of the stats.
#include "game/hero_stats.h"

#include <algorithm>
#include <limits>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/hero_levels.h"
#include "game/needs_menus.h"
#include "game/party_changes.h"
#include "gamedata/item_defs.h"
#include "gfx/fades.h"
#include "gfx/frame.h"

namespace {

// Derives each hero's maximum stats from base stats plus equipment, and restores heroes at an inn.
// hero_total_equip_bonuses gives the sums that recompute_hero_max_stats adds to the base, so the
// maxima must be recomputed after a change of base stats or equipment. innrestore copies the
// stored maxima without recomputing them.
constexpr int kPrefInnNoRevive = 4;
constexpr int kPrefStatsNeverNegative = 43;
constexpr int kGenStatCaps = 65;
constexpr int kUIFadeoutInn = 48;

bool valid_slot(int slot) { return slot >= 0 && slot <= kLastPartySlot; }

int32_t saturate(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The array is cleared first, so an invalid slot yields zeros. Negative item numbers are empty
// equipment places.
void hero_total_equip_bonuses(int slot, std::array<int32_t, 12>& bonuses) {
  bonuses.fill(0);
  if (!valid_slot(slot)) return;
  for (int32_t item : gam.hero[size_t(slot)].equip) {
    if (item < 0) continue;
    ItemDef def;
    loaditemdata(def, item);
    for (int i = 0; i < kHeroStats; ++i)
      bonuses[size_t(i)] =
          saturate(int64_t(bonuses[size_t(i)]) + def.stat_bonuses.sta[size_t(i)]);
  }
}

void recompute_hero_max_stats(int slot) {
  if (!valid_slot(slot)) return;
  HeroState& h = gam.hero[size_t(slot)];
  std::array<int32_t, 12> bonus{};
  hero_total_equip_bonuses(slot, bonus);
  const bool never_negative = preference_bit(kPrefStatsNeverNegative);
  for (int i = 0; i < kHeroStats; ++i) {
    int32_t& max = h.max[size_t(i)];
    max = saturate(int64_t(h.base[size_t(i)]) + bonus[size_t(i)]);
    // A cap of 0 or less means none. Base 90 plus bonus 20 under a cap of 99 gives 99.
    const int32_t cap = gen[size_t(kGenStatCaps + i)];
    if (cap > 0 && max > cap) max = cap;
    // Current stats are touched only here, and only when negative; one above its new maximum stays
    // so.
    if (never_negative) {
      if (max < 0) max = 0;
      if (h.cur[size_t(i)] < 0) h.cur[size_t(i)] = 0;
    }
  }
}

void recompute_and_cap_hero_stats(int slot) {
  if (!valid_slot(slot)) return;
  recompute_hero_max_stats(slot);
  HeroState& h = gam.hero[size_t(slot)];
  h.cur[0] = std::min(h.cur[0], h.max[0]);
  h.cur[1] = std::min(h.cur[1], h.max[1]);
  for (int i = 2; i < kHeroStats; ++i) h.cur[size_t(i)] = h.max[size_t(i)];
}

void innrestore(int mode) {
  // The option is resolved once, before the loop, into living only (0) or everyone (-1).
  if (mode == -2) mode = preference_bit(kPrefInnNoRevive) ? 0 : -1;
  for (int s = 0; s < active_party_slots(); ++s) {
    HeroState& h = gam.hero[size_t(s)];
    if (h.id < 0) continue;
    if (mode == 0 && h.cur[0] <= 0) continue;
    h.cur[0] = h.max[0];
    h.cur[1] = h.max[1];
    reset_level_mp(h);
  }
  // Done once, after the whole active party has its new HP and MP.
  party_change_refresh();
}

int inn_screen(int32_t price, int fade) {
  // The copy is freed below whether or not the party stays.
  const int32_t page = duplicate_page(vpage);
  const bool stayed = inn_menu(price, page);
  if (stayed) {
    innrestore(-2);
    // A fade of -1 skips the fade only; the party is already restored.
    if (fade != -1) {
      fadeout_to_master_colour(uilook[kUIFadeoutInn], 500);
      queue_fade_in(1, true);
    }
  }
  free_page(page);
  return stayed ? -1 : 0;
}

std::string StatCodeName(int stat) {
  static const char* const names[kHeroStats] = {"HP",    "MP",   "ATK",   "AIM",
                                                "DEF",   "DODGE", "MAGIC", "WILL",
                                                "SPEED", "CTR",  "FOCUS", "HITX"};
  if (stat >= 0 && stat < kHeroStats) return names[stat];
  debug("StatCodeName: invalid stat number " + std::to_string(stat));
  return "???";
}
