// Attack lists played on the demo game's battle scene: a wait for all
// movement watches every one of the 25 slots, a first hit that kills skips
// the remaining hits but not the attacker's return, a target is home and
// still when a list ends during its recoil, and a chained attack takes over
// at once or goes through the queue by its delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/attack_chains.h"
#include "battle/attack_ops.h"
#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "battle/later_steps.h"
#include "battle/support_demo_scene.h"
#include "core/intstack.h"
#include "game/game_state.h"
#include "slices/slice.h"
#include "slices/slice_motion.h"

using namespace battle_test;

namespace {

constexpr int kStrike = 0, kBite = 1;
constexpr int kLoneSlime = 0;
// Record words: hits, attack delay (ticks).
constexpr int wHits = 17, wAttackDelay = 16;

// Plays one tick: the player's step, then what the battle loop does after
// it that these lists depend on: the slices move and a dying enemy's fade
// counts down, hiding it at its end.
void tick(Scene& s, AttackData& work) {
  play_attack_animation(work, s.bat, s.bslot, s.form);
  AdvanceSlice(s.bat.root);
  for (int i = 4; i < 12; ++i) {
    BattleSlot& e = s.bslot[size_t(i)];
    if (e.dissolve > 0 && --e.dissolve == 0) e.vis = false;
  }
}

TEST(AttackPlayback, WaitingForAllWatchesEverySlotNotOnlyTheOneMoved) {
  DemoGame game;
  Scene s(kLoneSlime);
  ASSERT_NE(s.bslot[4].container, nullptr);
  ASSERT_NE(s.bslot[1].container, nullptr);
  AttackData work;
  load_attack_data(work, kStrike);
  for (int longer : {0, 10}) {
    SCOPED_TRACE(longer);
    s.bat.atk.id = kStrike;
    s.bat.atk.phase = -1;
    s.bat.acting = 0;
    anim_absmove(4, 100, 50, 6);
    if (longer) anim_absmove(1, 250, 60, longer);   // Bo, whom the list does not wait on otherwise
    anim_waitforall();
    anim_setframe(4, 2);   // marks the moment the list goes on
    anim_wait(50);
    anim_end();
    reverse_op_list();
    int resumed = -1;
    for (int t = 0; t < 30 && resumed < 0; ++t) {
      tick(s, work);
      if (s.bat.atk.wait == 50) resumed = t;
    }
    // Played on tick 0; the glides end with the advance of tick 5 or 9, and
    // the list resumes on the next tick.
    EXPECT_EQ(resumed, longer ? 10 : 6);
    while (stackpos() > battle_stack_base) popstack();
    s.bat.atk.wait = 0;
  }
}

struct Hits {
  int struck = 0;
  int ticks = 0;
};

Hits strike_three_times(DemoGame& game, Scene& s, int slime_hp) {
  Hits h;
  game.hooks.struck = [&h](const BattleState&, const BattleSlots&, int, int) { ++h.struck; };
  s.bslot[4].stat.cur[statHP] = slime_hp;
  // A fade of one tick: a Slime that dies is gone by the next check for
  // targets left.
  s.bslot[4].death_time = 1;
  s.bat.atk.id = game.first_extra;
  s.bat.atk.phase = 0;
  s.bat.acting = 0;
  s.bat.atk.targets.fill(-1);
  s.bat.atk.targets[0] = 4;
  AttackData work;
  load_attack_data(work, game.first_extra);
  resolve_attack(work, s.bat, s.bslot, s.form);
  while (s.bat.atk.id >= 0 && h.ticks < 500) {
    tick(s, work);
    ++h.ticks;
  }
  // Let the return glide end.
  for (int t = 0; t < 40; ++t) AdvanceSlice(s.bat.root);
  game.hooks.struck = nullptr;
  return h;
}

TEST(AttackPlayback, AFirstHitThatKillsSkipsTheOtherHitsButTheAttackerStillReturns) {
  DemoGame game({plain_attack("Triple", {{wHits, 3}})});
  for (int hp : {1000, 1}) {
    SCOPED_TRACE(hp);
    Scene s(kLoneSlime);
    const int base_x = s.bslot[0].base_x, base_y = s.bslot[0].base_y;
    const Hits h = strike_three_times(game, s, hp);
    EXPECT_EQ(h.struck, hp == 1 ? 1 : 3);
    EXPECT_LT(h.ticks, 500) << "the animation ended";
    EXPECT_EQ(s.bat.atk.id, -1);
    EXPECT_EQ(stackpos(), battle_stack_base);
    EXPECT_EQ(slot_x(s.bslot[0]), base_x);
    EXPECT_EQ(slot_y(s.bslot[0]), base_y);
  }
}

// The Slime's Bite ends two ticks into Ann's recovery from her recoil: she
// is put home then and stays there, not carried on past it by the rest of
// the recovery.
TEST(AttackPlayback, ABittenHeroRestsAtHomeWhenTheBiteEnds) {
  DemoGame game;
  Scene s(kLoneSlime);
  BattleSlot& ann = s.bslot[0];
  const int base_x = ann.base_x;
  ASSERT_EQ(slot_x(ann), base_x);
  s.bat.atk.id = kBite;
  s.bat.atk.phase = 0;
  s.bat.acting = 4;
  s.bat.atk.targets.fill(-1);
  s.bat.atk.targets[0] = 0;
  AttackData work;
  load_attack_data(work, kBite);
  resolve_attack(work, s.bat, s.bslot, s.form);
  int ticks = 0, pushed = base_x;
  for (; s.bat.atk.id >= 0 && ticks < 100; ++ticks) {
    tick(s, work);
    pushed = std::max(pushed, slot_x(ann));
  }
  ASSERT_LT(ticks, 100);
  EXPECT_EQ(pushed, base_x + 6) << "the recoil";
  std::vector<int> after;
  for (int t = 0; t < 10; ++t) {
    AdvanceSlice(s.bat.root);
    after.push_back(slot_x(ann));
  }
  EXPECT_EQ(after, std::vector<int>(10, base_x)) << "the ticks after the end";
  EXPECT_EQ(ann.flinch, 0);
}

// A list that ends right after its hit reaction leaves no recoil behind:
// not during the ticks after it, nor in the next attack's list.
TEST(AttackPlayback, AListEndingMidRecoilLeavesTheTargetHome) {
  DemoGame game;
  Scene s(kLoneSlime);
  BattleSlot& ann = s.bslot[0];
  const int base_x = ann.base_x;
  AttackData work;
  load_attack_data(work, kStrike);
  s.bat.acting = 4;
  for (bool recoil : {true, false}) {
    SCOPED_TRACE(recoil ? "the recoiling list" : "the next list");
    s.bat.atk.id = kBite;
    s.bat.atk.phase = -1;
    if (recoil) {
      anim_velocity(0, 2, 0, 3);
      anim_setframe(0, 5);
      anim_flinch(0);
    } else {
      anim_wait(8);
    }
    anim_end();
    reverse_op_list();
    // As the battle loop does it: the player only while the list lasts.
    std::vector<int> at;
    for (int t = 0; t < 12; ++t) {
      if (s.bat.atk.id >= 0) tick(s, work);
      else AdvanceSlice(s.bat.root);
      at.push_back(slot_x(ann));
    }
    EXPECT_EQ(at, std::vector<int>(12, base_x));
    EXPECT_EQ(s.bat.atk.id, -1);
    EXPECT_EQ(slot_frame(ann), 0) << "the recoil frame is gone";
  }
}

TEST(AttackPlayback, AChainWithoutDelayTakesOverADelayedOneIsQueued) {
  DemoGame game({plain_attack("Quick", {}), plain_attack("Slow", {{wAttackDelay, 1}})});
  const int quick = game.first_extra, slow = game.first_extra + 1;
  for (int chained : {quick, slow}) {
    SCOPED_TRACE(chained);
    Scene s(kLoneSlime);
    clear_attack_queue();
    AttackData strike;
    load_attack_data(strike, kStrike);
    s.bat.acting = 0;
    s.bat.atk.id = kStrike;
    s.bat.atk.targets.fill(-1);
    s.bat.atk.targets[0] = 4;
    AttackChain chain;
    chain.attack = chained + 1;
    chain.rate = 100;
    chain.mode = 1;   // a tag check of 0 and 0: always
    EXPECT_TRUE(try_attack_chain(chain, strike, s.bat, s.bslot));
    std::vector<AttackQueueEntry> queued;
    for (const AttackQueueEntry& e : attack_queue)
      if (e.used) queued.push_back(e);
    if (chained == quick) {
      EXPECT_EQ(s.bat.atk.id, quick) << "resolved as the attack in progress";
      EXPECT_EQ(s.bat.atk.phase, 0);
      EXPECT_EQ(s.bat.atk.targets[0], 4) << "with the old targets";
      EXPECT_TRUE(queued.empty());
    } else {
      EXPECT_EQ(s.bat.atk.id, -1);
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0].attack, slow);
      EXPECT_EQ(queued[0].attacker, 0);
      EXPECT_EQ(queued[0].delay, 1);
      EXPECT_EQ(queued[0].targets[0], 4);
    }
  }
}

}  // namespace
