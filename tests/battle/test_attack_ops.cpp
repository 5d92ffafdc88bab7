// The attack animation op list and its player, the action resolution's
// target compaction and hit count, chain conditions, counterattack
// provocation and the attack costs, on slots built in the test.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/apply_attack.h"
#include "battle/attack_chains.h"
#include "battle/attack_motions.h"
#include "battle/attack_ops.h"
#include "battle/attack_patterns.h"
#include "battle/attack_queue.h"
#include "battle/battle_loop.h"
#include "battle/battle_setup.h"
#include "battle/enemy_ai.h"
#include "battle/later_steps.h"
#include "battle/resolve_attack.h"
#include "battle/support_battle.h"
#include "core/intstack.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"

using namespace battle_test;

namespace {

// Twelve plain combatants and an attack in progress by slot 4, without a game opened. Animation
// ops live on the global integer stack, so the fixture empties it before and after each test and
// puts a marker value beneath the battle's base.
class AttackOps : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_words();
    reset_game_state_records();
    clean_inventory(inventory);
    // The stack is global and may already exist from an earlier test, so it is created only once
    // and then emptied.
    if (!int_stack.bottom) create_stack(64);
    while (stackpos() > 0) popstack();
    pushstack(4242);   // below the battle's base: never to be popped
    battle_stack_base = stackpos();
    clear_attack_queue();
    battle_hooks = &hooks;
    hooks.headless = true;
    for (int i = 0; i < kCombatants; ++i) bslot[size_t(i)] = combatant({10, 10, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0});
    // A second pass is needed because combatant returns a whole new slot, which would overwrite an
    // index set earlier.
    for (int i = 0; i < kCombatants; ++i) bslot[size_t(i)].index = i;
    bat.acting = 4;
    bat.atk.id = 0;
    bat.atk.phase = -1;
    bat.atk.targets.fill(-1);
  }
  void TearDown() override {
    while (stackpos() > 0) popstack();
    battle_hooks = nullptr;
  }
  // Pushes the ops, reversed into playing order.
  template <typename F>
  void list(F ops) {
    ops();
    // The last op pushed would otherwise be played first. Reversing the list lets a test write its
    // ops in the order they run.
    reverse_op_list();
  }
  // One tick of the player: it runs ops until a wait or the end of the list.
  void step() { play_attack_animation(work, bat, bslot, form); }

  BattleHooks hooks;
  BattleState bat;
  BattleSlots bslot;
  Formation form;
  AttackData work;
};

// Tick by tick: the first step meets wait 1, the second plays frame 1 and meets wait 3, the third
// and fourth only count down, and the fifth plays frame 2 and ends the attack.
TEST_F(AttackOps, WaitsResumeAfterTheirTicks) {
  list([] {
    anim_wait(1);
    anim_setframe(5, 1);
    anim_wait(3);
    anim_setframe(5, 2);
    anim_end();
  });
  step();   // plays the first wait
  EXPECT_EQ(bat.atk.wait, 1);
  step();   // wait 1: resumes on the very next tick
  EXPECT_EQ(bat.atk.wait, 3);
  step();
  step();
  EXPECT_EQ(bat.atk.id, 0) << "wait 3 lets two ticks pass without ops";
  step();
  // An id of -1 marks that no attack is in progress any more.
  EXPECT_EQ(bat.atk.id, -1);
  EXPECT_EQ(stackpos(), battle_stack_base);
  // The marker is still on top, so the player popped its own ops and nothing below them.
  EXPECT_EQ(readstack(-1), 4242);
}

// With no ops above the base, the player has to finish the attack at once instead of reading the
// marker as an op.
TEST_F(AttackOps, AnEmptyListEndsWithoutTouchingTheStackBelow) {
  bslot[0].base_x = 0;
  step();
  EXPECT_EQ(bat.atk.id, -1);
  EXPECT_EQ(stackpos(), battle_stack_base);
  EXPECT_EQ(readstack(-1), 4242);
}

