// Elemental resistances of a hero with its equipment, and the attack
// queries that menus make outside battle.
#include "game/elementals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "game/game_state.h"
#include "game/needs_battle.h"
#include "game/needs_menus.h"
#include "gamedata/attack_fields.h"
#include "gamedata/attack_records.h"
#include "gamedata/hero_defs.h"
#include "gamedata/item_defs.h"
#include "gamedata/needs_game.h"
#include "storage/reload.h"

namespace {

// Works out one damage multiplier per element for a party slot and answers questions about attacks
// used on or by that hero. calc_hero_elementals lines up the hero's own values with those of the
// five equipment slots and hands each element's six values to combine_elementals, where gen[88]
// selects the formula. The attack queries read the hero from gam, and those that answer yes or no
// return -1 for yes and 0 for no. Slot numbers are checked before gam.hero is indexed.
constexpr int kPrefIgnoreMpStat = 52;

constexpr int kStatFocus = 10;

bool valid_slot(int slot) { return slot >= 0 && slot <= kLastPartySlot; }

// Held to 0..64 because the hero's values and the result array both have 64 places.
int elements_in_use() { return std::clamp<int>(gen[89], 0, 64); }

// 0 at lo or beyond it away from hi, 1 at hi or beyond, linear between.
double ramp(double a, double lo, double hi) {
  // The bounds may run either way: swapped bounds give a falling ramp, and equal ones end in the
  // second branch without reaching the division. ramp(0.62, 1.0, 0.24) is -0.38 / -0.76 = 0.5.
  if (lo < hi) {
    if (a <= lo) return 0;
    if (a >= hi) return 1;
  } else {
    if (a >= lo) return 0;
    if (a <= hi) return 1;
  }
  return (a - lo) / (hi - lo);
}

double weakness(double a) {
  // Zero up to 0.12, rising to 1 at 0.24, back to 0 at 1.0, then growing without limit: 0.62 gives
  // 0.5 and 2.5 gives 1.5.
  if (a <= 0.12) return 0;
  if (a <= 0.24) return (a - 0.12) / 0.12;
  if (a <= 1.0) return (1.0 - a) / 0.76;
  return a - 1.0;
}

}  // namespace

float blend_elementals(const std::vector<float>& values) {
  double R = -1, W = -1, P = 1;
  bool any = false, negative = false;
  for (float x : values) {
    // NaN stands for "no value", as from an empty equipment slot, and must not affect the result.
    if (!std::isfinite(x)) continue;
    any = true;
    if (x < 0) negative = true;
    const double a = std::fabs(double(x));
    R = std::max(R, ramp(a, 1.0, 0.24));
    W = std::max(W, weakness(a));
    P *= ramp(a, 0, 0.12);
  }
  if (!any) return 0.0f;
  const double s = negative ? -1.0 : 1.0;
  // The strongest resistance and the strongest weakness count once each, while values under 0.12
  // multiply: {3, 0.12} gives 0.12 * 3 * 1 = 0.36, and {0.06, 0.06} gives 0.12 * 1 * 0.25 = 0.03.
  // One zero makes the whole result zero.
  return float(s * (1 - 0.88 * R) * (1 + W) * P);
}

float combine_elementals(const std::vector<float>& values, int method) {
  switch (method) {
    case 0: return blend_elementals(values);
    case 1: {
      float product = 1.0f;
      bool negative = false;
      for (float x : values) {
        if (!std::isfinite(x)) continue;
        // The sign is kept apart so that two negatives do not cancel: {-2, -0.5} gives -1.
        product *= std::fabs(x);
        if (x < 0) negative = true;
      }
      return negative ? -product : product;
    }
    case 2: {
      // Adds up the distances from 1: {1.5, 0.5, 2} gives 1 + 0.5 - 0.5 + 1 = 2.
      float sum = 0.0f;
      for (float x : values)
        if (std::isfinite(x)) sum += x - 1.0f;
      return 1.0f + sum;
    }
    default: return 0.0f;
  }
}

