// Enemies acting in the demo game's battles, played by enginetool from
// outside: the Slime's Bite, its else-chained Lick and its endless instead
// chain, the Mage's spread spell and its cost, and the op lists that
// attack-ops prints for the attack patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

class BattleActions : public ::testing::Test {
 protected:
  void SetUp() override { lumps = fixtures::demo_game_lumps(); }
  fixtures::Lump& lump(const std::string& name) {
    for (fixtures::Lump& l : lumps)
      if (l.name == name) return l;
    lumps.push_back({name, ""});
    return lumps.back();
  }
  // Word `word` of record `record` (of `words` words) of a lump.
  void set_word(const std::string& name, int words, int record, int word, int16_t value) {
    std::string& data = lump(name).data;
    const size_t at = (size_t(record) * size_t(words) + size_t(word)) * 2;
    ASSERT_LT(at + 1, data.size());
    data[at] = char(value & 0xFF);
    data[at + 1] = char((value >> 8) & 0xFF);
  }
  void slime_uses(int attack) { set_word("demo.dt1", 372, 0, 92, int16_t(attack + 1)); }
  CommandRun run(const std::string& args) {
    EXPECT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
    return run_enginetool(dir.path(), args);
  }
  std::string log() { return read_file(dir.at("g_debug.txt")); }
  // The actions of the enemy in slot 4 (the heroes fight by auto-battle).
  static std::vector<std::string> slime_actions(const CommandRun& r) {
    std::vector<std::string> out;
    for (const std::string& a : lines_starting(r, "action "))
      if (field(a, "attacker") == "4") out.push_back(a);
    return out;
  }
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
  static std::string field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
  }
  std::vector<fixtures::Lump> lumps;
  fixtures::TempDir dir{"qnd_battle_actions"};
};

