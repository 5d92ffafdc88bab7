// Attack chain conditions and firing.
#include "battle/attack_chains.h"

#include <cstdlib>
#include <string>

#include "gamedata/attack_fields.h"
#include "battle/attack_queue.h"
#include "battle/enemy_fields.h"
#include "battle/targets.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/random.h"
#include "core/tags.h"
#include "game/game_state.h"

namespace {

// Decides whether an attack leads to another one and starts it. try_attack_chain runs the checks
// one after another, from a valid attack number to the chain's condition, and the first that fails
// ends the attempt. spawn_chained_attack then either puts the new attack into bat.atk, to go on at
// once, or passes it on with a delay or with new targets. The acting combatant and the current
// target list in bat supply what the conditions compare. The enumerators are indexes into a
// chain's flags.
enum ChainFlag { mustKnow = 0, noDelay = 1, neverBlocks = 2, dontRetarget = 3, invertResult = 4 };

// Names the check for error messages; the table starts at mode 2, so mode 6 reads entry 4, "any
// target [>n]".
const char* stat_context(int mode) {
  static const char* const kNames[] = {
      "check_attack_chain() attacker [>n]",   "check_attack_chain() attacker [<n]",
      "check_attack_chain() attacker [>n%]",  "check_attack_chain() attacker [<n%]",
      "check_attack_chain() any target [>n]", "check_attack_chain() any target [<n]",
      "check_attack_chain() any target [>n%]", "check_attack_chain() any target [<n%]",
      "check_attack_chain() all target [>n]", "check_attack_chain() all target [<n]",
      "check_attack_chain() all target [>n%]", "check_attack_chain() all target [<n%]"};
  return mode >= 2 && mode <= 13 ? kNames[mode - 2] : "check_attack_chain()";
}

// The stat number indexes the current and maximum values, so it has to pass here before any of
// them is read.
bool stat_ok(int value, int mode) { return bounds_check_arg(value, 0, 15, "stat number", stat_context(mode), 7); }

// Kept as a fraction: 50 percent of 25 is 12.5, so a value of 12 is below it and 13 above.
double percent_of(int32_t max, int32_t percent) { return (double(percent) / 100.0) * double(max); }

// The game allows more tags with bit 0 of general data 178.
int max_tag() { return (gen_word(178) & 1) ? 15999 : 999; }

// Modes 2 to 5, 16 and 17 test the attacker alone; 6 to 15, 18 and 19 test the targets. Bad tags,
// bad stats and unsupported modes count as not holding.
bool condition(const AttackChain& c, const BattleState& bat, const BattleSlots& bslot) {
  const int mode = c.mode;
  const int v1 = c.value1, v2 = c.value2;
  if (mode == 0) return true;
  if (mode == 1) {
    // Tag numbers may be negative, so their size is compared, in 64 bits because the lowest 32-bit
    // value has no positive counterpart.
    if (std::abs(int64_t(v1)) > max_tag() || std::abs(int64_t(v2)) > max_tag()) {
      debug("chain: invalid tag check " + std::to_string(v1) + " " + std::to_string(v2));
      return false;
    }
    return tag_is_set(v1, 1) && tag_is_set(v2, 1);
  }
  if (mode < 2 || mode > 19) {
    debug("attack chain mode " + std::to_string(mode) + " unsupported");
    return false;
  }
  if (!stat_ok(v1, mode)) return false;
  // In these modes value2 is a second stat number, not an amount or a percentage.
  if (mode >= 14 && mode <= 16 && !stat_ok(v2, mode)) return false;
  const int a = bat.acting;
  if (a < 0 || a >= kCombatants) return false;
  const BattleStats& A = bslot[size_t(a)].stat;
  auto cur = [&](const BattleStats& s, int k) { return s.cur[size_t(k)]; };
  auto mx = [&](const BattleStats& s, int k) { return s.max[size_t(k)]; };
  switch (mode) {
    case 2: return cur(A, v1) > v2;
    case 3: return cur(A, v1) < v2;
    case 4: return cur(A, v1) > percent_of(mx(A, v1), v2);
    case 5: return cur(A, v1) < percent_of(mx(A, v1), v2);
    case 16: return cur(A, v1) < cur(A, v2);
    // The stat is a chance out of value2: 30 with a value2 of 100 is compared as 0.3.
    case 17: return random_fraction() < double(cur(A, v1)) / double(v2);
    default: break;
  }
  // One roll serves all targets, and no random number is used up in the other modes.
  const double r = (mode == 18 || mode == 19) ? random_fraction() : 0;
  bool any = false, every = true, none = true;
  for (int32_t t : bat.atk.targets) {
    if (t < 0 || t >= kCombatants) continue;
    none = false;
    const BattleStats& T = bslot[size_t(t)].stat;
    bool holds = false;
    switch (mode) {
      case 6: case 10: holds = cur(T, v1) > v2; break;
      case 7: case 11: holds = cur(T, v1) < v2; break;
      case 8: case 12: holds = cur(T, v1) > percent_of(mx(T, v1), v2); break;
      case 9: case 13: holds = cur(T, v1) < percent_of(mx(T, v1), v2); break;
      case 14: holds = cur(T, v1) > cur(A, v2); break;
      case 15: holds = cur(T, v1) < cur(A, v2); break;
      case 18: case 19: holds = r < double(cur(T, v1)) / double(v2); break;
      default: break;
    }
    any = any || holds;
    every = every && holds;
  }
  // Without this, an attack with no valid target would pass the modes that need every target,
  // since nothing contradicted them.
  if (none) return false;
  // Paired modes share a test and differ only here: with targets at 10 and 40 and a limit of 20,
  // mode 6 holds and mode 10 does not.
  const bool some_mode = (mode >= 6 && mode <= 9) || mode == 18;
  return some_mode ? any : every;
}

}  // namespace

