// Whole scripts run through "enginetool script-run" on an assembled game.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;
using fixtures::ScriptSet;
using fixtures::ScriptSource;

namespace {

ScriptSource script(int32_t id, const std::string& name, fixtures::ScriptNode root, int32_t locals = 0,
                    int32_t args = 0) {
  return fixtures::script_source(id, name, std::move(root), locals, args);
}

ScriptRun run(const ScriptSet& set, int32_t id, const std::vector<int32_t>& args = {}) {
  fixtures::TempDir dir{"qnd_script_tool"};
  return run_script_tool(dir, set, id, args);
}

}  // namespace

TEST(ScriptRunTool, SumOneToHundredByFor) {
  ScriptSet set;
  set.scripts.push_back(script(1, "sum",
                               do_({for_(lref(0), n(1), n(100), n(1), do_({inc(gref(0), l(0))})),
                                    return_(g(0))}),
                               1));
  const ScriptRun r = run(set, 1);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "ticks=1\nreturn=5050\nglobal 0=5050\n");
  EXPECT_EQ(r.log.find("The scripts in this game appear to be corrupt"), std::string::npos);
}

TEST(ScriptRunTool, FibonacciByRecursiveCalls) {
  // fib(n) = if n < 2 then n else fib(n-1) + fib(n-2)
  ScriptSet set;
  set.scripts.push_back(script(
      2, "fib",
      do_({if_(lt(l(0), n(2)), {return_(l(0))},
               {return_(add(call(2, {sub(l(0), n(1))}), call(2, {sub(l(0), n(2))})))})}),
      1, 1));
  const ScriptRun r = run(set, 2, {20});
  EXPECT_EQ(r.out, "ticks=1\nreturn=6765\n") << r.err;
}

TEST(ScriptRunTool, NonlocalsOfLevelsOneToFour) {
  // Script 10 holds local 0 = 5; 11 (inside 10) adds 1 to it; 12 (inside 11)
  // adds 10; 13 adds 100; 14 (depth 4) adds 1000 and copies it to global 1.
  ScriptSet set;
  set.scripts.push_back(script(10, "outer", do_({setvar(lref(0), n(5)), call(11), return_(l(0))}), 1));
  ScriptSource s11 = script(11, "", do_({inc(nlref(1, 0), n(1)), call(12)}), 0);
  s11.parent = 10, s11.nesting = 1;
  ScriptSource s12 = script(12, "", do_({inc(nlref(2, 0), n(10)), call(13)}), 0);
  s12.parent = 11, s12.nesting = 2;
  ScriptSource s13 = script(13, "", do_({inc(nlref(3, 0), n(100)), call(14)}), 0);
  s13.parent = 12, s13.nesting = 3;
  ScriptSource s14 = script(14, "", do_({inc(nlref(4, 0), n(1000)), setvar(gref(1), nl(4, 0))}), 0);
  s14.parent = 13, s14.nesting = 4;
  for (auto* s : {&s11, &s12, &s13, &s14}) set.scripts.push_back(*s);
  const ScriptRun r = run(set, 10);
  EXPECT_EQ(r.out, "ticks=1\nreturn=1116\nglobal 1=1116\n") << r.err;
}

TEST(ScriptRunTool, SwitchWithContinueAndBreak) {
  // switch(1): case 1 continues into case 2's block; case 3's block breaks
  // before its second statement.
  ScriptSet set;
  set.scripts.push_back(script(
      3, "sw",
      do_({switch_({n(1), n(1), do_({inc(gref(0), n(1)), continue_(1), inc(gref(0), n(100))}),
                    n(2), do_({inc(gref(0), n(10))}), n(3), do_({inc(gref(0), n(1000))})}),
           switch_({n(3), n(1), do_({inc(gref(1), n(1))}), n(3),
                    do_({inc(gref(1), n(2)), break_(1), inc(gref(1), n(4))}),
                    do_({inc(gref(1), n(8))})}),
           switch_({n(9), n(1), do_({inc(gref(2), n(1))}), do_({inc(gref(2), n(7))})})})));
  const ScriptRun r = run(set, 3);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 0=11\nglobal 1=2\nglobal 2=7\n") << r.err;
}

