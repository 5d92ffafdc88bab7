// Battles of the demo game played by enginetool from outside: turn timing in
// both modes, deaths, rewards and outcomes, the bad inputs that are logged;
// and the hit-and-damage routine on the demo's combatants against our own
// computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

class DemoBattles : public ::testing::Test {
 protected:
  void SetUp() override { lumps = fixtures::demo_game_lumps(); }
  // General data word n of the game.
  void set_gen(int n, int16_t value) {
    std::string& gen = lump("demo.gen").data;
    ASSERT_GT(gen.size(), size_t(7 + 2 * n + 1));
    gen[size_t(7 + 2 * n)] = char(value & 0xFF);
    gen[size_t(7 + 2 * n + 1)] = char((value >> 8) & 0xFF);
  }
  int16_t get_gen(int n) {
    const std::string& gen = lump("demo.gen").data;
    return int16_t(uint8_t(gen[size_t(7 + 2 * n)]) | uint8_t(gen[size_t(7 + 2 * n + 1)]) << 8);
  }
  void set_option(int bit) {
    const int word = bit < 16 ? 101 : bit < 48 ? 177 + (bit - 16) / 16 : 222 + (bit - 48) / 16;
    const int b = bit < 16 ? bit : bit < 48 ? (bit - 16) % 16 : (bit - 48) % 16;
    set_gen(word, int16_t(get_gen(word) | (1 << b)));
  }
  fixtures::Lump& lump(const std::string& name) {
    for (fixtures::Lump& l : lumps)
      if (l.name == name) return l;
    lumps.push_back({name, ""});
    return lumps.back();
  }
  CommandRun run(const std::string& args) {
    EXPECT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
    return run_enginetool(dir.path(), args);
  }
  std::string log() { return read_file(dir.at("g_debug.txt")); }
  static std::vector<std::string> lines_starting(const CommandRun& r, const std::string& prefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < r.out.size()) {
      size_t end = r.out.find('\n', at);
      if (end == std::string::npos) end = r.out.size();
      const std::string line = r.out.substr(at, end - at);
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
      at = end + 1;
    }
    return out;
  }
  std::vector<fixtures::Lump> lumps;
  fixtures::TempDir dir{"qnd_battle_sim"};
};

TEST_F(DemoBattles, ActiveTimeTurnsComeAsTheMetersFill) {
  set_option(22);   // meters start empty
  CommandRun r = run("battle-sim demo.rpgdir 0 5 5 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(lines_starting(r, "slot "),
            (std::vector<std::string>{"slot 0 name=Ann hp=20/20 mp=10/10 speed=25",
                                      "slot 4 name=Slime hp=30/30 mp=0/0 speed=20"}));
  // Ann (on auto-battle here) strikes and her meter starts again; the Slime
  // bites. While an attack plays the meters wait.
  EXPECT_EQ(lines_starting(r, "turn "),
            (std::vector<std::string>{"turn tick=40 slot=0", "turn tick=73 slot=4", "turn tick=111 slot=0",
                                      "turn tick=141 slot=4", "turn tick=169 slot=0"}));
  EXPECT_EQ(lines_starting(r, "outcome="), (std::vector<std::string>{"outcome=limit ticks=169 gold=0 exp=0 found="}));
  EXPECT_EQ(lines_starting(r, "final "),
            (std::vector<std::string>{"final 0 hp=8/20 mp=10/10", "final 4 hp=20/30 mp=0/0"}));
}

