// Target masks and preferred targets on slots built in the test, and the
// attack queue: growth, its limit, due entries and stunned attackers.
#include <gtest/gtest.h>

#include "battle/attack_queue.h"
#include "battle/support_battle.h"
#include "battle/targets.h"
#include "game/game_state.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"

using namespace battle_test;

namespace {

// Fills the slots with identical combatants of 10 HP and shows only heroes 0 and 1 and enemies 4
// and 5, so a test changes just the fields its rule depends on. The attack queue and the
// current-battle pointer are globals: SetUp empties the one and aims the other at this fixture's
// state, and TearDown clears the pointer before that state is destroyed.
class Targets : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_words();
    reset_game_state_records();
    for (int i = 0; i < kCombatants; ++i) {
      // Replaces the whole slot, so the index and visibility have to be set after it.
      bslot[size_t(i)] = combatant({10, 0, 5, 5, 5, 5, 5, 5, 10});
      bslot[size_t(i)].index = i;
      bslot[size_t(i)].vis = i == 0 || i == 1 || i == 4 || i == 5;
    }
    gam.hero[0].id = 0;
    gam.hero[1].id = 1;
    clear_attack_queue();
    current_battle = &bat;
  }
  void TearDown() override { current_battle = nullptr; }
  // Builds a fresh mask from the slots as they are now, so a change made between two calls shows
  // in the second. The attacker is hero 0 unless given.
  TargetMask mask_of(const AttackData& a, int attacker = 0) {
    TargetMask m;
    build_target_mask(m, attacker, a, bslot, bat);
    return m;
  }
  static std::vector<int> valid(const TargetMask& m) {
    std::vector<int> out;
    for (int i = 0; i < kCombatants; ++i)
      if (m[size_t(i)]) out.push_back(i);
    return out;
  }
  BattleState bat;
  BattleSlots bslot;
};

TEST_F(Targets, ClassesBySideAndPresence) {
  // Seen from hero 0, class 0 is the other side, 1 its own side with itself, and 5 its own side
  // without itself.
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 0}}))), (std::vector<int>{4, 5}));
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 1}}))), (std::vector<int>{0, 1}));
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 5}}))), (std::vector<int>{1}));
  // A downed hero still in the party is reached by class 10, an enemy never.
  bslot[1].vis = false;
  bslot[1].stat.cur[statHP] = 0;
  bslot[5].vis = false;
  bslot[5].stat.cur[statHP] = 0;
  // Even an enemy that has changed sides, and is down and hidden just like hero 1, stays out of
  // class 10.
  bslot[5].turncoat = true;
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 10}}))), (std::vector<int>{1}));
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 4}}))), (std::vector<int>{0, 1}));
  gam.hero[1].id = -1;   // left the party: no longer reached
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 10}}))), (std::vector<int>{}));
}

TEST_F(Targets, OnlyTheAttackerItselfIsExemptFromTheSideFlags) {
  // The array begins at bit 54, so bit 61 is element 7.
  bslot[0].enemy_flags[61 - 54] = true;   // keeps the heroes' side off it
  bslot[4].enemy_flags[61 - 54] = true;
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 2}}))), (std::vector<int>{0}));
  // The exemption covers aiming at oneself with class 2. In class 3 the flag removes slot 0 just
  // as it removes slot 4.
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 3}}))), (std::vector<int>{1, 5}));
  AttackData no_self = attack({{targetClass, 2}, {310, -1}});   // no_target_hero 0
  EXPECT_EQ(valid(mask_of(no_self)), (std::vector<int>{}));
  // Being airborne puts even the attacker out of its own reach, until the attack carries the pair
  // {23, 5}.
  bslot[0].airborne = true;
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 2}}))), (std::vector<int>{}));
  EXPECT_EQ(valid(mask_of(attack({{targetClass, 2}, {23, 5}}))), (std::vector<int>{0}));
}

