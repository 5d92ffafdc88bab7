// "enginetool battle-sim GAME FORMATION SEED TURNS [HERO...]": a new game's
// party (or the heroes given, in slots 0-3) fights FORMATION with the shared
// generator reseeded by SEED, nothing drawn or waited for, every hero by
// auto-battle, the victory display advancing by itself. Prints the slots
// after set-up, every turn, round and death, the slots at the end and the
// outcome; each attack played ("action"), each strike ("struck"), each enemy
// that joins ("slot") and each caption. Stops after TURNS turns or 100 000
// ticks ("limit").
// "enginetool attack-damage GAME ATTACK ATTACKER TARGET SEED [COUNT]": COUNT
// (1) rolls of the hit-and-damage routine of ATTACK by ATTACKER on TARGET
// (hN hero N at its starting level, eN enemy N), each on fresh copies, after
// one reseed.
// GAME is a ".rpg" file or a game folder.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/attack_fields.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/inflict.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/random.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gamedata/needs_game.h"
#include "gamedata/palettes.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "tools/enginetool/battle_game.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Indexes into gen, which are read only once open_battle_game has run.
constexpr int kGenStartingHero = 206;
constexpr int kGenLastHero = 35;
constexpr int kGenLastEnemy = 36;
constexpr int kGenLastAttack = 34;
// Ends a battle in which too few turns come up to reach TURNS.
constexpr int kTickLimit = 100000;

std::string pair(int32_t cur, int32_t max) { return std::to_string(cur) + "/" + std::to_string(max); }

// A hero slot counts as filled by its party member's id, where a negative id means nobody. An
// enemy slot counts as filled once it has a container.
bool shown_slot(const BattleSlots& bslot, int i) {
  return is_hero_slot(i) ? gam.hero[size_t(i)].id >= 0 : bslot[size_t(i)].container != nullptr;
}