TEST_F(DemoBattles, TurnBasedRoundsGoFastestFirstAndEqualSpeedsHigherSlotFirst) {
  set_gen(192, 1);
  set_option(51);   // no random tie-breaks
  CommandRun r = run("battle-sim demo.rpgdir 2 1 6 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> rounds = lines_starting(r, "round ");
  ASSERT_GE(rounds.size(), 2u) << r.out;
  EXPECT_EQ(rounds[0], "round 1 order=0,5,4");
  EXPECT_EQ(rounds[1], "round 2 order=0,5,4");
  // In each round every combatant chooses once: the hero first, then the
  // enemies in slot order.
  const std::vector<std::string> turns = lines_starting(r, "turn ");
  ASSERT_EQ(turns.size(), 6u) << r.out;
  EXPECT_EQ(turns[0].substr(turns[0].find("slot=")), "slot=0");
  // The Slimes bite; the hero strikes again.
  EXPECT_EQ(turns[1].substr(turns[1].find("slot=")), "slot=4");
  EXPECT_EQ(turns[2].substr(turns[2].find("slot=")), "slot=5");
  EXPECT_EQ(turns[3].substr(turns[3].find("slot=")), "slot=0");
}

// In a turn-based round the attacks start as soon as the last combatant has
// chosen: the tick after that choice ends the choosing and queues the first
// attack, which is resolved at the start of the next, in every round.
TEST_F(DemoBattles, TurnBasedTheRoundsFirstAttackFollowsTheLastChoiceAtOnce) {
  set_gen(192, 1);
  set_option(51);
  CommandRun r = run("battle-sim demo.rpgdir 2 1 9 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto tick = [](const std::string& line) { return std::stoi(line.substr(line.find("tick=") + 5)); };
  int last_choice = -1, rounds = 0;
  for (const std::string& line : lines_starting(r, "")) {
    if (line.rfind("turn ", 0) == 0) {
      last_choice = tick(line);
    } else if (line.rfind("action ", 0) == 0 && last_choice >= 0) {
      EXPECT_EQ(tick(line), last_choice + 2) << line << "\n" << r.out;
      last_choice = -1;
      ++rounds;
    }
  }
  EXPECT_GE(rounds, 2) << r.out;
}

TEST_F(DemoBattles, AnEnemyWithoutHitPointsFadesAndTheBattleIsWonWithItsRewards) {
  CommandRun r = run("battle-sim demo.rpgdir 1 3 10 0 1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(lines_starting(r, "dead "), (std::vector<std::string>{"dead tick=1 slot=4"}));
  // Ten experience shared by two heroes; the Potion always drops.
  const std::vector<std::string> outcome = lines_starting(r, "outcome=");
  ASSERT_EQ(outcome.size(), 1u) << r.out;
  EXPECT_EQ(outcome[0].substr(0, 11), "outcome=won");
  EXPECT_NE(outcome[0].find(" gold=7 exp=5 found=0*1"), std::string::npos) << outcome[0];
  EXPECT_TRUE(lines_starting(r, "turn ").empty());
}

TEST_F(DemoBattles, SkippingTheVictoryDisplayWinsTwoTicksAfterTheRewards) {
  set_gen(214, -1);
  CommandRun skip = run("battle-sim demo.rpgdir 1 3 10 0");
  set_gen(214, 0);
  CommandRun shown = run("battle-sim demo.rpgdir 1 3 10 0");
  auto ticks = [&](const CommandRun& r) {
    const std::vector<std::string> o = lines_starting(r, "outcome=");
    if (o.empty()) return -1;
    const size_t at = o[0].find("ticks=");
    return std::stoi(o[0].substr(at + 6));
  };
  ASSERT_GT(ticks(skip), 0) << skip.out;
  // The Ghost fades for the default length of its 34-pixel sprite (17
  // ticks); the rewards come on the tick after the fade ends.
  EXPECT_EQ(ticks(skip), 17 + 2);
  // Shown, each page advances at once: money and experience, then the item.
  EXPECT_GT(ticks(shown), ticks(skip)) << shown.out;
}

TEST_F(DemoBattles, BadFormationsAndModesAreLoggedAndTheBattleGoesOn) {
  CommandRun r = run("battle-sim demo.rpgdir 99 1 5 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(log().find("LoadFormation: invalid index 99"), std::string::npos) << log();
  ASSERT_EQ(lines_starting(r, "outcome=").size(), 1u) << r.out;
  EXPECT_EQ(lines_starting(r, "outcome=")[0].substr(0, 11), "outcome=won");
  EXPECT_TRUE(lines_starting(r, "slot 4").empty());

  set_gen(192, 7);
  set_option(22);
  CommandRun m = run("battle-sim demo.rpgdir 0 1 1 0");
  EXPECT_NE(log().find("WARNING: invalid gen(genBattleMode) 7 resorting to turnACTIVE"), std::string::npos);
  EXPECT_EQ(lines_starting(m, "turn "), (std::vector<std::string>{"turn tick=40 slot=0"}));
}

TEST_F(DemoBattles, AnEnemyIdPastTheLastEnemyCountsAsNone) {
  set_gen(36, 0);   // only the Slime: the Ghost of formation 1 is no enemy
  CommandRun r = run("battle-sim demo.rpgdir 1 1 5 0");
  EXPECT_NE(log().find("invalid enemy id 1"), std::string::npos) << log();
  EXPECT_TRUE(lines_starting(r, "slot 4").empty());
  EXPECT_EQ(lines_starting(r, "outcome=")[0].substr(0, 11), "outcome=won");
}

TEST_F(DemoBattles, EightSlimesAllTakeTurns) {
  set_option(22);
  CommandRun r = run("battle-sim demo.rpgdir 5 1 9 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(lines_starting(r, "slot ").size(), 9u);
  // One enemy is offered its turn a tick: the eight meters, full once Ann's
  // Strike has played, are taken from tick 73 to 80, each slime once.
  const std::vector<std::string> turns = lines_starting(r, "turn ");
  ASSERT_EQ(turns.size(), 9u) << r.out;
  EXPECT_EQ(turns[0], "turn tick=40 slot=0");
  std::vector<int> seen(12, 0);
  for (size_t i = 1; i < turns.size(); ++i) {
    EXPECT_EQ(turns[i].substr(0, 13), "turn tick=" + std::to_string(72 + i) + " ") << turns[i];
    const size_t at = turns[i].find("slot=");
    seen[size_t(std::stoi(turns[i].substr(at + 5)))] += 1;
  }
  for (int s = 4; s < 12; ++s) EXPECT_EQ(seen[size_t(s)], 1) << s;
}

// Strike of Ann on a Slime: formula 0, never missing, no variance.
TEST_F(DemoBattles, AttackDamageMatchesTheFormula) {
  CommandRun r = run("attack-damage demo.rpgdir 0 h0 e0 9 3");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const int atk = 12, def = 3, hp = 30;
  const int harm = int(std::nearbyint(1.0 * atk - 0.5 * def));
  const std::string row = " result=hit stat=0 harm=" + std::to_string(harm) + " target=" + std::to_string(hp) +
                          ">" + std::to_string(hp - harm) + " attacker=20>20 text=\"" + std::to_string(harm) +
                          "\" color=";
  const std::vector<std::string> rows = lines_starting(r, "roll=");
  ASSERT_EQ(rows.size(), 3u) << r.out;
  for (int i = 0; i < 3; ++i) {
    const std::string start = "roll=" + std::to_string(i + 1) + row;
    EXPECT_EQ(rows[size_t(i)].substr(0, start.size()), start) << rows[size_t(i)];
  }
  // Bite of a Slime on Ann: (6 - 5 / 2) with 71 % extra damage.
  CommandRun bite = run("attack-damage demo.rpgdir 1 e0 h0 9");
  EXPECT_NE(bite.out.find("roll=1 result=hit stat=0 harm=6 target=20>14 attacker=30>30 text=\"6\""),
            std::string::npos)
      << bite.out;
  EXPECT_NE(run("attack-damage demo.rpgdir 0 x0 e0 1").exit_code, 0);
  EXPECT_NE(run("attack-damage demo.rpgdir 0 h0 e9 1").exit_code, 0);
}

// With the no-randomisation bit cleared an old-style attack varies by 20
// percent: every roll lies within the spread and the target loses exactly
// the harm.
TEST_F(DemoBattles, AVariedStrikeStaysWithinItsSpread) {
  std::string& dt6 = lump("demo.dt6").data;
  ASSERT_GT(dt6.size(), 48u);
  dt6[46] = dt6[47] = 0;   // word 23 of Strike: bits 48-63 of the first bit set
  CommandRun r = run("attack-damage demo.rpgdir 0 h0 e0 4 40");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> rows = lines_starting(r, "roll=");
  ASSERT_EQ(rows.size(), 40u) << r.out;
  const int base = 10, spread = int(std::nearbyint(base / 100.0 * 20));
  std::vector<int> seen;
  for (const std::string& row : rows) {
    const size_t at = row.find(" harm=");
    ASSERT_NE(at, std::string::npos) << row;
    const int harm = std::stoi(row.substr(at + 6));
    EXPECT_GE(harm, base - spread) << row;
    EXPECT_LE(harm, base + spread - 1) << row;
    EXPECT_NE(row.find(" target=30>" + std::to_string(30 - harm) + " "), std::string::npos) << row;
    seen.push_back(harm);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_LT(seen.front(), seen.back()) << "the rolls vary";
}

}  // namespace
