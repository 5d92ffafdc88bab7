// Strings that battles show, set by scripts run from outside ("enginetool
// script-run" on the demo game): the demo's new game starts a timer that runs
// in battles with its time in string 0, and the battle stat name command
// names the four registers and empties its string for a stat it does not
// know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;

namespace {

TEST(BattleStrings, TheDemosNewGameStartsItsBattleTimer) {
  fixtures::TempDir dir("qnd_battle_strings");
  const std::string folder = dir.at("demo.rpgdir");
  ASSERT_TRUE(fixtures::write_rpgdir(folder, fixtures::demo_game_lumps()));
  const ScriptRun r = run_script_tool_on_folder(dir, folder, fixtures::demo_newgame_script);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(global_of(r, 1), 1);
  // 3600 seconds as the timers write them.
  EXPECT_TRUE(has(r.out, "string 0= 60: 00")) << r.out;
}

TEST(BattleStrings, TheStatNameCommandNamesRegistersAndEmptiesItsStringOtherwise) {
  fixtures::TempDir dir("qnd_battle_strings");
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::ScriptSet set;
  // Command 749: string, stat.
  set.scripts.push_back({1, "main", do_({cmd(749, {n(1), n(12)}), cmd(749, {n(2), n(15)}), cmd(749, {n(3), n(0)}),
                                        cmd(749, {n(4), n(20)}), cmd(749, {n(5), n(-1)})})});
  for (fixtures::Lump& l : fixtures::script_game_lumps(set, "demo")) {
    bool replaced = false;
    for (fixtures::Lump& mine : lumps)
      if (mine.name == l.name) {
        mine.data = l.data;
        replaced = true;
      }
    if (!replaced) lumps.push_back(l);
  }
  const std::string folder = dir.at("demo.rpgdir");
  ASSERT_TRUE(fixtures::write_rpgdir(folder, lumps));
  const ScriptRun r = run_script_tool_on_folder(dir, folder, 1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "string 1=poison register")) << r.out;
  EXPECT_TRUE(has(r.out, "string 2=mute register"));
  EXPECT_TRUE(has(r.out, "string 3=HP"));
  EXPECT_FALSE(has(r.out, "string 4="));
  EXPECT_FALSE(has(r.out, "string 5="));
  // The command keeps such stats from the name table: no error screen.
  EXPECT_FALSE(has(r.log + r.err, "Invalid stat"));
}

}  // namespace
