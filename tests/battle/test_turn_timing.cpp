// Turn timing on slots built in the test: poison and regen through the
// register harm, meters of slow combatants, the once-a-second register
// update, the speed order of turn-based rounds and stepping back to the
// previous hero's choice.
#include <gtest/gtest.h>

#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/support_battle.h"
#include "battle/turn_timing.h"
#include "game/game_state.h"
#include "support/game_state_hooks.h"

using namespace battle_test;

namespace {

// What the end of a hero's choice leaves: the turn gone by, the meter empty.
void end_choice(BattleState& bat, BattleSlots& bslot, int slot) {
  BattleSlot& s = bslot[size_t(slot)];
  s.ready = false;
  s.ready_meter = 0;
  s.attack = 0;
  if (bat.hero_turn == slot) bat.hero_turn = -1;
  if (bat.enemy_turn == slot) bat.enemy_turn = -1;
}

class TurnTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_words();
    reset_game_state_records();
    gam.hero[0].id = 0;
    gam.hero[1].id = 1;
    for (int i = 0; i < kCombatants; ++i) {
      bslot[size_t(i)] = combatant({0});
      bslot[size_t(i)].index = i;
    }
    for (int i : {0, 1}) bslot[size_t(i)] = combatant({50, 0, 0, 0, 0, 0, 0, 0, 3});
    bslot[1].index = 1;
    form.slots[0].id = 0;   // slot 4
    form.slots[1].id = 0;   // slot 5
    for (int i : {4, 5}) {
      bslot[size_t(i)] = combatant({50, 0, 0, 0, 0, 0, 0, 0, 20});
      bslot[size_t(i)].index = i;
    }
    for (BattleSlot& s : bslot) s.vis = s.stat.max[statHP] > 0;
    clear_attack_queue();
    current_battle = &bat;
  }
  void TearDown() override { current_battle = nullptr; }
  BattleState bat;
  BattleSlots bslot;
  Formation form;
};

TEST_F(TurnTiming, RegisterHarmIsCappedButHealingIsNot) {
  gen[63] = 10;
  harm_by_register(25, 0, bslot, -1);
  EXPECT_EQ(bslot[0].stat.cur[statHP], 40);
  EXPECT_EQ(bslot[0].harm_text, "10");
  harm_by_register(-25, 0, bslot, 42);
  EXPECT_EQ(bslot[0].stat.cur[statHP], 50);   // not above the maximum
  EXPECT_EQ(bslot[0].harm_text, "+25");
  EXPECT_EQ(bslot[0].harm_color, 42);
  bslot[0].stat.cur[statHP] = 60;   // above it already: kept, not lowered
  harm_by_register(-5, 0, bslot, -1);
  EXPECT_EQ(bslot[0].stat.cur[statHP], 60);
  harm_by_register(1000, 0, bslot, -1);
  EXPECT_EQ(bslot[0].stat.cur[statHP], 50);
}

TEST_F(TurnTiming, SlowCombatantsStillPoisonAtSevenATick) {
  BattleSlot& slow = bslot[0];
  slow.stat.cur[statPoison] = 990;   // active: 10 a time
  slow.poison_acc = 1490;
  ready_meters_tick(bat, bslot, form);
  EXPECT_EQ(slow.poison_acc, 1497);
  EXPECT_EQ(slow.ready_meter, 3);   // the meter takes the raw speed
  ready_meters_tick(bat, bslot, form);
  EXPECT_EQ(slow.poison_acc, 0);
  EXPECT_GE(slow.stat.cur[statHP], 50 - 10);
  EXPECT_LT(slow.stat.cur[statHP], 50);
}

TEST_F(TurnTiming, TheOnceASecondUpdateRecoversRegisters) {
  bslot[4].stat.cur[statStun] = 999;
  bslot[5].stat.cur[statStun] = 990;
  bslot[4].ready = bslot[5].ready = true;
  bat.enemy_turn = 5;
  bat.tick = 18;
  ready_meters_tick(bat, bslot, form);
  EXPECT_EQ(bslot[4].stat.cur[statStun], 999);   // not yet: 18 < 18.3
  bat.tick = 19;
  ready_meters_tick(bat, bslot, form);
  EXPECT_EQ(bslot[4].stat.cur[statStun], 1000);
  EXPECT_TRUE(bslot[4].ready);
  EXPECT_EQ(bslot[5].stat.cur[statStun], 991);
  EXPECT_FALSE(bslot[5].ready);
  EXPECT_EQ(bat.enemy_turn, -1);
  EXPECT_EQ(bat.second_tick, 19);
}

TEST_F(TurnTiming, SpeedOrderLeavesOutTheEmptyAndTheDownAndBreaksTiesBySlot) {
  set_option_bit(51);
  bslot[1].stat.cur[statHP] = 0;
  bslot[0].stat.cur[statSpeed] = 20;   // ties with both enemies
  set_turn_order(bslot, form);
  EXPECT_EQ(bslot[5].turn_order, 0);
  EXPECT_EQ(bslot[4].turn_order, 1);
  EXPECT_EQ(bslot[0].turn_order, 2);
  EXPECT_EQ(bslot[1].turn_order, 0);   // down: no place
  EXPECT_EQ(bslot[6].turn_order, 0);
}

TEST_F(TurnTiming, SteppingBackReopensThePreviousManualHeroWithoutItsBlockingAttack) {
  bat.turn.mode = 1;
  for (int h : {0, 1}) bslot[size_t(h)].manual = true;
  start_new_round(bat, bslot, form);
  EXPECT_EQ(bat.turn.number, 1);
  turn_based_step(bat, bslot, form);
  EXPECT_EQ(bat.hero_turn, 0);
  // Hero 0 chooses a blocking attack; hero 1 gets the menu next.
  TargetList targets;
  targets.fill(-1);
  targets[0] = 4;
  queue_attack(2, 0, 3, 0, targets, -1, 0);
  end_choice(bat, bslot, 0);
  turn_based_step(bat, bslot, form);
  EXPECT_EQ(bat.hero_turn, 1);
  // Hero 1 cancels back: its menu closes and the choosing goes on from
  // its own place.
  bat.hero_turn = -1;
  bat.next_hero = 1;
  bat.turn.reverse = true;
  turn_based_step(bat, bslot, form);
  EXPECT_EQ(bat.hero_turn, 0);
  EXPECT_EQ(attack_queue[0].used, 0);
  EXPECT_TRUE(bslot[0].ready);
}

}  // namespace
