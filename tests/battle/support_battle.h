// Helpers of the in-process battle tests: general data of a small game,
// option bits, combatants and attacks set by field position.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "battle/battle_state.h"
#include "gamedata/attack_records.h"

namespace battle_test {

// General data of 500 zero words, 8 elements, UI colours 0..59 as their own
// numbers, the shared generator reseeded with 1.
void reset_game_words();
void set_option_bit(int n, bool on = true);
// A combatant with the given 12 stats as current and maximum, registers
// inactive, element factors 1.
BattleSlot combatant(std::initializer_list<int32_t> stats);
// Attack positions used by the tests (the stored order of AttackData).
enum Pos {
  targetClass = 13, targetSetting = 14, damageMath = 15, aimMath = 16, baseAtk = 17, baseDef = 18,
  extraDamage = 22, targetStat = 29, preferTarget = 30, accStat = 211, dogStat = 212, variance = 218,
  cure = 233, divideSpread = 234, absorbs = 235, elementBase = 238, storeTarget = 317,
  deleteStored = 319, hideDamage = 322, allowExceed = 326, noMinimum = 331, ignoreCap = 332,
  percentIsDamage = 341, limitToStat = 355
};
AttackData attack(std::initializer_list<std::pair<int, int32_t>> values);

}  // namespace battle_test