const char* end_name(BattleEnd end) {
  switch (end) {
    case BattleEnd::won: return "won";
    case BattleEnd::lost: return "lost";
    case BattleEnd::ran: return "ran";
    case BattleEnd::timer: return "timer";
    case BattleEnd::limit: return "limit";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

// Checks the numbers, opens the game, builds the party, then lets battle_fight run with hooks that
// print as it goes. The hooks capture locals by reference, so they are valid only during this
// call.
int cmd_battle_sim(const EngineArgs& args) {
  int formation = 0, seed = 0, turns = 0;
  if (!parse_battle_int(args[1], formation) || !parse_battle_int(args[2], seed) || !parse_battle_int(args[3], turns))
    return engine_fail("FORMATION, SEED and TURNS must be numbers");
  std::vector<int> heroes;
  for (size_t i = 4; i < args.size(); ++i) {
    int h = 0;
    if (!parse_battle_int(args[i], h) || h < 0) return engine_fail("not a hero: " + args[i]);
    heroes.push_back(h);
  }
  // The checks up to here need no game data, so they can return without closing anything.
  if (heroes.size() > 4) return engine_fail("at most four heroes");
  open_battle_game(args[0]);
  for (int h : heroes)
    if (h > gen[kGenLastHero]) {
      // Once the game is open, each way out has to close it again.
      close_battle_game();
      return engine_fail("no hero " + std::to_string(h));
    }
  if (heroes.empty()) addhero(gen[kGenStartingHero], 0, -1, -1, 0);
  // Heroes fill slots in the order given: "3 0" puts hero 3 in slot 0 and hero 0 in slot 1.
  for (size_t s = 0; s < heroes.size(); ++s) addhero(heroes[s], int(s), -1, -1, 0);
  // Reseeded after the party is made, so that random numbers drawn while adding heroes cannot
  // shift the battle's own sequence.
  reseed_random(seed);

  int turn_count = 0;
  BattleHooks hooks;
  hooks.headless = true;
  hooks.auto_battle_heroes = true;
  hooks.after_setup = [](const BattleState&, const BattleSlots& bslot) {
    for (int i = 0; i < kCombatants; ++i) {
      if (!shown_slot(bslot, i)) continue;
      const BattleSlot& s = bslot[size_t(i)];
      std::printf("slot %d name=%s hp=%s mp=%s speed=%d\n", i, s.name.c_str(),
                  pair(s.stat.cur[statHP], s.stat.max[statHP]).c_str(),
                  pair(s.stat.cur[statMP], s.stat.max[statMP]).c_str(), s.stat.cur[statSpeed]);
    }
  };
  // A passed turn counts towards TURNS like any other. Event lines print bat.tick + 1, while the
  // outcome line prints bat.tick as it stands.
  hooks.turn = [&](const BattleState& bat, int slot, bool pass) {
    std::printf("turn tick=%d slot=%d%s\n", bat.tick + 1, slot, pass ? " pass" : "");
    ++turn_count;
  };
  hooks.round = [](const BattleState& bat, const std::vector<int>& order) {
    std::string list;
    for (int s : order) list += (list.empty() ? "" : ",") + std::to_string(s);
    std::printf("round %d order=%s\n", bat.turn.number, list.c_str());
  };
  hooks.dead = [](const BattleState& bat, int slot) { std::printf("dead tick=%d slot=%d\n", bat.tick + 1, slot); };
  hooks.action = [](const BattleState& bat, const AttackData& attack) {
    std::string list;
    // Negative entries are unused target places and are left out of the list.
    for (int32_t t : bat.atk.targets)
      if (t >= 0) list += (list.empty() ? "" : ",") + std::to_string(t);
    std::printf("action tick=%d attacker=%d attack=%d:%s targets=%s hits=%d\n", bat.tick + 1, bat.acting, attack.id,
                attack.name.c_str(), list.c_str(), bat.atk.hits);
  };
  hooks.struck = [](const BattleState& bat, const BattleSlots& bslot, int target, int result) {
    static const char* const kResults[] = {"fail", "miss", "hit"};
    const BattleSlot& s = bslot[size_t(target)];
    std::printf("struck tick=%d slot=%d result=%s hp=%s mp=%s text=\"%s\"\n", bat.tick + 1, target,
                kResults[std::clamp(result, 0, 2)], pair(s.stat.cur[statHP], s.stat.max[statHP]).c_str(),
                pair(s.stat.cur[statMP], s.stat.max[statMP]).c_str(), s.harm_text.c_str());
  };
  hooks.joined = [](const BattleState&, const BattleSlots& bslot, int i) {
    const BattleSlot& s = bslot[size_t(i)];
    std::printf("slot %d name=%s hp=%s mp=%s speed=%d\n", i, s.name.c_str(),
                pair(s.stat.cur[statHP], s.stat.max[statHP]).c_str(),
                pair(s.stat.cur[statMP], s.stat.max[statMP]).c_str(), s.stat.cur[statSpeed]);
  };
  hooks.caption = [](const BattleState& bat) {
    std::printf("caption tick=%d caption=\"%s\"\n", bat.tick + 1, bat.caption.c_str());
  };
  // With TURNS 0 this holds the first time it is asked. The tick bound holds from bat.tick 99999
  // on.
  hooks.stop = [&](const BattleState& bat) { return turn_count >= turns || bat.tick + 1 >= kTickLimit; };
  RewardsState rewards;
  int ticks = 0;
  // Copies the rewards and tick count out of the battle's state, because the outcome line is
  // printed after battle_fight has returned.
  hooks.finished = [&](const BattleState& bat, const BattleSlots& bslot) {
    rewards = bat.rew;
    ticks = bat.tick;
    for (int i = 0; i < kCombatants; ++i) {
      if (!shown_slot(bslot, i)) continue;
      const BattleSlot& s = bslot[size_t(i)];
      std::printf("final %d hp=%s mp=%s\n", i, pair(s.stat.cur[statHP], s.stat.max[statHP]).c_str(),
                  pair(s.stat.cur[statMP], s.stat.max[statMP]).c_str());
    }
  };
  // The global pointer is put back after the battle, as hooks is a local and must not be reachable
  // once this function ends.
  BattleHooks* outer = battle_hooks;
  battle_hooks = &hooks;
  battle_fight(formation);
  battle_hooks = outer;
  // The rewards as the battle gathered them (experience: the share each
  // hero got, once won).
  std::string found;
  // Entries with no count are skipped. Two of item 5 and one of item 9 print as "5*2,9*1".
  for (const FoundEntry& f : rewards.found)
    if (f.num > 0) found += (found.empty() ? "" : ",") + std::to_string(f.id) + "*" + std::to_string(f.num);
  std::printf("outcome=%s ticks=%d gold=%lld exp=%d found=%s\n", end_name(last_battle_end), ticks,
              static_cast<long long>(rewards.gold), rewards.exp, found.c_str());
  std::fflush(stdout);
  close_battle_game();
  return 0;
}


// A combatant from "hN" (hero N added to party slot `party`) or "eN" (enemy
// N of the play-time copy); false for anything else.
bool make_combatant(const std::string& code, int party, BattleSlot& s, std::string& error) {
  // The digits after the first letter are the number, so "h12" gives 12. The letter itself is
  // judged further down.
  int n = 0;
  if (code.size() < 2 || !parse_battle_int(code.substr(1), n) || n < 0) {
    error = "not a combatant: " + code;
    return false;
  }
  // Starts from an empty slot. The three "last" fields become -1 because 0 would name a real slot.
  s = BattleSlot{};
  s.last_harmed_by = s.last_cured_by = s.last_attacked_by = -1;
  for (int r = statPoison; r <= statMute; ++r) s.stat.cur[size_t(r)] = s.stat.max[size_t(r)] = 1000;
  if (code[0] == 'h') {
    if (n > gen[kGenLastHero]) {
      error = "no hero " + std::to_string(n);
      return false;
    }
    // The hero is added only when the party slot holds someone else, so repeated calls reuse the
    // member and copy its stats afresh.
    if (gam.hero[size_t(party)].id != n) addhero(n, party, -1, -1, 0);
    const HeroState& hero = gam.hero[size_t(party)];
    for (int k = 0; k < 12; ++k) {
      s.stat.cur[size_t(k)] = hero.cur[size_t(k)];
      s.stat.max[size_t(k)] = hero.max[size_t(k)];
    }
    calc_hero_elementals(s.elementals, party);
    s.name = hero.name;
    return true;
  }
  if (code[0] == 'e') {
    if (n > gen[kGenLastEnemy]) {
      error = "no enemy " + std::to_string(n);
      return false;
    }
    load_enemy_data(s.enemy, n, 1);
    enemy_slot_from_def(s);
    // Runs after enemy_slot_from_def, so these twelve values, fields 22 to 33 of the enemy record,
    // are the ones that stand, with current equal to maximum.
    for (int k = 0; k < 12; ++k) s.stat.cur[size_t(k)] = s.stat.max[size_t(k)] = s.enemy.value(22 + k);
    return true;
  }
  error = "not a combatant: " + code;
  return false;
}

// Makes one trial pair to check the codes, then reseeds once and rolls COUNT times on new pairs,
// printing the stat before and after each roll.
int cmd_attack_damage(const EngineArgs& args) {
  int attack_id = 0, seed = 0, count = 1;
  if (!parse_battle_int(args[1], attack_id) || !parse_battle_int(args[4], seed) ||
      (args.size() > 5 && !parse_battle_int(args[5], count)) || count < 1)
    return engine_fail("ATTACK, SEED and COUNT must be numbers (COUNT at least 1)");
  open_battle_game(args[0]);
  if (attack_id < 0 || attack_id > gen[kGenLastAttack]) {
    close_battle_game();
    return engine_fail("no attack " + args[1]);
  }
  const bool attacker_hero = !args[2].empty() && args[2][0] == 'h';
  const bool target_hero = !args[3].empty() && args[3][0] == 'h';
  // Heroes take slots from 0 and enemies from 4, and the two never share one: h on h gives 0 and
  // 1, h on e gives 0 and 4, e on h gives 4 and 0, e on e gives 4 and 5.
  const int attacker_slot = attacker_hero ? 0 : 4;
  const int target_slot = target_hero ? (attacker_hero ? 1 : 0) : (attacker_hero ? 4 : 5);
  // Fresh copies for every roll (made again from the same data).
  auto fresh = [&](BattleSlot& A, BattleSlot& T, std::string& error) {
    if (!make_combatant(args[2], attacker_slot, A, error) || !make_combatant(args[3], target_slot, T, error))
      return false;
    A.index = attacker_slot;
    T.index = target_slot;
    return true;
  };
  std::string error;
  {
    // A trial run whose copies are thrown away. It reports a bad code before anything is printed,
    // which is why the loop below can ignore the result of fresh. It also adds the heroes to the
    // party before the reseed.
    BattleSlot A, T;
    if (!fresh(A, T, error)) {
      close_battle_game();
      return engine_fail(error);
    }
  }
  AttackData attack;
  load_attack_data(attack, attack_id);
  // One reseed serves all the rolls, so they differ from each other, yet roll 1 comes out the same
  // whatever COUNT is.
  reseed_random(seed);
  const char* results[] = {"fail", "miss", "hit"};
  for (int roll = 1; roll <= count; ++roll) {
    // A and T go through inflict and may change. A0 and T0 stay untouched and supply the values
    // before the ">".
    BattleSlot A, T, A0, T0;
    fresh(A, T, error);
    fresh(A0, T0, error);
    int32_t h = 0, ts = 0;
    const int result = inflict(h, ts, attacker_slot, target_slot, A, T, attack, 1);
    // Keeps the index within 0 to 15 for the lookups, while the line prints ts itself.
    const size_t stat = size_t(std::clamp(ts, 0, 15));
    std::printf("roll=%d result=%s stat=%d harm=%d target=%d>%d attacker=%d>%d text=\"%s\" color=%d\n", roll,
                results[std::clamp(result, 0, 2)], ts, h, T0.stat.cur[stat], T.stat.cur[stat],
                A0.stat.cur[stat], A.stat.cur[stat], T.harm_text.c_str(), T.harm_color);
  }
  std::fflush(stdout);
  close_battle_game();
  return 0;
}

// The handlers read args[0] to args[3] here, and to args[4] below, without testing the size, so
// the counts 4 and 5 must cover those.
const EngineCommand battle_sim_command("battle-sim", "GAME FORMATION SEED TURNS [HERO...]", 4, cmd_battle_sim);
const EngineCommand attack_damage_command("attack-damage", "GAME ATTACK ATTACKER TARGET SEED [COUNT]", 5,
                                          cmd_attack_damage);

}  // namespace