TEST_F(AttackOps, AnUnknownPatternWritesNothing) {
  bat.atk.targets = {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Position 24 gets a number that matches no pattern. The result must be an empty list, not a
  // half-written one.
  const AttackData a = attack({{24, 99}});
  push_attack_pattern(a, bat, bslot, 4, bat.atk.targets, 1, 1, 1);
  EXPECT_EQ(stackpos(), battle_stack_base);
}

TEST_F(AttackOps, SkipAheadJumpsToTheSkipPointWhenEveryTargetIsGone) {
  bat.atk.targets = {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // A target counts as gone when it has no HP and is no longer visible.
  bslot[5].stat.cur[statHP] = 0;
  bslot[5].vis = false;
  list([] {
    anim_skip_ahead_if_targetless();
    anim_setframe(6, 3);   // a later hit: skipped
    anim_skip_point();
    anim_setframe(7, 0);   // the return still plays
    anim_wait(2);
    anim_end();
  });
  bslot[6].attack = 0;
  step();
  // A wait of 2 shows that the ops after the skip point ran, since it is the only wait in the
  // list.
  EXPECT_EQ(bat.atk.wait, 2);
  EXPECT_EQ(stackpos() - battle_stack_base, 1);   // only the end op is left
}

// Without a skip point the search reaches the end of the list. It has to stop at the battle's
// base, report the problem and end the attack, leaving the marker in place.
TEST_F(AttackOps, SkipAheadWithoutSkipPointReportsAndEnds) {
  LogCapture log;
  bat.atk.targets = {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bslot[5].stat.cur[statHP] = 0;
  bslot[5].vis = false;
  list([] {
    anim_skip_ahead_if_targetless();
    anim_setframe(6, 3);
  });
  step();
  EXPECT_EQ(bat.atk.id, -1);
  EXPECT_EQ(readstack(-1), 4242);
  EXPECT_TRUE(log.contains("anim_skip_ahead_if_targetless: couldn't find point to skip to")) << log.text();
}

// Recoil falls by one per tick, from 4 to 3 to 2, even while the op list is held up by a wait.
TEST_F(AttackOps, RecoilComesBackAtThree) {
  bslot[1].flinch = 4;
  list([] {
    anim_wait(5);
    anim_end();
  });
  step();
  EXPECT_EQ(bslot[1].flinch, 3);
  step();
  EXPECT_EQ(bslot[1].flinch, 2);
}

// Attacker motions place a slot half its width off the edge: an odd width
// gives a half, which goes to the even neighbour.
TEST(AttackMotionRounding, HalvesGoToEven) {
  // Ties go to the even side in both directions: 336.5 becomes 336 but 337.5 becomes 338, and -1.5
  // becomes -2. The last two cases are no ties and round as usual.
  const struct { double v; int32_t want; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-16.5, -16}, {336.5, 336}, {337.5, 338}, {2.4, 2}, {2.6, 3}};
  for (const auto& c : cases) EXPECT_EQ(round_nearest(c.v), c.want) << c.v;
}

// Targets are moved to the front in their old order, the rest is filled with -1, and the number of
// targets is returned. A full list and an empty one are the two limits.
TEST(TargetCompaction, KeepsOrderAndCounts) {
  TargetList t = {-1, 5, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(compact_targets(t), 2);
  EXPECT_EQ(t, (TargetList{5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  TargetList full = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(compact_targets(full), 12);
  TargetList none;
  none.fill(-1);
  EXPECT_EQ(compact_targets(none), 0);
}

TEST(HitCount, ExtraHitsStatAndItsLimits) {
  reset_game_words();
  // The twelfth stat gives up to 2 extra hits at random.
  BattleSlot a = combatant({10, 10, 5, 5, 5, 5, 5, 5, 5, 0, 0, 2});
  const AttackData three = attack({{28, 3}});
  std::set<int> seen;
  // Three base hits plus 0, 1 or 2 give 3 to 5. With 200 rolls from the fixed seed, each of the
  // three counts is expected to turn up.
  for (int i = 0; i < 200; ++i) seen.insert(roll_hits(three, a));
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
  // With this option on, the stat is ignored and just the attack's own three hits remain.
  set_option_bit(29);
  EXPECT_EQ(roll_hits(three, a), 3);
  set_option_bit(29, false);
  // 19 base hits and a stat of 50 could reach 69, but the total is capped at 20.
  const AttackData many = attack({{28, 19}});
  a.stat.cur[statHits] = 50;
  for (int i = 0; i < 50; ++i) EXPECT_LE(roll_hits(many, a), 20);
}

// Builds chain conditions for check_attack_chain on the slots of AttackOps. The attacker is slot
// 4, whose stats the tests change.
class ChainCheck : public AttackOps {
 protected:
  AttackChain chain(int mode, int v1, int v2, bool invert = false) {
    AttackChain c;
    // Chains store the attack one above its id, so 1 names attack 0.
    c.attack = 1;
    c.rate = 100;
    c.mode = mode;
    c.value1 = v1;
    c.value2 = v2;
    // Flag 4 turns the result of the condition round.
    c.flags[4] = invert ? -1 : 0;
    return c;
  }
};

// 7 of 100 MP is exactly the threshold of 7 percent. Mode 5 passes there and mode 4 does not, so a
// rounding error in either direction would break one of the two checks.
TEST_F(ChainCheck, PercentThresholdsInDoublePrecision) {
  bslot[4].stat.cur[statMP] = 7;
  bslot[4].stat.max[statMP] = 100;
  EXPECT_TRUE(check_attack_chain(chain(5, statMP, 7), bat, bslot));
  EXPECT_FALSE(check_attack_chain(chain(4, statMP, 7), bat, bslot));
}

// With no targets, a target condition is false, and inverting it gives true.
TEST_F(ChainCheck, TargetConditionsWithoutTargetsAndInverted) {
  EXPECT_FALSE(check_attack_chain(chain(10, statHP, 0), bat, bslot));
  EXPECT_TRUE(check_attack_chain(chain(10, statHP, 0, true), bat, bslot));
  bat.atk.targets[0] = 0;
  bat.atk.targets[1] = 1;
  bslot[1].stat.cur[statHP] = 0;
  // Target 0 has 10 HP and target 1 has none. Mode 10 fails because of target 1, while mode 6
  // still passes.
  EXPECT_FALSE(check_attack_chain(chain(10, statHP, 0), bat, bslot));
  EXPECT_TRUE(check_attack_chain(chain(6, statHP, 0), bat, bslot));
}

// A tag condition with tag 0 passes. In mode 17 the second stat number is also 0, and its value
// decides nothing unless the first stat is above 0.
TEST_F(ChainCheck, TagsAndRatios) {
  EXPECT_TRUE(check_attack_chain(chain(1, 0, 0), bat, bslot));
  EXPECT_TRUE(check_attack_chain(chain(17, statHP, 0), bat, bslot)) << "a stat above 0 over 0 always passes";
  bslot[4].stat.cur[statHP] = 0;
  EXPECT_FALSE(check_attack_chain(chain(17, statHP, 0), bat, bslot));
}

TEST_F(ChainCheck, BadConditionsAreFalseAndReported) {
  LogCapture log;
  EXPECT_FALSE(check_attack_chain(chain(25, 0, 0), bat, bslot));
  // Inversion applies to the false result of an unsupported mode as well, so this one passes.
  EXPECT_TRUE(check_attack_chain(chain(25, 0, 0, true), bat, bslot));
  EXPECT_FALSE(check_attack_chain(chain(1, 20000, 0), bat, bslot));
  EXPECT_FALSE(check_attack_chain(chain(2, 20, 0), bat, bslot));
  EXPECT_TRUE(log.contains("attack chain mode 25 unsupported")) << log.text();
  EXPECT_TRUE(log.contains("chain: invalid tag check 20000 0")) << log.text();
  EXPECT_TRUE(log.contains("invalid stat number 20 (range 0 to 15)")) << log.text();
  EXPECT_TRUE(log.contains("check_attack_chain() attacker [>n]")) << log.text();
}

TEST_F(AttackOps, ChainsNamingNoAttackOfTheGameNeverFire) {
  // Word 34 is the last attack id, so attacks 0 to 3 exist. A negative number is refused in the
  // same way.
  gen[34] = 3;
  AttackChain c;
  c.attack = 5;   // attack 4: past the game's last
  c.rate = 100;
  EXPECT_FALSE(try_attack_chain(c, work, bat, bslot));
  c.attack = -3;
  EXPECT_FALSE(try_attack_chain(c, work, bat, bslot));
}

TEST_F(AttackOps, InvalidProvokeIsReportedAndCountsAsAlways) {
  LogCapture log;
  gen[226] = 1;
  // 9 is no known setting. The game default in word 226 is 1, and the report names both.
  const AttackData a = attack({{357, 9}});
  counterattack(bat, 3, statHP, 5, a, bslot, 2);
  EXPECT_TRUE(log.contains("Invalid counterattack_provoke 9, def: 1")) << log.text();
  EXPECT_FALSE(log.contains("(BUG)")) << "bad attack data is no program fault";
}

TEST_F(AttackOps, ProvokeNeverBeatsEveryCounterAndBadCounterIdsAreNone) {
  // Counters are stored one above the attack id as well. With a last attack of 2, the stored 2 is
  // the valid attack 1, and the stored 40 is attack 39, which does not exist.
  gen[34] = 2;
  bslot[5].counters[1] = 2;   // counters harm to HP with attack 1
  // Setting 2 means the hit never provokes, which outranks a counter that would otherwise fit.
  counterattack(bat, 3, statHP, 5, attack({{357, 2}}), bslot, 2);
  EXPECT_FALSE(has_pending_attack(bat, 5));
  bslot[5].counters[1] = 40;  // attack 39: none of the game's
  // Here provoking is allowed, so the empty queue is due to the bad counter id alone.
  counterattack(bat, 3, statHP, 5, attack({{357, 1}}), bslot, 2);
  for (const AttackQueueEntry& e : attack_queue) EXPECT_FALSE(e.used);
}

// A negative cost pays out: 10 + 50 = 60, shown with a plus sign. A cost of 100 then takes all 60
// and stops at 0.
TEST_F(AttackOps, MoneyCostsPayOutAndStayInRange) {
  gold = 10;
  pay_attack_costs(attack({{21, -50}}), 4, bat, bslot);
  EXPECT_EQ(gold, 60);
  EXPECT_EQ(bslot[4].harm_text.substr(0, 1), "+");
  pay_attack_costs(attack({{21, 100}}), 4, bat, bslot);
  EXPECT_EQ(gold, 0);
  gold = 1999999999;
  AttackData big = attack({});
  // The sum would be 3999999999, which does not fit in 32 bits. The result has to stop at the
  // limit of 2000000000 without wrapping round.
  big.value(21) = -2000000000;
  pay_attack_costs(big, 4, bat, bslot);
  EXPECT_EQ(gold, 2000000000);
}

// Costs of 5 MP and 9 HP are more than the slot has, so both end at 0 and not below. The text
// shows the full HP cost of 9, not the 4 that were actually lost.
TEST_F(AttackOps, MpAndHpCostsStopAtZero) {
  bslot[4].stat.cur[statMP] = 3;
  bslot[4].stat.cur[statHP] = 4;
  pay_attack_costs(attack({{19, 5}, {20, 9}}), 4, bat, bslot);
  EXPECT_EQ(bslot[4].stat.cur[statMP], 0);
  EXPECT_EQ(bslot[4].stat.cur[statHP], 0);
  EXPECT_EQ(bslot[4].harm_text, "9");
}

TEST_F(AttackOps, ItemCostsPastTheLastItemAreSkipped) {
  LogCapture log;
  // The last item id is 3. Position 41 names item 9 (stored as 10), and position 42 holds a
  // negative amount, which would hand out items if the id were accepted.
  gen[82] = 3;
  pay_attack_costs(attack({{41, 10}, {42, -2}}), 4, bat, bslot);
  EXPECT_EQ(count_item(9), 0);
  EXPECT_FALSE(log.error_lines().empty());
}

TEST_F(AttackOps, AffordabilityMpMuteAndLevelMp) {
  bslot[4].stat.cur[statMP] = 4;
  // The MP must cover the whole cost: 4 is too little for 5 but enough for 4.
  EXPECT_FALSE(can_afford_attack(attack({{19, 5}}), 4, 0, 0, bslot));
  EXPECT_TRUE(can_afford_attack(attack({{19, 4}}), 4, 0, 0, bslot));
  bslot[4].stat.cur[statMute] = 0;   // muted
  // Position 336 makes the attack one that a muted attacker cannot use; it costs nothing, so only
  // the mute register stands in the way.
  EXPECT_FALSE(can_afford_attack(attack({{336, 1}}), 4, 0, 0, bslot));
  // For a hero's spell with level MP, one point left at that level is enough and none is too few,
  // even though the attack itself has no cost.
  gam.hero[0].levelmp[2] = 0;
  EXPECT_FALSE(can_afford_attack(attack({}), 0, 1, 2, bslot));
  gam.hero[0].levelmp[2] = 1;
  EXPECT_TRUE(can_afford_attack(attack({}), 0, 1, 2, bslot));
}

// Slot 2 belongs to a hero and has no enemy attack lists, so -1 is returned. The turn must still
// be given up, or the same slot would be asked again on every tick.
TEST_F(AttackOps, AHeroSlotOnTheEnemyTurnFindsNoListAndClearsIt) {
  bat.enemy_turn = 2;
  EXPECT_EQ(choose_enemy_attack_list(2, bslot), -1);
  EXPECT_FALSE(enemy_ai_turn(bat, bslot, form));
  EXPECT_EQ(bat.enemy_turn, -1);
}

TEST_F(AttackOps, PlacementAlignmentsAndTheirReports) {
  LogCapture log;
  bslot[5].container = nullptr;
  const XYZ centred = attack_placement(attack({}), 5, bat, bslot, 0);
  // 3 is no valid alignment in either direction. Each is reported separately and then treated like
  // the centred default.
  const XYZ bad = attack_placement(attack({{223, 3}, {224, 3}}), 5, bat, bslot, 0);
  EXPECT_EQ(bad.x, centred.x) << "a bad alignment centres";
  EXPECT_EQ(bad.z, centred.z);
  EXPECT_TRUE(log.contains("Invalid attack horizontal alignment. attack_id=0 halign=3")) << log.text();
  EXPECT_TRUE(log.contains("Invalid attack vertical alignment. attack_id=0 valign=3")) << log.text();
  // A facing sprite mirrors the x offset; the y offset lowers the height.
  const XYZ offset = attack_placement(attack({{221, 7}, {222, 2}}), 5, bat, bslot, 1);
  EXPECT_EQ(offset.x, centred.x - 7);
  EXPECT_EQ(offset.z, centred.z - 2);
  // Facing and right alignment puts the sprite at the target's left edge.
  const XYZ right = attack_placement(attack({{223, 1}}), 5, bat, bslot, 1);
  EXPECT_EQ(right.x, 0);
}

// Expects the ops for three reactions of slot 1 pushed one after another, to be read back in
// playing order.
TEST_F(AttackOps, HitReactionByKindOfAttack) {
  anim_hit_reaction(1, bslot, attack({{233, 1}}));
  anim_hit_reaction(1, bslot, attack({}));
  anim_hit_reaction(1, bslot, attack({{354, 1}}));
  // Without this the ops would come off the stack last reaction first.
  reverse_op_list();
  std::vector<int32_t> ops;
  while (stackpos() > battle_stack_base) ops.push_back(popstack());
  // Two groups for three calls: the attack with position 233 set uses frame 2, the plain one frame
  // 5, and the one with position 354 set adds no ops at all.
  const std::vector<int32_t> expect = {anim_op_velocity, 1, 2, 0, 3, anim_op_setframe, 1, 2, anim_op_flinch, 1,
                                       anim_op_velocity, 1, 2, 0, 3, anim_op_setframe, 1, 5, anim_op_flinch, 1};
  EXPECT_EQ(ops, expect);
}

TEST_F(AttackOps, DashAtItselfPushesNoMovement) {
  TargetList t;
  t.fill(-1);
  // The attacker is its own target, so there is no distance to cover and the list stays empty.
  t[0] = 0;
  anim_advance(0, attack({{23, 2}}), bslot, t);
  EXPECT_EQ(stackpos(), battle_stack_base);
}

}  // namespace