bool valid_chained_attack(int32_t attack_plus_one) {
  return attack_plus_one > 0 && attack_plus_one - 1 <= gen_word(34);
}

// The inversion covers refusals too, so with the flag set an unsupported mode counts as holding.
bool check_attack_chain(const AttackChain& chain, const BattleState& bat, const BattleSlots& bslot) {
  const bool result = condition(chain, bat, bslot);
  return chain.flags[invertResult] ? !result : result;
}

// A hero knows what the battle menu offers directly (type 5) or through one of four spell lists
// (type 6). An enemy knows what its three lists of five hold. Spells and enemy lists store the
// attack plus one.
bool knows_attack(int slot, int attack, const BattleSlots& bslot) {
  if (is_hero_slot(slot)) {
    for (const MenuDefItem* item : bslot[size_t(slot)].battle_menu.items) {
      if (!item) continue;
      if (item->type == 5 && item->subtype == attack) return true;
      if (item->type == 6 && item->subtype >= 0 && item->subtype < 4)
        for (int32_t spell : gam.hero[size_t(slot)].spells[size_t(item->subtype)])
          if (spell == attack + 1) return true;
    }
    return false;
  }
  if (is_enemy_slot(slot)) {
    // The field accessor wants a non-const enemy; it is only read here.
    EnemyDef& e = const_cast<EnemyDef&>(bslot[size_t(slot)].enemy);
    for (int l = 0; l < 3; ++l)
      for (int k = 0; k < 5; ++k)
        if (foe::attack_list(e, l, k) == attack + 1) return true;
  }
  return false;
}

bool spawn_chained_attack(const AttackChain& chain, const AttackData& attack, BattleState& bat, BattleSlots& bslot) {
  bat.atk.wait = 0;
  bat.atk.phase = 0;
  AttackData chained;
  load_attack_data(chained, chain.attack - 1);
  // Either delay is enough to queue the attack, unless the chain's noDelay flag overrides both.
  const bool queue = !((atk::attack_delay(chained) < 1 && atk::turn_delay(chained) < 1) || chain.flags[noDelay]);
  bat.atk.id = queue ? -1 : chained.id;
  // Blocking passes on only if the current attack blocks, the chain does not forbid it and the
  // chained attack is not itself nonblocking.
  const int blocking = (bat.atk.blocking && !chain.flags[neverBlocks]) ? (atk::nonblocking(chained) ? 0 : -1) : 0;
  const int dont_retarget = chain.flags[dontRetarget] ? -1 : 0;
  if (atk::target_setting(chained) == 3 || atk::prefer_target(chained) > 0 ||
      atk::target_setting(chained) != atk::target_setting(attack) ||
      atk::target_class(chained) != atk::target_class(attack)) {
    // New targets are needed here, so the attack goes through the target search even without a
    // delay, and the id is cleared to keep it from also taking over at once.
    find_attack_targets_tmp(bat.acting, chained, bslot, bat, -1, blocking, dont_retarget, false);
    bat.atk.id = -1;
  } else if (queue) {
    queue_attack(chained.id, bat.acting, atk::attack_delay(chained), atk::turn_delay(chained), bat.atk.targets,
                 blocking, dont_retarget);
  }
  return true;
}

bool try_attack_chain(const AttackChain& chain, const AttackData& attack, BattleState& bat, BattleSlots& bslot) {
  if (!valid_chained_attack(chain.attack)) return false;
  if (bat.acting < 0 || bat.acting >= kCombatants || bslot[size_t(bat.acting)].stat.cur[statHP] <= 0) return false;
  if (atk::chain_if_done(attack) && !bslot[size_t(bat.acting)].attack_done) return false;
  // A roll of 30 fails at rate 30 and passes at 31. The roll comes before the last two checks, so
  // it is used up even if they refuse.
  if (random_below(100) >= chain.rate) return false;
  if (chain.flags[mustKnow] && !knows_attack(bat.acting, chain.attack - 1, bslot)) return false;
  if (!check_attack_chain(chain, bat, bslot)) return false;
  return spawn_chained_attack(chain, attack, bat, bslot);
}
