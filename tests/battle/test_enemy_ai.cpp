// The enemy AI on the demo game's Slimes: which of the three attack lists a
// turn draws from, what an enemy that cannot pay does, and the allies a
// lone enemy calls in.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/attack_queue.h"
#include "battle/battle_state.h"
#include "battle/enemy_ai.h"
#include "battle/enemy_fields.h"
#include "battle/support_demo_scene.h"
#include "core/random.h"
#include "game/game_state.h"

using namespace battle_test;

namespace {

// Demo attacks (id + 1 in the lists): Bite and Lick cost nothing, Blast 5 MP.
constexpr int kBite = 1 + 1, kLick = 2 + 1, kPunch = 3 + 1, kBlast = 4 + 1;
constexpr int kSlime = 0;
constexpr int kLoneSlime = 0, kTwoSlimes = 2;
constexpr int kGenDesperation = 189;

void set_lists(BattleSlot& s, std::vector<std::vector<int>> lists) {
  for (int l = 0; l < 3; ++l)
    for (int k = 0; k < 5; ++k) foe::attack_list(s.enemy, l, k) = 0;
  for (size_t l = 0; l < lists.size(); ++l)
    for (size_t k = 0; k < lists[l].size(); ++k) foe::attack_list(s.enemy, int(l), int(k)) = lists[l][k];
}

// The attack ids the queue holds for attacker, in queue order.
std::vector<int> queued_by(int attacker) {
  std::vector<int> ids;
  for (const AttackQueueEntry& e : attack_queue)
    if (e.used && e.attacker == attacker) ids.push_back(e.attack);
  return ids;
}

// One turn of slot: the attack it queued (+1 as in the lists), 0 for none.
int turn(Scene& s, int slot) {
  clear_attack_queue();
  s.bat.enemy_turn = slot;
  enemy_ai_turn(s.bat, s.bslot, s.form);
  const std::vector<int> ids = queued_by(slot);
  return ids.empty() ? 0 : ids.front() + 1;
}

TEST(EnemyAI, TheListFollowsHealthAndCompanyAndFallsBackWhenUnaffordable) {
  DemoGame game;
  gen[kGenDesperation] = 50;
  struct Case {
    const char* what;
    int formation;
    int hp;   // of 30
    std::vector<std::vector<int>> lists;
    int list;
  } cases[] = {
      {"with an ally, healthy: normal", kTwoSlimes, 30, {{kBite}, {kLick}, {kPunch}}, 0},
      {"with an ally, below the threshold: desperation", kTwoSlimes, 14, {{kBite}, {kLick}, {kPunch}}, 1},
      {"exactly at the threshold is not low", kTwoSlimes, 15, {{kBite}, {kLick}, {kPunch}}, 0},
      {"low but desperation unaffordable: normal", kTwoSlimes, 14, {{kBite}, {kBlast}, {kPunch}}, 0},
      {"low with an empty desperation list: normal", kTwoSlimes, 14, {{kBite}, {}, {kPunch}}, 0},
      {"alone: the alone list", kLoneSlime, 30, {{kBite}, {kLick}, {kPunch}}, 2},
      {"alone even when low", kLoneSlime, 1, {{kBite}, {kLick}, {kPunch}}, 2},
      {"alone, nothing payable there: normal", kLoneSlime, 30, {{kBite}, {kLick}, {kBlast}}, 0},
      {"alone and low, nothing payable there: desperation", kLoneSlime, 1, {{kBite}, {kLick}, {}}, 1},
      {"nothing payable anywhere", kLoneSlime, 30, {{kBlast}, {kBlast}, {kBlast}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(c.formation);
    BattleSlot& e = s.bslot[4];
    e.stat.cur[statMP] = 0;
    e.stat.cur[statHP] = c.hp;
    set_lists(e, c.lists);
    EXPECT_EQ(choose_enemy_attack_list(4, s.bslot), c.list);
    const int expected = c.list < 0 ? 0 : c.lists[size_t(c.list)][0];
    EXPECT_EQ(turn(s, 4), expected);
    EXPECT_EQ(s.bat.enemy_turn, -1);
  }
}

TEST(EnemyAI, AllyCountLeavesOutTheDownTheHiddenAndThoseMarkedNotToCount) {
  DemoGame game;
  Scene s(kTwoSlimes);
  EXPECT_EQ(count_living_allies(4, s.bslot), 1);
  EXPECT_EQ(count_living_allies(0, s.bslot), 1) << "Ann's ally is Bo";
  s.bslot[5].enemy_flags[64 - 54] = true;
  EXPECT_EQ(count_living_allies(4, s.bslot), 0);
  s.bslot[5].enemy_flags[64 - 54] = false;
  s.bslot[5].vis = false;
  EXPECT_EQ(count_living_allies(4, s.bslot), 0);
  s.bslot[5].vis = true;
  s.bslot[5].stat.cur[statHP] = 0;
  EXPECT_EQ(count_living_allies(4, s.bslot), 0);
}

TEST(EnemyAI, EmptyEntriesAreOnlyFailedDraws) {
  DemoGame game;
  Scene s(kTwoSlimes);
  set_lists(s.bslot[4], {{0, 0, 0, kBite, kLick}});
  std::set<int> seen;
  for (int t = 0; t < 40; ++t) {
    s.bslot[4].ready = true;
    s.bslot[4].ready_meter = 1000;
    seen.insert(turn(s, 4));
    EXPECT_FALSE(s.bslot[4].ready);
    EXPECT_EQ(s.bslot[4].ready_meter, 0);
  }
  EXPECT_EQ(seen, (std::set<int>{kBite, kLick}));
}

TEST(EnemyAI, AnUnpaidDrawLosesTheTurnOnlyForAnEnemyThatGivesUp) {
  DemoGame game;
  Scene s(kTwoSlimes);
  BattleSlot& e = s.bslot[4];
  e.stat.cur[statMP] = 0;
  set_lists(e, {{kBlast, kBite, kBlast, kBlast, kBlast}});
  for (bool gives_up : {false, true}) {
    SCOPED_TRACE(gives_up);
    e.enemy_flags[55 - 54] = gives_up;
    reseed_random(5);
    int lost = 0;
    for (int t = 0; t < 30; ++t) {
      e.ready = true;
      e.ready_meter = 1000;
      const int queued = turn(s, 4);
      if (queued == 0) ++lost;
      else EXPECT_EQ(queued, kBite);
      // A turn queued or lost both spend the meter.
      EXPECT_EQ(e.ready_meter, 0);
    }
    if (gives_up) EXPECT_GT(lost, 15) << "four of five draws are the Blast it cannot pay";
    else EXPECT_EQ(lost, 0) << "it draws again until it finds the Bite";
  }
}

TEST(EnemyAI, ALoneEnemyCallsInAlliesIntoTheFreeFormationSlotsOnly) {
  DemoGame game;
  Scene s(kLoneSlime);
  BattleSlot& e = s.bslot[4];
  set_lists(e, {{kBite}, {}, {kLick}});
  foe::spawn_when_alone(e.enemy) = kSlime + 1;
  foe::spawn_count(e.enemy) = 4;
  // Five more formation places taken (by nobody in the battle): two are free.
  for (int k = 1; k <= 5; ++k) s.form.slots[size_t(k)].id = kSlime;
  // The list is chosen before the call-in: still the alone list.
  EXPECT_EQ(turn(s, 4), kLick);
  EXPECT_EQ(s.form.slots[6].id, kSlime);
  EXPECT_EQ(s.form.slots[7].id, kSlime);
  EXPECT_TRUE(s.bslot[10].vis);
  EXPECT_TRUE(s.bslot[11].vis);
  EXPECT_GT(s.bslot[10].stat.cur[statHP], 0);
  EXPECT_EQ(count_living_allies(4, s.bslot), 2);
  // With allies standing the next turn calls nobody and uses the normal list.
  e.ready = true;
  EXPECT_EQ(turn(s, 4), kBite);
  for (int slot = 5; slot <= 9; ++slot) EXPECT_FALSE(s.bslot[size_t(slot)].vis) << slot;
}

TEST(EnemyAI, ACallInNamingNoEnemyOfTheGameCallsNobody) {
  DemoGame game;
  Scene s(kLoneSlime);
  BattleSlot& e = s.bslot[4];
  set_lists(e, {{kBite}, {}, {kLick}});
  foe::spawn_when_alone(e.enemy) = 30000;
  foe::spawn_count(e.enemy) = 2;
  EXPECT_EQ(turn(s, 4), kLick);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(s.form.slots[size_t(k)].id, -1) << k;
}

}  // namespace
