// The script log of a whole player run ("-scriptlog") on a variant of the
// demo game: the new-game and each-step scripts triggered before the first
// tick, the new-game script waiting six ticks, then a game over and the
// title left with ESC. The log equals the golden file but the date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "debug/support_demo_variants.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

using namespace fixtures::qs;

namespace {

fixtures::ScriptSource script(int32_t id, const std::string& name, fixtures::ScriptNode root, int32_t args) {
  return fixtures::script_source(id, name, std::move(root), args, args);
}

}  // namespace

TEST(ScriptLogRun, LogOfAPlayedGameEqualsTheGoldenFile) {
  fixtures::TempDir dir{"qnd_script_log_run"};
  fixtures::ScriptSet set;
  set.scripts.push_back(script(1, "new game", do_({wait(6), cmd(73)}), 0));
  set.scripts.push_back(script(2, "each step", do_({writeglobal(n(2), n(1))}), 3));
  write_demo_variant(dir, set, {});
  const CommandRun run = run_demo_variant(dir, "-autotest -runfast -autosnap 1 -scriptlog",
                                          key_presses({{20, 28}, {120, 1}, {140, 1}, {160, 1}}));
  EXPECT_EQ(run.exit_code, 0) << read_file(dir.at("g_debug.txt")) << read_file(dir.at("err.txt"));

  const std::string log = read_file(dir.at("script_log.txt"));
  ASSERT_FALSE(log.empty()) << "script_log.txt lies in the log folder";
  // Every line ends with CR LF.
  std::string lf;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\n') {
      EXPECT_TRUE(i > 0 && log[i - 1] == '\r') << "line end at " << i;
    }
    if (log[i] != '\r') lf += log[i];
  }
  // The first line ends with the date: MM-DD-YYYY hh:mm:ss.
  const size_t first_end = lf.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  const std::string first = lf.substr(0, first_end);
  ASSERT_GE(first.size(), 19u);
  const std::string date = first.substr(first.size() - 19);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  EXPECT_EQ(date[10], ' ');
  EXPECT_EQ(date[13], ':');
  const std::string without_date = first.substr(0, first.size() - 19) + "DATE" + lf.substr(first_end);
  const std::string golden =
      read_file(std::filesystem::path(__FILE__).parent_path() / "golden" / "script_log_run.txt");
  EXPECT_EQ(without_date, golden) << "the log read:\n" << without_date;
}
