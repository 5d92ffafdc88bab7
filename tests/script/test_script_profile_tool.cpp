// Script profiling from outside: "enginetool script-profile" runs a
// triggered script with profiling on and prints its counters; the report
// is in the log.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "fixtures/script_assembler.h"
#include "script/support_scripts.h"

using namespace fixtures::qs;

TEST(ScriptProfileTool, AWaitingTriggeredScriptIsTimedOnlyWhileItRuns) {
  fixtures::ScriptSet set;
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "waiter";
  s.root = do_({wait(3)});
  set.scripts.push_back(s);
  fixtures::TempDir dir{"qnd_script_profile"};
  const ScriptRun r = run_script_tool(dir, set, 1, {}, "script-profile");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      r.out, m,
      std::regex("profile starts=(\\d+) self_ms=([0-9.]+) total_ms=([0-9.]+) in_chain=(-?\\d+) wall_ms=([0-9.]+)")))
      << r.out;
  EXPECT_EQ(m[1].str(), "1");
  const double self = std::stod(m[2].str()), total = std::stod(m[3].str()), wall = std::stod(m[5].str());
  EXPECT_LE(self, wall);
  EXPECT_GE(total, self);
  EXPECT_EQ(m[4].str(), "0");
  EXPECT_TRUE(has(r.out, "ticks=4\n")) << r.out;
  // The report: the script among all scripts, and among the triggered ones.
  EXPECT_TRUE(has(r.log, "=== Script profiling information ===")) << r.log;
  EXPECT_TRUE(std::regex_search(r.log, std::regex("us +1 +waiter"))) << r.log;
  EXPECT_TRUE(std::regex_search(r.log, std::regex("1 +enginetool +waiter"))) << r.log;
}
