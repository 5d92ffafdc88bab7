// Built-in commands through "enginetool script-run": the dispatch of every
// id, waits and requests, and the string commands, on assembled scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSet one_script(ScriptNode root, std::vector<std::string> strings = {}, int32_t locals = 0) {
  return fixtures::single_script(std::move(root), std::move(strings), locals);
}

// Starts script 1 of the set, so callees that a test adds need other ids.
ScriptRun run(const ScriptSet& set, const std::vector<int32_t>& args = {}) {
  fixtures::TempDir dir{"qnd_script_cmds"};
  return run_script_tool(dir, set, 1, args);
}

// In the log this text follows an error level prefix, while stderr is searched for it bare. Unless
// the game lists a name, the name is "cmd" and the id.
std::string unsupported(int32_t id, const std::string& name) {
  return "Unsupported script command " + std::to_string(id) + " " + name +
         ". Try downloading the latest version of the QUENDARO.";
}

}  // namespace

TEST(ScriptDispatch, UnknownIdsReportAndTheScriptGoesOn) {
  // Each result lands in a global; the script ends by setting global 9.
  ScriptSet set = one_script(do_({writeglobal(n(1), add(cmd(-1), n(0))), writeglobal(n(2), cmd(14)),
                                  writeglobal(n(3), cmd(771)), writeglobal(n(4), cmd(816)),
                                  writeglobal(n(5), cmd(149)), writeglobal(n(9), n(1))}));
  const ScriptRun r = run(set);
  EXPECT_EQ(r.exit_code, 0);
  // Globals 1 to 5 have no line because the dump leaves out those that hold 0; a nonzero result
  // from an unknown id would add one. Global 9 shows that the script reached its end.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 9=1\n") << r.err;
  for (const auto& [id, name] : std::vector<std::pair<int32_t, std::string>>{
           {-1, "cmd-1"}, {14, "cmd14"}, {771, "cmd771"}, {816, "cmd816"}, {149, "cmd149"}}) {
    EXPECT_NE(r.err.find(unsupported(id, name)), std::string::npos) << id << "\n" << r.err;
    EXPECT_NE(r.log.find("Scripterr(errlvl=7 corrupt data):  " + unsupported(id, name)), std::string::npos)
        << id;
  }
}

