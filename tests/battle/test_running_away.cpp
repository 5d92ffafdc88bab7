// Running away in the demo game: the hold counter of the run key (and of the
// right mouse button), the Blocker's "CANNOT RUN!", the escape roll and the
// party's run off the field, step by step and in whole battles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/input_state.h"
#include "battle/battle_loop.h"
#include "battle/later_steps.h"
#include "battle/running_away.h"
#include "battle/support_battle.h"
#include "battle/support_demo_scene.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "gamedata/palettes.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"

using namespace battle_test;

namespace {

constexpr int kOneSlime = 0, kSlimeAndBlocker = 3;
constexpr int kBlocker = 5;   // its slot

class RunningAway : public ::testing::Test {
 protected:
  // One run step with the run key down or up.
  static void tick(Scene& s, bool held) {
    press_keys(held ? std::vector<int>{scEsc} : std::vector<int>{});
    try_run_away(s.bat, s.bslot);
  }
  // Enemies too quick for any roll to come good in a test's few ticks.
  static void quick_enemies(Scene& s) {
    for (int i = 4; i < kCombatants; ++i) s.bslot[size_t(i)].stat.cur[statSpeed] = 30000;
  }
  DemoGame game;
};

TEST_F(RunningAway, LettingGoWithinThreeTicksStartsAgain) {
  for (int held = 1; held <= 3; ++held) {
    Scene s(kOneSlime);
    s.bslot[0].ready_meter = 500;
    for (int t = 0; t < held; ++t) tick(s, true);
    EXPECT_EQ(s.bat.run_hold, held);
    EXPECT_FALSE(s.bslot[0].turned);
    s.bslot[0].turned = true;   // as a pose of the first steps would leave it
    s.bslot[0].walk = 1;
    tick(s, false);
    EXPECT_EQ(s.bat.run_hold, 0) << held;
    EXPECT_FALSE(s.bslot[0].turned) << held;
    EXPECT_EQ(s.bslot[0].walk, 0) << held;
    EXPECT_EQ(s.bslot[0].ready_meter, 500) << held;
  }
}

TEST_F(RunningAway, PastFourTicksTheHeroesTurnAndTheirMetersDrainUntilLetGo) {
  Scene s(kOneSlime);
  quick_enemies(s);
  s.bslot[0].ready_meter = 120;   // Ann, speed 25: 50 a tick
  s.bslot[0].ready = true;
  s.bslot[0].attack = 1;
  s.bslot[1].stat.cur[statHP] = 0;   // Bo down: he walks but does not turn
  for (int t = 0; t < 4; ++t) tick(s, true);
  EXPECT_EQ(s.bslot[0].ready_meter, 120);
  tick(s, true);
  EXPECT_EQ(s.bat.run_hold, 5);
  EXPECT_TRUE(s.bslot[0].turned);
  EXPECT_FALSE(s.bslot[1].turned);
  EXPECT_EQ(s.bslot[0].walk, 1);
  EXPECT_EQ(s.bslot[1].walk, 1);
  EXPECT_EQ(s.bslot[0].attack, 0);
  EXPECT_FALSE(s.bslot[0].ready);
  EXPECT_EQ(s.bslot[0].ready_meter, 70);
  tick(s, true);
  tick(s, true);
  EXPECT_EQ(s.bslot[0].ready_meter, 0);   // never below 0
  // Let go: one more tick of draining, then all is back.
  s.bslot[0].ready_meter = 100;
  tick(s, false);
  EXPECT_EQ(s.bslot[0].ready_meter, 50);
  EXPECT_EQ(s.bat.run_hold, 0);
  EXPECT_FALSE(s.bslot[0].turned);
  EXPECT_EQ(s.bslot[0].walk, 0);
  tick(s, false);
  EXPECT_EQ(s.bslot[0].ready_meter, 50);
  EXPECT_EQ(s.bat.running, 0);
}

TEST_F(RunningAway, WithHoldToRunOffTheCounterNeverGrows) {
  set_option_bit(17);
  Scene s(kOneSlime);
  for (int t = 0; t < 200; ++t) tick(s, true);
  EXPECT_EQ(s.bat.run_hold, 0);
  EXPECT_EQ(s.bat.running, 0);
}

TEST_F(RunningAway, ABlockerAliveAndShownStopsEveryFourthHeldTick) {
  struct Case {
    const char* what;
    int hp;
    bool vis;
    bool blocks;
  };
  const Case cases[] = {
      {"alive and shown", 30, true, true},
      {"down", 0, true, false},
      {"not shown", 30, false, false},
  };
  for (const Case& c : cases) {
    Scene s(kSlimeAndBlocker);
    ASSERT_EQ(s.bslot[kBlocker].name, "Blocker");
    ASSERT_TRUE(s.bslot[kBlocker].blocks_running());
    quick_enemies(s);
    s.bslot[kBlocker].stat.cur[statHP] = c.hp;
    s.bslot[kBlocker].vis = c.vis;
    std::vector<int> alerts;   // ticks (1 on) that set the alert
    for (int t = 1; t <= 12; ++t) {
      s.bat.alert_ticks = 0;
      tick(s, true);
      if (s.bat.alert_ticks == 10) alerts.push_back(t);
    }
    if (c.blocks) {
      EXPECT_EQ(alerts, (std::vector<int>{4, 8, 12})) << c.what;
      EXPECT_EQ(s.bat.alert, "CANNOT RUN!");
      EXPECT_EQ(s.bat.run_hold, 0);
      EXPECT_FALSE(s.bslot[0].turned);
    } else {
      EXPECT_TRUE(alerts.empty()) << c.what;
      EXPECT_EQ(s.bat.run_hold, 12) << c.what;
    }
  }
}

TEST_F(RunningAway, EnemiesSlowerThanStandingStillStillLeaveARoll) {
  Scene s(kOneSlime);
  s.bslot[4].stat.cur[statSpeed] = -1000;   // 400 + speeds = -600
  s.bslot[0].ready_meter = 300;
  for (int t = 0; t < 4; ++t) tick(s, true);
  EXPECT_EQ(s.bat.running, 0);
  tick(s, true);
  EXPECT_EQ(s.bat.running, 1);
  EXPECT_EQ(s.bat.run_hold, 2);
  EXPECT_EQ(s.bslot[0].ready_meter, 0);
}

TEST_F(RunningAway, TheRollGrowsMoreLikelyTheLongerTheKeyIsHeld) {
  // With 420 to beat, the first success comes after some ticks, never
  // before the fifth.
  Scene s(kOneSlime);
  int ticks = 0;
  while (s.bat.running == 0 && ticks < 1000) {
    tick(s, true);
    ++ticks;
  }
  EXPECT_GT(ticks, 5);
  EXPECT_LT(ticks, 1000);
}

TEST_F(RunningAway, TheRunningPartyWalksOffAndTheBattleEndsTenTicksLater) {
  Scene s(kOneSlime);
  s.bat.running = 1;
  s.bslot[1].stat.cur[statHP] = 0;   // Bo down: stays
  int ticks = 1;
  while (!run_away_tick(s.bat, s.bslot) && ticks < 50) ++ticks;
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(s.bat.running, 11);
  EXPECT_EQ(s.bslot[0].walk, 1);
  EXPECT_TRUE(s.bslot[0].turned);
  EXPECT_EQ(s.bslot[1].walk, 0);
  EXPECT_EQ(s.bslot[2].walk, 0);   // no hero in that party slot
}

TEST_F(RunningAway, OnlyActiveTimeBattlesInTheBattleMenuCountTheKey) {
  struct Case {
    int turn_mode, menu_mode;
    int expected;
  };
  for (const Case& c : {Case{0, 0, 3}, Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 2, 0}}) {
    Scene s(kOneSlime);
    s.bat.turn.mode = c.turn_mode;
    s.bat.menu_mode = c.menu_mode;
    for (int t = 0; t < 3; ++t) {
      press_keys({scEsc});
      run_away_tick(s.bat, s.bslot);
    }
    EXPECT_EQ(s.bat.run_hold, c.expected) << c.turn_mode << " " << c.menu_mode;
  }
}

