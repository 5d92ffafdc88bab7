// The formation tester's rows from outside: "enginetool formation-test" on
// the demo game for every formation, for the set tile, elsewhere, and with
// bad arguments.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

// Each test gets its own temporary directory, into which SetUp writes the demo game. run() then
// calls the tool's formation-test command there with the given words. The tests judge the exit
// code and the entire printed text, so an extra, missing or reordered row fails.
class FormationTestTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fixtures::write_demo_game(dir.path())); }
  CommandRun run(const std::string& args) { return run_enginetool(dir.path(), "formation-test demo.rpgdir " + args); }
  fixtures::TempDir dir{"qnd_formation_test_tool"};
};

TEST_F(FormationTestTool, ListsEveryFormationOrTheSetOfATile) {
  // This mode prints no heading, so row number and formation id agree throughout, and a formation
  // with an empty description still gets its row.
  CommandRun any = run("any");
  ASSERT_EQ(any.exit_code, 0) << any.out;
  EXPECT_EQ(any.out,
            "row 0 formation=0 disabled=0 caption=0: Slime\n"
            "row 1 formation=1 disabled=0 caption=1: Ghost\n"
            "row 2 formation=2 disabled=0 caption=2: Slime*2\n"
            "row 3 formation=3 disabled=0 caption=3: Slime Blocker\n"
            "row 4 formation=4 disabled=0 caption=4: \n"
            "row 5 formation=5 disabled=0 caption=5: Slime*8\n"
            "row 6 formation=6 disabled=0 caption=6: Mage\n"
            "row 7 formation=7 disabled=0 caption=7: Thief\n"
            "row 8 formation=8 disabled=0 caption=8: Slime\n"
            "cursor=0\n");

  const std::string tile =
      std::to_string(fixtures::demo_battle_tile_x) + " " + std::to_string(fixtures::demo_battle_tile_y);
  CommandRun here = run("here " + tile);
  ASSERT_EQ(here.exit_code, 0) << here.out;
  // Row 0 is the set's heading: disabled, with -1 in place of a formation id, so the cursor begins
  // one row below it.
  EXPECT_EQ(here.out,
            "row 0 formation=-1 disabled=1 caption=Formation set: 1 freq=200\n"
            "row 1 formation=1 disabled=0 caption=1: Ghost\n"
            "cursor=1\n");

  // The party's starting tile has no set.
  for (const std::string& args : {std::string("here"), std::string("here 0 0")}) {
    // With and without coordinates the answer is the same: the heading alone, which leaves the
    // cursor nowhere to go but row 0.
    CommandRun none = run(args);
    ASSERT_EQ(none.exit_code, 0) << args << ": " << none.out;
    EXPECT_EQ(none.out, "row 0 formation=-1 disabled=1 caption=Formation set: None\ncursor=0\n") << args;
  }
}

TEST_F(FormationTestTool, BadArgumentsAreRefused) {
  // In turn: an unknown mode, a lone coordinate, a coordinate that is not a number, and surplus
  // words after "any".
  for (const char* args : {"somewhere", "here 3", "here x 2", "any 1 2 3"}) {
    CommandRun r = run(args);
    EXPECT_NE(r.exit_code, 0) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

}  // namespace