TEST(ScriptDispatch, TheGamesCommandListNamesAnUnknownId) {
  ScriptSet set = one_script(do_({cmd(14), cmd(149)}));
  // A listed name replaces the "cmd14" form in the report, but does not make the command
  // supported.
  set.command_names = {{14, "newfangled"}, {149, "makebox"}};
  const ScriptRun r = run(set);
  EXPECT_NE(r.err.find(unsupported(14, "newfangled")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(unsupported(149, "makebox")), std::string::npos) << r.err;
}

TEST(ScriptWaits, RefusedWaitsDoNotWait) {
  // wait(0), wait(-5), waitfornpc(-301) and waitforhero(4) all go straight
  // on: the script ends in its first tick.
  ScriptSet set = one_script(do_({cmd(1, {n(0)}), cmd(1, {n(-5)}), cmd(4, {n(-301)}), cmd(3, {n(4)}),
                                  writeglobal(n(1), n(7))}));
  const ScriptRun r = run(set);
  // One tick is the point here: a wait that was accepted would hold back the write to global 1.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=7\n") << r.err;
  EXPECT_NE(r.log.find("waitforhero: invalid hero caterpillar party rank 4 (range 0 to 3)"),
            std::string::npos)
      << r.log;
  EXPECT_EQ(r.log.find("waiting for nonexistant hero"), std::string::npos);
}

TEST(ScriptWaits, WaitForTextboxWhileBoxAdvanceIsSuspended) {
  // cmd(84) sets bit 7 of gen 44, hence the 128 in the dump. cmd(59) then returns at once with an
  // info report, and the write still lands in the first tick.
  ScriptSet set = one_script(do_({cmd(84), cmd(59), writeglobal(n(1), n(1))}));
  const ScriptRun r = run(set);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=1\ngen 44=128\n") << r.err;
  EXPECT_NE(r.log.find("Scripterr(errlvl=1 info):  waitfortextbox: waitfortextbox skipped because "
                       "suspendboxadvance is active"),
            std::string::npos)
      << r.log;
}

TEST(ScriptRequests, TextBoxDoorDeathScriptAndCurrentBox) {
  // showtextbox(-3) leaves no request; currenttextbox is then -1, and after
  // showtextbox(4) the requested box.
  ScriptSet set = one_script(do_({cmd(11, {n(-3)}), writeglobal(n(1), cmd(320)), cmd(11, {n(4)}),
                                  writeglobal(n(2), cmd(320)), cmd(74, {n(5)}), cmd(74, {n(-1)})}));
  ScriptRun r = run(set);
  // cmd(74) ran with 5 and then -1, and no gen 42 line is left, whereas 6 alone gives gen 42=6 in
  // the last run: -1 takes the setting back.
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=-1\nglobal 2=4\ntextbox_request=4\n") << r.err;

  // The request holds the door number plus one, so door 2 shows as 3. The command makes the script
  // wait, which is why the run takes two ticks. A fade argument left out counts as -1; a 0 prints
  // no line.
  r = run(one_script(do_({cmd(15, {n(2)}), writeglobal(n(1), n(1))})));
  EXPECT_EQ(r.out, "ticks=2\nreturn=0\nglobal 1=1\ndoor_request=3\ndoor_request_fade=-1\n") << r.err;
  r = run(one_script(do_({cmd(15, {n(2), n(0)})})));
  EXPECT_EQ(r.out, "ticks=2\nreturn=0\ndoor_request=3\n") << r.err;
  r = run(one_script(do_({cmd(74, {n(6)})})));
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\ngen 42=6\n") << r.err;
}

TEST(ScriptRequests, RunScriptByIdPassesArgumentsAndReturnsTheCalleesValue) {
  // The first argument of cmd(176) is the script id and the rest go to the callee: 30 and 12
  // arrive as locals 0 and 1, and 30 - 12 gives 18. No script has id 0 or 99, so those calls give
  // -1 and the caller goes on.
  ScriptSet set = one_script(do_({writeglobal(n(1), cmd(176, {n(2), n(30), n(12)})),
                                  writeglobal(n(2), cmd(176, {n(0)})), writeglobal(n(3), cmd(176, {n(99)}))}));
  ScriptSource callee;
  callee.id = 2;
  callee.name = "callee";
  callee.locals = 2;
  callee.args = 2;
  callee.root = do_({return_(sub(l(0), l(1)))});
  set.scripts.push_back(callee);
  const ScriptRun r = run(set);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 1=18\nglobal 2=-1\nglobal 3=-1\n") << r.err;
}

TEST(ScriptRequests, EachSuspendBitIsSetAndCleared) {
  // The suspend commands in bit order 0..9, then a resume command per bit.
  const std::vector<std::pair<int32_t, int32_t>> pairs = {{5, 7},   {6, 8},   {47, 48}, {49, 51},
                                                          {50, 95}, {57, 58}, {62, 63}, {84, 85},
                                                          {27, 65}, {256, 257}};
  // A pair's place in the table is its bit number: 49 and 51 come fourth, so they are bit 3 and
  // give gen 44=8. Each check is a run of its own, so bits do not add up between pairs.
  for (size_t bit = 0; bit < pairs.size(); ++bit) {
    const auto [suspend, resume] = pairs[bit];
    ScriptRun r = run(one_script(do_({cmd(suspend)})));
    EXPECT_EQ(r.out, "ticks=1\nreturn=0\ngen 44=" + std::to_string(1 << bit) + "\n") << suspend << r.err;
    r = run(one_script(do_({cmd(suspend), cmd(resume)})));
    EXPECT_EQ(r.out, "ticks=1\nreturn=0\n") << resume << r.err;
  }
  // The second names of bits 5 and 6.
  const ScriptRun r = run(one_script(do_({cmd(118), cmd(168)})));
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\ngen 44=96\n") << r.err;
}

TEST(ScriptStrings, ShowValueAppendNumberAndSearching) {
  // cmd(213) takes the string id, the number, a width and a flag for leading zeros. A negative
  // width pads on the right, and the minus sign counts towards the width, so -7 in 4 columns is
  // -007.
  ScriptSet set = one_script(do_({
      cmd(77, {n(5), n(12), n(300)}),
      cmd(213, {n(0), n(42), n(5), n(1)}),  // "00042"
      cmd(213, {n(1), n(42), n(1)}),        // "42"
      cmd(213, {n(2), n(42), n(-5)}),       // "42   "
      cmd(212, {n(2), n(124)}),             // "42   |"
      cmd(213, {n(3), n(-7), n(4), n(1)}),  // "-007"
      writeglobal(n(1), cmd(216, {n(0)})),
      // searchstring for "42" from 0 (searches from 1) and past the length.
      writeglobal(n(2), cmd(238, {n(2), n(1), n(0)})),
      writeglobal(n(3), cmd(238, {n(0), n(1), n(99)})),
  }));
  const ScriptRun r = run(set);
  // Global 3 has no line since a search from 99 in a string of five characters gives 0. The shown
  // values are right-aligned to three columns, the width of 300, with a space between them.
  EXPECT_EQ(r.out,
            "ticks=1\nreturn=0\nglobal 1=5\nglobal 2=1\nstring 0=00042\nstring 1=42\nstring 2=42   |\n"
            "string 3=-007\nshowvalue=  5  12 300\n")
      << r.err;
  EXPECT_EQ(run(one_script(do_({cmd(77, {n(7)})}))).out, "ticks=1\nreturn=0\nshowvalue=7\n");
}

TEST(ScriptStrings, TableStringsTrimmingAndTheirReports) {
  const std::vector<std::string> table = {"  padded\t\n", "abcdefg"};
  const auto offsets = fixtures::script_string_offsets(table);
  // cmd(251) sets a string from the table and cmd(252) appends to it. cmd(239) with -1 strips
  // spaces, tab and newline from both ends; otherwise it keeps a piece given by one-based start
  // and length, so 3 and 2 turn abcdefg into cd.
  ScriptSet set = one_script(do_({
      cmd(251, {n(0), n(offsets[0])}), cmd(239, {n(0), n(-1), n(0)}),
      cmd(251, {n(1), n(offsets[1])}), cmd(239, {n(1), n(3), n(2)}),
      cmd(251, {n(2), n(offsets[1])}), cmd(252, {n(2), n(offsets[1])}),
      cmd(251, {n(300), n(offsets[1])}), cmd(252, {n(-1), n(offsets[1])}),
  }), table);
  const ScriptRun r = run(set);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nstring 0=padded\nstring 1=cd\nstring 2=abcdefgabcdefg\n") << r.err;
  EXPECT_NE(r.log.find("Scripterr(errlvl=4 out-of-range arg):  $# = \"...\": invalid string ID 300 "
                       "(range 0 to 255)"),
            std::string::npos)
      << r.log;
  EXPECT_NE(r.log.find("$# + \"...\": invalid string ID -1 (range 0 to 255)"), std::string::npos);
}

TEST(ScriptClocks, MicrosecondsAndMillisecondsCountFromTheStartOfTheRun) {
  ScriptSet set = one_script(do_({writeglobal(n(1), cmd(542)), writeglobal(n(2), cmd(273))}));
  const ScriptRun r = run(set);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int32_t us = global_of(r, 1), ms = global_of(r, 2);
  EXPECT_GE(us, 0) << r.out;
  // Ten seconds in microseconds, far more than the run should need, but soon exceeded by a clock
  // that counts from an earlier moment.
  EXPECT_LT(us, 10000000) << r.out;
  // The microseconds are read first, so they may lie behind the milliseconds but not ahead of
  // them, apart from 1 ms for rounding.
  EXPECT_LE(us / 1000, ms + 1) << r.out;
  EXPECT_GE(us / 1000 + 1000, ms) << r.out;
}