TEST_F(RunningAway, HoldingTheRightButtonCountsAfterTenTicks) {
  Scene s(kOneSlime);
  press_keys({});
  set_mouse_battles(false);
  set_mouse(10, 10, 2, 0, 0, 0);
  for (int t = 0; t < 10; ++t) run_away_tick(s.bat, s.bslot);
  EXPECT_EQ(s.bat.mouse_hold, 0) << "mouse battles are off";
  set_mouse_battles(true);
  for (int t = 0; t < 10; ++t) run_away_tick(s.bat, s.bslot);
  EXPECT_EQ(s.bat.mouse_hold, 10);
  EXPECT_EQ(s.bat.run_hold, 0);
  run_away_tick(s.bat, s.bslot);
  EXPECT_EQ(s.bat.run_hold, 1);
  set_mouse(40, 10, 2, 0, 2, 30);   // dragged away: no longer a hold
  run_away_tick(s.bat, s.bslot);
  EXPECT_EQ(s.bat.mouse_hold, 0);
  EXPECT_EQ(s.bat.run_hold, 0);
}

// ---- Whole battles with the run key held -----------------------------------------------

class RunFromBattle : public RunningAway {
 protected:
  void SetUp() override {
    press_keys({scEsc});
    // Held through the first held_ticks ticks (pressed anew each tick,
    // whatever a step clears), then let go.
    game.hooks.stop = [this](const BattleState& bat) {
      press_keys(bat.tick + 2 <= held_ticks ? std::vector<int>{scEsc} : std::vector<int>{});
      return bat.tick + 1 >= limit;
    };
  }
  int limit = 500;
  int held_ticks = 1000;
};