TEST_F(Targets, PreferredTargetRules) {
  TargetMask m{};
  // Slot 6 is hidden, yet it can be picked: the mask alone decides who is a candidate.
  m[4] = m[5] = m[6] = -1;
  bslot[4].stat.cur[statHP] = 8;
  bslot[5].stat.cur[statHP] = 3;
  bslot[6].stat.cur[statHP] = 9;
  bslot[6].stat.max[statHP] = 90;   // 10 percent
  bslot[0].manual = true;
  auto pick = [&](int rule) { return pick_target(m, 0, attack({{preferTarget, rule}, {targetStat, -1}}), bslot); };
  EXPECT_EQ(pick(1), 4);
  // Rules 5 and 6 compare plain HP: 3 is the lowest and 9 the highest.
  EXPECT_EQ(pick(5), 5);
  EXPECT_EQ(pick(6), 6);
  // Rules 7 and 8 compare percentages of the maximum, here 80, 30 and 10 for slots 4, 5 and 6.
  // Slot 6 has the most HP but the lowest share.
  EXPECT_EQ(pick(7), 6);
  EXPECT_EQ(pick(8), 4);
  // A maximum of 0 gives no percentage: such a slot never wins.
  bslot[5].stat.max[statHP] = 0;
  bslot[5].stat.cur[statHP] = 5;
  EXPECT_EQ(pick(8), 4);
  bslot[4].stat.max[statHP] = 0;
  bslot[6].stat.max[statHP] = 0;
  EXPECT_EQ(pick(7), 4);   // nothing by the rule: the first valid slot
  // Stats of 32767 and more are not counted by the weakest rule.
  for (int i : {4, 5, 6}) bslot[size_t(i)].stat.cur[statHP] = 32767;
  EXPECT_EQ(pick(5), 4);
  EXPECT_EQ(pick_target(TargetMask{}, 0, attack({}), bslot), -1);
}

TEST_F(Targets, TheQueueGrowsBySixteenUpToItsLimit) {
  TargetList targets;
  targets.fill(-1);
  targets[0] = 4;
  // The queue is global and keeps the size an earlier test grew it to, so it is set back to 16
  // entries first.
  attack_queue.assign(16, AttackQueueEntry{});
  clear_attack_queue();
  // Sixteen entries fill the array and the seventeenth makes it grow to 32, landing at index 16
  // with the earlier ones in place.
  for (int i = 0; i < 17; ++i) queue_attack(i, 0, 5, 0, targets, -1, 0);
  ASSERT_EQ(attack_queue.size(), 32u);
  EXPECT_EQ(attack_queue[0].attack, 0);
  EXPECT_EQ(attack_queue[16].attack, 16);
  EXPECT_EQ(attack_queue[17].used, 0);

  LogCapture log;
  // Runs five past the limit: each of those last five is dropped with its own message, and the
  // size stays put.
  for (size_t i = 17; i < kAttackQueueLimit + 5; ++i) queue_attack(int(i), 0, 5, 0, targets, -1, 0);
  EXPECT_EQ(attack_queue.size(), kAttackQueueLimit);
  EXPECT_EQ(log.count("the attack queue is full"), 5);
}

TEST_F(Targets, DueEntriesStartInArrayOrderAndStunnedAttackersWait) {
  TargetList targets;
  targets.fill(-1);
  targets[0] = 4;
  // An id of -1 means no attack is under way. It is set again before the second pick, as if attack
  // 8 had finished.
  bat.atk.id = -1;
  queue_attack(7, 1, 0, 0, targets, -1, 0);
  queue_attack(8, 0, 0, 0, targets, -1, 0);
  // Attack 7 stands first in the array, but its attacker cannot act, so 8 is taken. The skipped
  // entry stays queued and starts once the stat is back at 1000.
  bslot[1].stat.cur[statStun] = 999;   // stunned
  count_down_delays(bslot);
  pick_next_attack(bat, bslot);
  EXPECT_EQ(bat.atk.id, 8);
  EXPECT_EQ(bat.acting, 0);
  EXPECT_EQ(bat.atk.targets[0], 4);
  bat.atk.id = -1;
  pick_next_attack(bat, bslot);
  EXPECT_EQ(bat.atk.id, -1);
  bslot[1].stat.cur[statStun] = 1000;
  pick_next_attack(bat, bslot);
  EXPECT_EQ(bat.atk.id, 7);
}

TEST_F(Targets, AFullMeterSpendsATurnOfAWaitingBlockingAttack) {
  TargetList targets;
  targets.fill(-1);
  targets[0] = 4;
  queue_attack(3, 0, 0, 2, targets, -1, 0);
  EXPECT_TRUE(owns_waiting_entry(0));
  EXPECT_FALSE(has_pending_attack(bat, 0));   // active time: turns first
  bslot[0].ready_meter = 1000;
  // The full meter is spent on the queued attack instead of giving hero 0 a turn: the turn delay
  // drops from 2 to 1.
  ready_or_count_down(bslot[0]);
  EXPECT_EQ(bslot[0].ready_meter, 0);
  EXPECT_FALSE(bslot[0].ready);
  EXPECT_EQ(attack_queue[0].turn_delay, 1);
  // Two more calls use up the last turn and then make the hero ready, although the meter is still
  // at 0.
  ready_or_count_down(bslot[0]);
  ready_or_count_down(bslot[0]);
  EXPECT_TRUE(bslot[0].ready);
  cancel_blocking_attacks(0);
  // Cancelling marks the entry unused and leaves it in the array.
  EXPECT_EQ(attack_queue[0].used, 0);
}

}  // namespace