TEST(ScriptRunTool, LoopsBreakAndStepEdges) {
  ScriptSet set;
  set.scripts.push_back(script(
      4, "loops",
      do_({// break(2) from two do blocks inside a while leaves the while
           while_(n(1), do_({do_({inc(gref(0), n(1)), break_(2), inc(gref(0), n(100))})})),
           // step 0 runs until broken
           for_(lref(0), n(3), n(4), n(0),
                do_({inc(gref(1), n(1)), if_(eq(g(1), n(50)), {break_(1)})})),
           // 1 to 10 step -1 never runs
           for_(lref(0), n(1), n(10), n(-1), do_({inc(gref(2), n(1))})),
           setvar(gref(3), l(0))}),
      1));
  const ScriptRun r = run(set, 4);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 0=1\nglobal 1=50\nglobal 3=1\n") << r.err;
}

TEST(ScriptRunTool, ReturnExitreturnExitscript) {
  ScriptSet set;
  // return sets the value and goes on; exitscript ends with it.
  set.scripts.push_back(script(5, "a", do_({return_(n(7)), setvar(gref(0), n(1)), exitscript(),
                                           setvar(gref(0), n(2))})));
  set.scripts.push_back(script(6, "b", do_({exitreturn(n(9)), setvar(gref(0), n(3))})));
  set.scripts.push_back(script(7, "c", do_({setvar(gref(1), call(5)), setvar(gref(2), call(6))})));
  const ScriptRun r = run(set, 7);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 0=1\nglobal 1=7\nglobal 2=9\n") << r.err;
}

TEST(ScriptRunTool, CurrentResultRule) {
  // A failed call (a missing script) and a math error take the value that
  // the last finished non-leaf argument left: here 42 from add(40, 2).
  ScriptSet set;
  set.scripts.push_back(script(8, "cur", do_({setvar(gref(0), call(99, {add(n(40), n(2))})),
                                            setvar(gref(1), op(3, {add(n(5), n(1)), n(0)}))})));
  const ScriptRun r = run(set, 8);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 0=42\nglobal 1=6\n") << r.err;
  EXPECT_NE(r.log.find("Division by zero: 6/0"), std::string::npos);
}

TEST(ScriptRunTool, TheHundredAndTwentyEighthNestedCallIsRefused) {
  // Each level adds 1 to global 0 and calls itself while below 200.
  ScriptSet set;
  set.scripts.push_back(script(9, "deep", do_({inc(gref(0), n(1)),
                                             if_(lt(g(0), n(200)), {call(9)})})));
  const ScriptRun r = run(set, 9);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\nglobal 0=128\n") << r.err;
  EXPECT_NE(r.log.find("Can't load called script deep, too many scripts running"),
            std::string::npos);
}

TEST(ScriptRunTool, WaitsCountTicksAndArgumentsArrive) {
  ScriptSet set;
  set.scripts.push_back(script(11, "w", do_({wait(3), wait(0), writeglobal(n(5), l(0)),
                                            return_(readglobal(n(5)))}), 1, 1));
  const ScriptRun r = run(set, 11, {-8});
  EXPECT_EQ(r.out, "ticks=4\nreturn=-8\nglobal 5=-8\n") << r.err;
}

TEST(ScriptRunTool, EndlessLoopStopsAtTheLimit) {
  ScriptSet set;
  set.scripts.push_back(script(12, "forever", do_({while_(n(1), do_({wait(1)}))})));
  const ScriptRun r = run(set, 12);
  EXPECT_EQ(r.out, "stopped=limit\nticks=100000\nreturn=0\n") << r.err;
}

TEST(ScriptRunTool, CorruptScriptIsReportedAndNeverStarts) {
  ScriptSet set;
  ScriptSource s = script(13, "bad", do_({setvar(gref(0), n(1))}));
  s.nesting = 5;
  set.scripts.push_back(s);
  const ScriptRun r = run(set, 13);
  EXPECT_EQ(r.out, "ticks=1\nreturn=0\n");
  EXPECT_NE(r.log.find("Scripterr(errlvl=7 corrupt data):  Corrupt or unsupported script data "
                       "with nestdepth=5; should be impossible"),
            std::string::npos);
  EXPECT_NE(r.err.find("nestdepth=5"), std::string::npos);
}

// The time limit binds inside a tick: a script that reports an error on
// every step and never waits is stopped by the interpreter's watchdog.
TEST(ScriptRunTool, ScriptThatErrsOnEveryStepEndsAtTheTimeLimit) {
  ScriptSet set;
  set.scripts.push_back(script(1, "flood", do_({while_(n(1), do_({op(4194321, {})}))})));
  setenv("QUENDARO_SCRIPT_RUN_SECONDS", "2", 1);
  const ScriptRun r = run(set, 1);
  unsetenv("QUENDARO_SCRIPT_RUN_SECONDS");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("stopped=limit\nticks=1\n", 0), 0u) << r.out;
  EXPECT_TRUE(has(r.err, "Unsupported math function id 4194321"));
}