TEST_F(RunFromBattle, TheBlockerShowsCannotRunOnTheFourthTickForTenTicks) {
  load_master_and_uicolors(gen[78]);
  palette16_reload_cache();
  game.hooks.draw_page = allocatepage(320, 200, 8);
  ASSERT_GE(game.hooks.draw_page, 0);
  std::vector<int> boxed;   // ticks (1 on) whose page shows the alert box
  std::vector<std::string> texts;
  game.hooks.drawn = [&](const BattleState& bat, const BattleSlots&, int page) {
    Frame* f = vpage_frame(page);
    bool box = false;
    for (int x = 150; x < 170; ++x) box = box || f->image[size_t(190) * size_t(f->pitch) + size_t(x)] != 1;
    if (box) {
      boxed.push_back(bat.tick + 1);
      texts.push_back(bat.alert);
    }
  };
  limit = 30;
  held_ticks = 6;
  EXPECT_FALSE(battle_fight(kSlimeAndBlocker));
  free_page(game.hooks.draw_page);
  EXPECT_EQ(last_battle_end, BattleEnd::limit);
  // Shown on ticks 4-13; the two held ticks after the fourth only begin the
  // count anew.
  std::vector<int> expected;
  for (int t = 4; t <= 13; ++t) expected.push_back(t);
  EXPECT_EQ(boxed, expected);
  for (const std::string& t : texts) EXPECT_EQ(t, "CANNOT RUN!");
}

TEST_F(RunFromBattle, AgainstTheSlimeThePartyRunsWithNoRewards) {
  std::array<int32_t, 2> start_x{}, last_x{};
  game.hooks.after_setup = [&](const BattleState&, const BattleSlots& bslot) {
    for (int h = 0; h < 2; ++h) start_x[size_t(h)] = slot_x(bslot[size_t(h)]);
  };
  game.hooks.finished = [&](const BattleState&, const BattleSlots& bslot) {
    for (int h = 0; h < 2; ++h) last_x[size_t(h)] = slot_x(bslot[size_t(h)]);
  };
  gold = 5;
  const int32_t exp0 = gam.hero[0].exp_cur, exp1 = gam.hero[1].exp_cur;
  EXPECT_FALSE(battle_fight(kOneSlime));
  EXPECT_EQ(last_battle_end, BattleEnd::ran);
  EXPECT_EQ(gold, 5);
  EXPECT_EQ(gam.hero[0].exp_cur, exp0);
  EXPECT_EQ(gam.hero[1].exp_cur, exp1);
  EXPECT_EQ(count_item(0), 0);
  // Ten ticks of running at 6 pixels a tick, away from the Slime.
  EXPECT_GE(last_x[0] - start_x[0], 54);
  EXPECT_GE(last_x[1] - start_x[1], 54);
}

}  // namespace
