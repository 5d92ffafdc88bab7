// Rewards, death and transformation on slots built in the test: sums and
// caps, the found-item table, bad item ids, stat modes of a transformation,
// stealing, the formation walk of a random-battle set and the value-stack
// check of the tear-down.
#include <gtest/gtest.h>

#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/death.h"
#include "battle/enemy_fields.h"
#include "battle/support_battle.h"
#include "battle/victory.h"
#include "core/intstack.h"
#include "fixtures/battle_lumps.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "script/needs_battle.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"

using namespace battle_test;

namespace {

// Every test gets its own battle state, slots and hooks, but the game words, the hero records, the
// inventory and the money are globals shared by the whole program. SetUp therefore resets words,
// records and inventory before it gives hero 0 an id and 10 HP, and a test that depends on the
// party's money sets it first.
class RewardsDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_words();
    // Written after the reset so that it lasts into the test. The drop test leans on this bound:
    // item 30 is accepted and 41, the first id past the end, is refused.
    gen[82] = 40;   // items 0..40
    reset_game_state_records();
    clean_inventory(inventory);
    gam.hero[0].id = 0;
    gam.hero[0].cur[0] = gam.hero[0].max[0] = 10;
    battle_hooks = &hooks;
    hooks.headless = true;
  }
  // The global points at a member of this fixture, so it must be cleared before the object goes
  // away.
  void TearDown() override { battle_hooks = nullptr; }
  // Fills slot 4 and returns a reference to it. A second call in the same test overwrites the same
  // slot, so earlier references see the new values. By default there is no item to drop.
  BattleSlot& enemy(int gold, int exp, int item = -1, int chance = 0) {
    BattleSlot& s = bslot[4];
    foe::gold(s.enemy) = gold;
    foe::exp(s.enemy) = exp;
    foe::item(s.enemy) = item;
    foe::item_chance(s.enemy) = chance;
    return s;
  }
  BattleHooks hooks;
  BattleState bat;
  BattleSlots bslot;
};

TEST_F(RewardsDeath, MoneyAndExperienceStopAtTheirLimits) {
  BattleSlot& s = enemy(30000, 30000);
  // 70000 times 30000 is 2,100,000,000, past the gold limit yet still inside a signed 32-bit int.
  // Experience reaches its limit far sooner, on the 34th call (1,020,000).
  for (int i = 0; i < 70000; ++i) collect_enemy_rewards(bat, s);
  EXPECT_EQ(bat.rew.exp, 1000000);
  EXPECT_EQ(bat.rew.gold, 2000000000);
  // Ten below the limit, so paying out the full reward has to stop at the cap; the plain sum,
  // 3,999,999,990, would not fit in 32 signed bits.
  gold = 1999999990;
  battle_victory(bat, bslot);
  EXPECT_EQ(gold, 2000000000);
  EXPECT_EQ(last_battle_rewards.gold, 2000000000);
  EXPECT_EQ(bat.vic.state, 1);

  // Negative gold rewards never take the party's money below 0.
  BattleState other;
  // A separate battle state keeps the capped sums above out of this case. 100 - 500 would be -400,
  // and the party ends with 0.
  BattleSlot& thief = enemy(-500, 0);
  collect_enemy_rewards(other, thief);
  gold = 100;
  battle_victory(other, bslot);
  EXPECT_EQ(gold, 0);
}

TEST_F(RewardsDeath, DropsShareEntriesUntilTheTableIsFull) {
  LogCapture log;
  BattleSlot& s = enemy(0, 0, 3, 100);
  collect_enemy_rewards(bat, s);
  collect_enemy_rewards(bat, s);
  EXPECT_EQ(bat.rew.found[0].id, 3);
  EXPECT_EQ(bat.rew.found[0].num, 2);
  // Items 10 to 25 are sixteen new ids, which with item 3 make seventeen entries and no message.
  // Item 30 is the eighteenth and is the first to be turned away.
  for (int item = 10; item < 26; ++item) {
    foe::item(s.enemy) = item;
    collect_enemy_rewards(bat, s);
  }
  EXPECT_FALSE(log.contains("Found items array full!"));
  foe::item(s.enemy) = 30;
  collect_enemy_rewards(bat, s);
  EXPECT_EQ(log.count("Found items array full!"), 1);
  foe::item(s.enemy) = 3;   // already in the table: still counted
  collect_enemy_rewards(bat, s);
  EXPECT_EQ(bat.rew.found[0].num, 3);
  // An item the game does not have is no drop.
  BattleState fresh;
  foe::item(s.enemy) = 41;
  collect_enemy_rewards(fresh, s);
  EXPECT_TRUE(log.contains("invalid item id 41"));
  EXPECT_EQ(fresh.rew.found[0].num, 0);
}

TEST_F(RewardsDeath, TransformationStatModes) {
  // Mode 0 keeps the current value, 1 fills it to the new maximum, 2 keeps the proportion (5 of 10
  // becomes 10 of 20) and 3 only lowers it to fit (15 becomes 10, 5 stays). An old maximum of 0
  // has no proportion, so mode 2 fills up. The unknown mode 9 acts like 0.
  struct Case {
    int mode;
    int32_t cur, max, value, want_cur;
  } cases[] = {{0, 5, 10, 20, 5}, {1, 5, 10, 20, 20}, {2, 5, 10, 20, 10}, {2, 5, 0, 20, 20},
               {3, 15, 20, 10, 10}, {3, 5, 20, 10, 5}, {9, 5, 10, 20, 5}};
  for (const Case& c : cases) {
    BattleSlot s = combatant({c.max});
    s.stat.cur[statHP] = c.cur;
    changefoe_stat(s, statHP, c.value, c.mode);
    EXPECT_EQ(s.stat.cur[statHP], c.want_cur) << c.mode << " " << c.cur << "/" << c.max;
    // The maximum takes the new value whatever the mode, even an unknown one.
    EXPECT_EQ(s.stat.max[statHP], c.value);
  }
}