void calc_hero_elementals(std::array<float, 64>& out, int slot) {
  // Elements past the count in use, and all 64 for a bad slot, stay at the neutral 1.
  out.fill(1.0f);
  if (!valid_slot(slot)) return;
  const HeroState& h = gam.hero[size_t(slot)];
  const int n = elements_in_use();
  std::array<std::vector<float>, 6> rows;
  rows[0].assign(h.elementals.begin(), h.elementals.begin() + n);
  for (int e = 0; e < 5; ++e) {
    const int32_t item = h.equip[size_t(e)];
    if (item >= 0) {
      get_item_elementals(item, rows[size_t(e + 1)]);
      // Pads a short item row with NaN, so missing elements do not count, and cuts a long one to
      // n.
      rows[size_t(e + 1)].resize(size_t(n), std::numeric_limits<float>::quiet_NaN());
    } else {
      rows[size_t(e + 1)].assign(size_t(n), std::numeric_limits<float>::quiet_NaN());
    }
  }
  std::vector<float> column(6);
  for (int k = 0; k < n; ++k) {
    for (size_t r = 0; r < rows.size(); ++r) column[r] = rows[r][size_t(k)];
    out[size_t(k)] = combine_elementals(column, gen[88]);
  }
}

int check_usable_attack(int user, int slot, int attack) {
  if (!valid_slot(slot)) return 0;
  const HeroState& h = gam.hero[size_t(slot)];
  if (h.id < 0 || attack < -1 || attack > gen[34]) return 0;
  if (attack == -1) return h.cur[0] > 0 ? -1 : 0;
  AttackData data;
  load_attack_data(data, attack);
  const int32_t t = atk::target_class(data);
  // Classes 2 and 5 can only refuse here; a hero that passes still has to meet the HP tests below.
  // A user of -1 skips both.
  if (t == 2 && user != -1 && slot != user) return 0;
  if (t == 5 && user != -1 && slot == user) return 0;
  // Classes 10 and 15 accept only a hero with no HP left, while 16 accepts one in either state.
  if (t == 10 || t == 15) return h.cur[0] < 1 ? -1 : 0;
  if (t == 16) return -1;
  if (h.cur[0] > 0) return -1;
  return attack_target_class_test(data, false) ? -1 : 0;
}

int check_usable_attack_checked(int user, int slot, int attack) {
  if (!valid_slot(slot)) return 0;
  return check_usable_attack(user, slot, attack);
}

int hero_uses_lmp(int slot) {
  if (!valid_slot(slot) || gam.hero[size_t(slot)].id < 0) {
    debug("hero_uses_lmp: empty hero slot " + std::to_string(slot));
    return 0;
  }
  HeroDef def;
  loadherodata(def, gam.hero[size_t(slot)].id);
  Reload::Node* menus = Reload::GetChildByName(def.reld.get(), "battle_menus");
  for (Reload::Node* ch = Reload::FirstChild(menus); ch; ch = Reload::NextSibling(ch)) {
    if (Reload::NodeName(ch) != "menu") {
      debug("menustuf:2176, in hero_uses_lmp: unexpected node hero_node:/battle_menus/" +
            Reload::NodeName(ch));
      continue;
    }
    Reload::Node* spells = Reload::GetChildByName(Reload::GetChildByName(ch, "kind"), "spells");
    if (!spells) continue;
    const int64_t list = Reload::GetInteger(spells);
    if (list < 0 || list >= hero_spell_lists) continue;
    // A list without a name does not count, even when its type is 1.
    if (!def.list_names[size_t(list)].empty() && def.list_types[size_t(list)] == 1) return -1;
  }
  return 0;
}

std::string hero_attack_cost_text(int attack, int slot, int list_kind, int list_index) {
  if (!valid_slot(slot)) return "";
  const HeroState& h = gam.hero[size_t(slot)];
  const int32_t level_mp =
      list_kind == 1 && list_index >= 0 && list_index < 8 ? h.levelmp[size_t(list_index)] : 0;
  return attack_cost_info(attack, h.cur[kStatFocus], h.cur[1], h.max[1], list_kind, list_index,
                          level_mp);
}

int32_t floor_percent_reduction(int32_t value, int32_t percent) {
  if (preference_bit(kPrefIgnoreMpStat) || percent <= 0) return value;
  // The amount taken off is rounded down: 25 less 10 percent is 25 - floor(2.5) = 23.
  return int32_t(double(value) - std::floor(double(value) / (100.0 / double(percent))));
}