// The Slime bites Ann for 6 each time; Ann (Heal, Fire, Strike) and Bo
// (Strike) fight back by auto-battle until it falls and pays out.
TEST_F(BattleActions, TheSlimeBitesAnnAndThePartyBeatsIt) {
  CommandRun r = run("battle-sim demo.rpgdir 0 5 400 0 1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> actions = lines_starting(r, "action ");
  int bites = 0, hero_actions = 0;
  for (const std::string& a : actions) {
    if (field(a, "attacker") == "4") {
      ++bites;
      EXPECT_EQ(field(a, "attack"), "1:Bite") << a;
      EXPECT_EQ(field(a, "targets"), "0") << a;
    } else {
      ++hero_actions;
      const std::string attack = field(a, "attack");
      EXPECT_TRUE(attack == "0:Strike" || attack == "9:Heal" || attack == "10:Fire") << a;
    }
  }
  EXPECT_GE(bites, 1) << r.out;
  EXPECT_GE(hero_actions, 3) << r.out;
  for (const std::string& s : lines_starting(r, "struck ")) {
    if (field(s, "slot") == "0") {
      EXPECT_EQ(field(s, "text"), "\"6\"") << s;
    }
  }
  const std::vector<std::string> dead = lines_starting(r, "dead ");
  ASSERT_EQ(dead.size(), 1u) << r.out;
  EXPECT_NE(dead[0].find("slot=4"), std::string::npos);
  ASSERT_EQ(lines_starting(r, "outcome=").size(), 1u) << r.out;
  const std::string outcome = lines_starting(r, "outcome=")[0];
  EXPECT_EQ(outcome.substr(0, 11), "outcome=won");
  EXPECT_NE(outcome.find(" gold=7 exp=5 found=0*1"), std::string::npos) << outcome;
}

TEST_F(BattleActions, EveryBiteIsFollowedByLick) {
  slime_uses(6);
  CommandRun r = run("battle-sim demo.rpgdir 0 5 400 0 1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> actions = slime_actions(r);
  ASSERT_GE(actions.size(), 4u) << r.out;
  // Each Lick follows its Bite at the same target; a Bite that downs its
  // target is followed by nothing.
  int licks = 0;
  for (size_t i = 0; i < actions.size(); ++i) {
    if (field(actions[i], "attack") != "2:Lick") {
      EXPECT_EQ(field(actions[i], "attack"), "6:Bite") << r.out;
      continue;
    }
    ++licks;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(field(actions[i - 1], "attack"), "6:Bite") << r.out;
    EXPECT_EQ(field(actions[i - 1], "targets"), field(actions[i], "targets")) << r.out;
  }
  EXPECT_GE(licks, 2) << r.out;
}

TEST_F(BattleActions, AnEndlessInsteadChainIsCutAndNothingPlays) {
  slime_uses(7);
  CommandRun r = run("battle-sim demo.rpgdir 0 5 6 0 1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(slime_actions(r).empty()) << r.out;
  for (const std::string& s : lines_starting(r, "struck ")) EXPECT_EQ(field(s, "slot"), "4") << s;
  EXPECT_NE(log().find("Endless instead-chain loop detected for Bite"), std::string::npos) << log();
}

TEST_F(BattleActions, TheMagesSpreadSpellPaysItsMpOncePerUse) {
  CommandRun r = run("battle-sim demo.rpgdir 6 5 12 0 1");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> actions = slime_actions(r);
  ASSERT_GE(actions.size(), 2u) << r.out;
  EXPECT_EQ(field(actions[0], "attack"), "4:Blast");
  EXPECT_EQ(field(actions[0], "targets"), "0,1");
  // The struck lines show the Mage's MP only on the Mage; the final line
  // shows what two uses cost: 10 - 5 - 5.
  const std::vector<std::string> finals = lines_starting(r, "final 4 ");
  ASSERT_EQ(finals.size(), 1u) << r.out;
  EXPECT_NE(finals[0].find("mp=0/10"), std::string::npos) << finals[0];
  // Each Blast strikes both heroes.
  size_t blast_strikes = 0;
  bool after_blast = false;
  for (const std::string& line : lines_starting(r, "")) {
    if (line.rfind("action ", 0) == 0) after_blast = field(line, "attacker") == "4";
    else if (line.rfind("struck ", 0) == 0 && after_blast) ++blast_strikes;
  }
  EXPECT_EQ(blast_strikes, 2 * actions.size()) << r.out;
}

TEST_F(BattleActions, AttackOpsPrintsGeometryAndTheList) {
  CommandRun r = run("attack-ops demo.rpgdir 0 1 4 1 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(lines_starting(r, "slot 4 ").size(), 1u) << r.out;
  EXPECT_EQ(lines_starting(r, "slot 12 ").size(), 1u) << r.out;
  EXPECT_EQ(lines_starting(r, "view=").size(), 1u) << r.out;
  EXPECT_EQ(lines_starting(r, "hits=1").size(), 1u) << r.out;
  const std::vector<std::string> inflicts = lines_starting(r, "anim_inflict ");
  EXPECT_EQ(inflicts, (std::vector<std::string>{"anim_inflict 0 1"})) << r.out;
  EXPECT_EQ(lines_starting(r, "anim_end").size(), 1u) << r.out;
  // The Slime hops for its hit.
  EXPECT_EQ(lines_starting(r, "anim_setz 4 2").size(), 1u) << r.out;
}

TEST_F(BattleActions, AttackOpsPatternOutsideTheTableWritesNothing) {
  set_word("demo.dt6", 40, 1, 15, 99);
  CommandRun r = run("attack-ops demo.rpgdir 0 1 4 1 0");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(lines_starting(r, "anim_").empty()) << r.out;
  EXPECT_TRUE(lines_starting(r, "dropped").empty()) << r.out;
}

TEST_F(BattleActions, AttackOpsDropsAnAttackWithoutReachableTargets) {
  CommandRun r = run("attack-ops demo.rpgdir 0 1 4 1 7");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(lines_starting(r, "dropped").size(), 1u) << r.out;
}

}  // namespace