TEST_F(RewardsDeath, ChangingAnEmptyFormationSlotIsAFaultOfTheCaller) {
  LogCapture log;
  Formation form;
  // A default Formation has id -1 in this slot. The call must log the mistake and leave the slot
  // empty instead of placing enemy 5 there.
  changefoe(bat, 2, TransmogSettings{5, 0, 0, 0}, form, bslot);
  EXPECT_TRUE(log.contains("changefoe doesn't work on empty slot 2 (enemy 5)"));
  EXPECT_EQ(form.slots[2].id, -1);
}

TEST_F(RewardsDeath, AnEnemyThatHasItOnceIsStolenFromOnce) {
  BattleSlot& s = bslot[4];
  // Availability 0 allows a single theft: success moves it to -1, and from then on the attempt
  // fails with a caption. Both rates are 100 so that chance does not decide the first attempt.
  foe::steal_availability(s.enemy) = 0;
  foe::steal_item(s.enemy) = 2;
  foe::steal_rate(s.enemy) = 100;
  foe::rare_steal_rate(s.enemy) = 100;
  AttackData steal = attack({{237, -1}});
  EXPECT_TRUE(trysteal(bat, 0, 4, steal, bslot));
  EXPECT_EQ(count_item(2), 1);
  EXPECT_EQ(foe::steal_availability(s.enemy), -1);
  EXPECT_FALSE(trysteal(bat, 0, 4, steal, bslot));
  EXPECT_EQ(bat.caption, "Has Nothing");
  EXPECT_EQ(bat.caption_ticks, 40);
  // Enemies do not steal, and other attacks steal nothing.
  EXPECT_FALSE(trysteal(bat, 4, 5, steal, bslot));
  EXPECT_FALSE(trysteal(bat, 0, 4, attack({}), bslot));
}

TEST_F(RewardsDeath, DeathFadesByTypeAndFleeingEnemiesRunOff) {
  BattleSlot& s = bslot[4];
  s.vis = true;
  s.death_type = 12;   // a quarter of the width; no container: 0 wide
  trigger_death_fade(4, bslot);
  EXPECT_EQ(s.dissolve, 0);
  // A death time other than 0 replaces the length worked out from the fade type.
  s.death_time = 9;
  trigger_death_fade(4, bslot);
  EXPECT_EQ(s.dissolve, 9);
  BattleSlot& hero = bslot[0];
  trigger_death_fade(0, bslot);
  EXPECT_EQ(hero.dissolve, 1);
  EXPECT_EQ(default_fraction_by_type(12, 34), 8);   // 8.5 to even
  // 11 and 17 are a third and a half of 34, the third rounded down from 11.33.
  EXPECT_EQ(default_fraction_by_type(13, 34), 11);
  EXPECT_EQ(default_fraction_by_type(17, 34), 9);
  EXPECT_EQ(default_fraction_by_type(3, 34), 17);
}

TEST_F(RewardsDeath, TheTearDownReportsAValueStackBelowItsBase) {
  LogCapture log;
  // Puts the base three above the real position, so the stack looks as if the battle had popped
  // three values too many. The message gives the position first, then the base.
  battle_stack_base = stackpos() + 3;
  Formation form;
  EXPECT_TRUE(battle_exit_cleanup(bat, bslot, form, true));
  EXPECT_TRUE(log.contains("bstack underflow " + std::to_string(stackpos()) + " " +
                           std::to_string(battle_stack_base)));
  // Values left above the base are popped.
  battle_stack_base = stackpos();
  pushstack(1);
  pushstack(2);
  battle_exit_cleanup(bat, bslot, form, false);
  EXPECT_EQ(stackpos(), battle_stack_base);
}

TEST(RandomFormations, TheWalkKeepsItsPlaceAcrossPicks) {
  fixtures::TempDir dir("qnd_random_formations");
  GameInFolder game(dir.path());
  reset_game_words();
  // Sets are picked by numbers from 1, so set 1 is the first record. Entries hold the formation
  // number plus one, with 0 for an empty place: the 8 comes back as formation 7, and the set
  // without entries gives -1.
  ASSERT_TRUE(fixtures::write_records(dir.at("game.efs"), 25,
                                      {fixtures::formation_set_words(10, 0, {0, 8, 0, 0, 0}),
                                       fixtures::formation_set_words(10, 0, {}),
                                       fixtures::formation_set_words(10, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                                             13, 14, 15, 16, 17, 18, 19, 20})}));
  // With one filled entry, every walk has to pass the empty places and come round to it again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random_pick_formation(1), 7);
  EXPECT_EQ(random_pick_formation(2), -1);
  // A full set: each pick lies 1 to 24 places after the last, wrapping.
  int last = random_pick_formation(3);
  for (int i = 0; i < 20; ++i) {
    const int f = random_pick_formation(3);
    ASSERT_GE(f, 0);
    // Adding 20 keeps the difference from going negative: from 18 to 2 is (2 - 18 + 20) % 20 = 4
    // places. A result of 0 means a whole lap, counted below as 20.
    const int step = (f - last + 20) % 20;
    EXPECT_GE(step == 0 ? 20 : step, 1);
    last = f;
  }
}

}  // namespace
