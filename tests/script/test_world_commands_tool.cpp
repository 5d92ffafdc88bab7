// The game-world commands from outside: assembled scripts of a fixture game
// through "enginetool script-run".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSet one_script(ScriptNode root, std::vector<std::string> strings = {}) {
  return fixtures::single_script(std::move(root), std::move(strings), 0);
}

}  // namespace

// Paying 100 with 99 in hand yields 0 and takes nothing, yet command 20 can push the money below
// zero: 99 - 150 = -51. A negative tag number tests for the opposite, so -7 yields 0 while tag 7
// is on.
TEST(WorldCommandsTool, MoneyTagsAndGlobals) {
  ScriptSet set = one_script(do_({cmd(250, {n(99)}), writeglobal(n(1), cmd(22, {n(100)})),
                                  writeglobal(n(2), cmd(249)), cmd(20, {n(-150)}), writeglobal(n(3), cmd(249)),
                                  cmd(13, {n(7), n(1)}), writeglobal(n(4), cmd(12, {n(7)})),
                                  writeglobal(n(5), cmd(12, {n(-7)})), writeglobal(n(6), cmd(70))}));
  fixtures::TempDir dir{"qnd_world_tool"};
  const ScriptRun r = run_script_tool(dir, set, 1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The whole output is compared, so the missing lines for globals 1 and 5 show that both are 0.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 2=99\nglobal 3=-51\nglobal 4=1\nglobal 6=4\n") << r.err;
}

// Hero 9 isn't in the party: the searches yield -1 and the script goes on after the warning. Rank
// 4 is out of range and yields 0, kept plus 10 so that it is printed.
TEST(WorldCommandsTool, PartySearchesAndRankChecksReport) {
  ScriptSet set = one_script(do_({cmd(71, {n(9)}), writeglobal(n(1), cmd(90, {n(9)})),
                                  writeglobal(n(2), cmd(31, {n(9)})), writeglobal(n(3), cmd(19)),
                                  writeglobal(n(4), add(cmd(138, {n(4)}), n(10)))}));
  fixtures::TempDir dir{"qnd_world_tool"};
  const ScriptRun r = run_script_tool(dir, set, 1);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=-1\nglobal 2=-1\nglobal 3=-1\nglobal 4=10\n") << r.err;
  EXPECT_TRUE(has(r.log, "Scripterr(errlvl=2 warning):  lockhero: Couldn't find hero with ID 9 in the party"))
      << r.log;
  EXPECT_TRUE(has(r.log, "heropixelx: invalid hero caterpillar party rank 4 (range 0 to 3)")) << r.log;
}

TEST(WorldCommandsTool, RunningAnotherGameChecksItsPath) {
  // The last literal is split because \x01b would be read as one hexadecimal escape, 0x1b, instead
  // of byte 1 and the letter b.
  const std::vector<std::string> table = {"plain", "/etc", "../..", std::string("a\x01") + "b"};
  // The offsets hold only for this table, so the same one has to be given to one_script.
  const auto at = fixtures::script_string_offsets(table);
  ScriptSet set = one_script(do_({cmd(251, {n(0), n(at[0])}), cmd(251, {n(1), n(at[1])}),
                                  cmd(251, {n(2), n(at[2])}), cmd(251, {n(3), n(at[3])}),
                                  writeglobal(n(1), add(cmd(627, {n(0)}), n(10))), cmd(620, {n(0)}),
                                  cmd(620, {n(1)}), cmd(620, {n(2)}), cmd(620, {n(3)}),
                                  writeglobal(n(2), n(1))}),
                             table);
  fixtures::TempDir dir{"qnd_world_tool"};
  // A real folder whose only file is no game, so slot 0 gets past the path checks and is refused
  // for its content.
  std::filesystem::create_directories(dir.at("plain"));
  fixtures::write_file_bytes(dir.at("plain/readme.txt"), "not a game");
  const ScriptRun r = run_script_tool(dir, set, 1);
  // Global 2 is written after the four refused calls, so its 1 shows that none of them ended the
  // script.
  EXPECT_TRUE(has(r.out, "global 1=10\nglobal 2=1\n")) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "run_game")) << r.out;
  EXPECT_TRUE(has(r.log, "Scripterr(errlvl=6 major error):  cmd620: Not a valid game: " + dir.at("plain"))) << r.log;
  EXPECT_TRUE(has(r.log, "Absolute path not allowed: /etc")) << r.log;
  EXPECT_TRUE(has(r.log, "Path leaving its folder not allowed: ../..")) << r.log;
  EXPECT_TRUE(has(r.log, "control characters not allowed in a path")) << r.log;
}
