// Counterattacks: a struck combatant may answer with an attack of its own.
#include <algorithm>
#include <string>

#include "battle/apply_attack.h"
#include "battle/attack_chains.h"
#include "gamedata/attack_fields.h"
#include "battle/inflict.h"
#include "battle/targets.h"
#include "core/errors.h"

namespace {

// Decides whether a struck combatant answers an attack, and with which one. The attack's provoke
// setting is tested against the result first; then the first positive counter wins, looked up by
// element, then the general counter, then the damaged stat. The chosen attack goes to the
// targeting code with the struck combatant as its attacker.
constexpr int kGenElements = 89;
constexpr int kGenDefaultProvoke = 226;

// Settings 3 to 5 accept exactly one result and 6 to 8 accept all but one: on a miss, 5 answers
// and 8 does not.
bool provokes(int provoke, int result) {
  switch (provoke) {
    case 1: return true;
    case 2: return false;
    case 3: return result == inflictHit;
    case 4: return result == inflictFail;
    case 5: return result == inflictMiss;
    case 6: return result != inflictHit;
    case 7: return result != inflictFail;
    case 8: return result != inflictMiss;
    default: return true;
  }
}

}  // namespace

void counterattack(BattleState& bat, int32_t harm, int32_t stat, int target, const AttackData& attack,
                   BattleSlots& bslot, int result) {
  if (target < 0 || target >= kCombatants) return;
  const int32_t fallback = gen_word(kGenDefaultProvoke);
  int32_t provoke = atk::counterattack_provoke(attack);
  // Zero means that the attack uses the game's default.
  if (provoke == 0) provoke = fallback;
  if (provoke < 1 || provoke > 8) {
    // Both numbers come from the game's attack and general data.
    showerror_at("Invalid counterattack_provoke " + std::to_string(provoke) + ", def: " + std::to_string(fallback),
                 false, false);
    provoke = 1;
  }
  if (!provokes(provoke, result)) return;
  const BattleSlot& T = bslot[size_t(target)];
  int32_t counter = 0;
  if (!atk::no_elemental_counter(attack)) {
    const int elements = std::clamp(gen_word(kGenElements), 0, 64);
    for (int i = 0; i < elements && counter <= 0; ++i)
      if (atk::element(attack, i) && T.elemental_counters[size_t(i)] > 0) counter = T.elemental_counters[size_t(i)];
  }
  if (counter <= 0 && bat.atk.counter_flag && T.counters[0] > 0) counter = T.counters[0];
  // Index 0 is the general counter, so stats 0 to 11 sit at 1 to 12. Harm below 1 provokes no stat
  // counter.
  if (counter <= 0 && harm >= 1 && stat >= 0 && stat <= 11 && T.counters[size_t(1 + stat)] > 0)
    counter = T.counters[size_t(1 + stat)];
  // A counter naming none of the game's attacks counts as none.
  if (!valid_chained_attack(counter)) return;
  // Counters are stored one higher than the attack id, leaving 0 for none: a value of 5 queues
  // attack 4.
  find_attack_targets_by_id_tmp(target, counter - 1, bslot, bat, -1, bat.turn.mode == 1 ? -1 : 0, 0, true);
}
