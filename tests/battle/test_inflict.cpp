// The hit-and-damage routine on combatants built in the test: the formulas
// that set a percentage, healing above the maximum, the cap, the minimum,
// elements, the random draws, stored targets, bad stat codes and values that
// would overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/inflict.h"
#include "battle/support_battle.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "support/log_capture.h"

using namespace battle_test;

namespace {

// Attacker A and target T are built anew for every test, but strikes within one test add up: HP
// and the other changes stay unless the test sets them back.
class Inflict : public ::testing::Test {
 protected:
  // Caps and option bits live in global game words, so a cap or bit set by one test would
  // otherwise reach the next.
  void SetUp() override { reset_game_words(); }
  // Strikes T with a, attacker slot 0 and target slot 4.
  int strike(const AttackData& a) { return inflict(h, ts, 0, 4, A, T, a, 1); }
  // The first value is HP, the third attack and the fifth defence. A plain hit therefore does 20 -
  // 4 / 2 = 18.
  BattleSlot A = combatant({50, 10, 20, 10, 4, 0, 10, 5, 10});
  BattleSlot T = combatant({50, 10, 20, 10, 4, 0, 10, 5, 10});
  int32_t h = 0, ts = -1;
};

TEST_F(Inflict, PercentFormulasSetOrTakeAShareOfTheStat) {
  struct Case {
    int math;
    bool percent_is_damage;
    int32_t harm, hp;
  } cases[] = {{6, false, 5, 5}, {6, true, 5, 5}, {5, false, -15, 25}};
  // Extra damage of -50 makes the share 50%. With 10 of 50 HP, formula 6 works on the current
  // value and leaves 5, while formula 5 sets half of the maximum, 25, which is a harm of 10 - 25 =
  // -15.
  for (const Case& c : cases) {
    T = combatant({50});
    T.stat.cur[statHP] = 10;
    AttackData a = attack({{aimMath, 3}, {damageMath, c.math}, {extraDamage, -50}, {percentIsDamage, c.percent_is_damage ? -1 : 0}});
    EXPECT_EQ(strike(a), inflictHit);
    EXPECT_EQ(h, c.harm) << c.math << " " << c.percent_is_damage;
    EXPECT_EQ(T.stat.cur[statHP], c.hp) << c.math << " " << c.percent_is_damage;
    EXPECT_EQ(ts, statHP);
  }
}

TEST_F(Inflict, HealingAStatAboveItsMaximumLeavesItWhereItWas) {
  T.stat.cur[statHP] = 120;
  T.stat.max[statHP] = 100;
  // Formula 3 with base 5: harm 100, turned into healing.
  EXPECT_EQ(strike(attack({{aimMath, 3}, {damageMath, 3}, {baseAtk, 5}, {cure, -1}})), inflictHit);
  // The harm and the text report the full amount even though the stat did not move.
  EXPECT_EQ(h, -100);
  EXPECT_EQ(T.stat.cur[statHP], 120);
  EXPECT_EQ(T.harm_text, "+100");
  EXPECT_EQ(T.harm_color, 39);
  EXPECT_EQ(T.cured_by[0], false);   // nothing changed
}

TEST_F(Inflict, TheDamageCapCutsBothWaysUnlessIgnoredWhichAlsoDropsTheStatLimit) {
  gen[63] = 999;
  // Base 100 with 4900% extra is 100 * 50 = 5000, far above the cap of 999.
  const std::pair<int, int32_t> big[] = {{aimMath, 3}, {damageMath, 3}, {baseAtk, 5}, {extraDamage, 4900}};
  T = combatant({30000});
  AttackData harm = attack({big[0], big[1], big[2], big[3]});
  strike(harm);
  EXPECT_EQ(h, 999);
  EXPECT_EQ(T.stat.cur[statHP], 30000 - 999);

  T = combatant({30000});
  T.stat.cur[statHP] = 100;
  AttackData heal = attack({big[0], big[1], big[2], big[3], {cure, -1}, {allowExceed, -1}});
  strike(heal);
  EXPECT_EQ(h, -999);
  EXPECT_EQ(T.stat.cur[statHP], 1099);

  // Two limits apply in turn: the cap brings 5000 down to 999, then the target's 30 HP bring it
  // down to 30.
  T = combatant({30});
  strike(attack({big[0], big[1], big[2], big[3], {limitToStat, -1}}));
  EXPECT_EQ(h, 30);
  EXPECT_EQ(T.stat.cur[statHP], 0);

  T = combatant({30});
  // Ignoring the cap also switches off the limit to the stat, so the full 5000 is reported.
  strike(attack({big[0], big[1], big[2], big[3], {limitToStat, -1}, {ignoreCap, -1}}));
  EXPECT_EQ(h, 5000);
  EXPECT_EQ(T.stat.cur[statHP], 0);   // never below 0 from above it
  EXPECT_EQ(T.harm_text, "5000");
}

TEST_F(Inflict, AHitBelowOneBecomesTheMinimumUnlessTurnedOffOrImmune) {
  T.stat.cur[statDef] = T.stat.max[statDef] = 100;   // 20 - 50 < 0
  const AttackData weak = attack({{aimMath, 3}});
  strike(weak);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(T.stat.cur[statHP], 49);

  // The result of 20 - 50 = -30 stops at 0 and does not turn into healing.
  strike(attack({{aimMath, 3}, {noMinimum, -1}}));
  EXPECT_EQ(h, 0);

  T = combatant({50, 10, 20, 10, 4});
  // A factor of 0 means immunity: 18 * 0 = 0, which the minimum then raises to 1 until option bit
  // 26 is set.
  T.elementals[2] = 0.0f;
  const AttackData fire = attack({{aimMath, 3}, {elementBase + 2, -1}});
  strike(fire);
  EXPECT_EQ(h, 1);   // immune, but the option is off
  set_option_bit(26);
  strike(fire);
  EXPECT_EQ(h, 0);
}

TEST_F(Inflict, ANegativeElementFactorHealsOnceEvenForACure) {
  T.elementals[0] = -1.0f;
  T.stat.cur[statHP] = 20;
  strike(attack({{aimMath, 3}, {elementBase, -1}}));
  EXPECT_EQ(h, -18);   // 20 - 4 / 2 healed
  EXPECT_EQ(T.stat.cur[statHP], 38);
  // Set back so that the cure starts from the same HP. The negative factor and the cure must not
  // cancel each other out into damage.
  T.stat.cur[statHP] = 20;
  strike(attack({{aimMath, 3}, {elementBase, -1}, {cure, -1}}));
  EXPECT_EQ(h, -18);
}

TEST_F(Inflict, ACureHarmsATargetThatTurnsHealingAround) {
  T.enemy_flags[0] = true;   // definition bit 54
  // A cure of 18 becomes 18 damage, 50 - 18 = 32, and is recorded as harm on both sides.
  strike(attack({{aimMath, 3}, {cure, -1}}));
  EXPECT_EQ(h, 18);
  EXPECT_EQ(T.stat.cur[statHP], 32);
  EXPECT_TRUE(T.harmed_by[0]);
  EXPECT_EQ(T.last_harmed_by, 0);
  EXPECT_EQ(T.damage_taken, 18);
  EXPECT_EQ(A.damage_dealt, 18);
}

TEST_F(Inflict, AimThatNeverMissesStillMakesTheTwoDraws) {
  // The same seed is used for both strikes. If the next random number matches afterwards, both
  // consumed the same number of draws, so a sure hit does not shift later random results.
  reseed_random(7);
  strike(attack({{aimMath, 3}}));
  const double after_sure = random_fraction();
  reseed_random(7);
  A.stat.cur[statAim] = 1000;   // hits for certain by the draws
  strike(attack({{aimMath, 0}}));
  EXPECT_EQ(random_fraction(), after_sure);
}

TEST_F(Inflict, DeletingStoredTargetsAfterStoringLeavesNone) {
  strike(attack({{aimMath, 3}, {storeTarget, -1}, {deleteStored, -1}, {targetClass, 4}}));
  for (bool stored : A.stored_targets) EXPECT_FALSE(stored);
  EXPECT_FALSE(A.stored_include_dead);
  // The same attack without the deletion, to show that the empty list above came from deleting and
  // not from a failure to store.
  strike(attack({{aimMath, 3}, {storeTarget, -1}, {targetClass, 4}}));
  EXPECT_TRUE(A.stored_targets[4]);
  EXPECT_TRUE(A.stored_include_dead);
  EXPECT_TRUE(A.targeted[4]);
}

TEST_F(Inflict, BadStatCodesAreLoggedAndFallBack) {
  LogCapture log;
  // Makes the fallback visible: the bad dodge code still ends in a miss because the target's own
  // dodge is used.
  T.stat.cur[statDog] = 1000;   // the target's dodge stays in use: always missed
  EXPECT_EQ(strike(attack({{aimMath, 9}, {accStat, 0}, {dogStat, 512}})), inflictMiss);
  EXPECT_TRUE(log.contains("Invalid Base DOG stat"));
  strike(attack({{aimMath, 9}, {accStat, 999}, {dogStat, -1}}));
  EXPECT_TRUE(log.contains("Invalid Base ACC stat"));
  AttackData a = attack({{aimMath, 3}, {baseAtk, 70}});
  // The number appears in the logged message checked below.
  a.id = 12;
  strike(a);
  EXPECT_TRUE(log.contains("Unknown base stat 70 for attack 12"));
  EXPECT_EQ(h, 18);   // as code 0: attack 20 against defence 4
}

TEST_F(Inflict, HugeAndUndefinedValuesSaturateInsteadOfOverflowing) {
  // 18 * 1e30 does not fit an int32, and converting such a value directly is undefined in C++, as
  // it is for NaN.
  T.elementals[1] = 1e30f;
  strike(attack({{aimMath, 3}, {elementBase + 1, -1}, {ignoreCap, -1}}));
  EXPECT_EQ(h, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(T.stat.cur[statHP], 0);

  T = combatant({50, 10, 20, 10, 4});
  T.elementals[1] = std::numeric_limits<float>::quiet_NaN();
  strike(attack({{aimMath, 3}, {elementBase + 1, -1}}));
  EXPECT_EQ(h, 1);   // NaN counts as 0, then the minimum

  // Healing by the largest amount: the stat stops at the top of its range.
  T = combatant({100});
  T.elementals[1] = -1e30f;
  strike(attack({{aimMath, 3}, {elementBase + 1, -1}, {ignoreCap, -1}, {allowExceed, -1}}));
  // The lower end is minus the maximum, one above the smallest int32, so the value can be negated
  // without overflowing.
  EXPECT_EQ(h, -std::numeric_limits<int32_t>::max());
  EXPECT_EQ(T.stat.cur[statHP], 32767);

  // Absorbing the largest harm: the attacker's stat does not wrap.
  T = combatant({100});
  T.elementals[1] = 1e30f;
  // Starting above 0 means that adding the largest harm would pass the int32 limit.
  A.stat.cur[statHP] = 50;
  AttackData drain = attack({{aimMath, 3}, {elementBase + 1, -1}, {ignoreCap, -1}, {absorbs, -1}, {allowExceed, -1}});
  drain.extra_multiplier = 2.0f;
  strike(drain);
  EXPECT_EQ(A.stat.cur[statHP], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(A.harm_color, 40);
}

}  // namespace
