// The debug menu's achievements logging switch in a replayed play of the
// demo game: a count achievement on tag 2, which the new-game script turns
// on and off again and again, logs each change while the logging is on.
// "-debug-achieve" starts it on; the menu turns it off and on again.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "debug/support_demo_variants.h"
#include "debug/support_key_runs.h"
#include "fixtures/script_assembler.h"
#include "storage/reload.h"
#include "support/debug_captions.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;
using namespace keys;

// Tag 2 on, "toggle = N" traced, and off again, every 8 ticks.
fixtures::ScriptSet tag_toggling_scripts() {
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "new game";
  s.locals = 1;
  s.strings = {"toggle"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  s.root = do_({cmd(5), setvar(lref(0), n(0)),
                while_(n(1), do_({cmd(13, {n(2), n(1)}), inc(lref(0), n(1)), cmd(466, {n(at[0]), l(0)}), wait(4),
                                  cmd(13, {n(2), n(0)}), wait(4)}))});
  return demo_scripts_with(s);
}

// One count achievement on tag 2 that is never earned.
void write_tag_counter(const std::string& path) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "achievements");
  Reload::setrootnode(doc, root);
  Reload::Node* a = Reload::appendchildnode_int(root, "achievement", 7);
  Reload::appendchildnode(a, "name", "Switcher");
  Reload::appendchildnode(a, "type", "count");
  Reload::appendchildnode_int(a, "max_value", 100000);
  Reload::appendchildnode_int(Reload::appendchildnode(a, "tags"), "tag", 2);
  ASSERT_TRUE(Reload::SerializeBin(path, doc));
  Reload::FreeDocument(doc);
}

// For each traced toggle, in order, whether an achievements line followed it
// before the next toggle.
std::vector<bool> logged_per_toggle(const std::string& log) {
  std::vector<bool> logged;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("TRACE: toggle = ") != std::string::npos) logged.push_back(false);
    else if (line.find("achievements: 7: tag 2 turned") != std::string::npos && !logged.empty())
      logged.back() = true;
  }
  return logged;
}

TEST(AchievementLoggingRun, TheDebugMenuTurnsTheAchievementsLogLinesOffAndOnAgain) {
  fixtures::TempDir dir{"qnd_achievement_logging"};
  write_demo_variant(dir, tag_toggling_scripts(), {});
  write_tag_counter(dir.at("demo.rpgdir/achievements.reld"));
  const int row = test_support::debug_menu_row(dir.at("demo.rpgdir"), "Enable achievements debug logging");

  // The menu twice: its cursor comes back to the row chosen first.
  KeyPlan plan;
  plan.tap(20, Enter);
  plan.tap(120, F8);
  int t = plan.taps(124, Down, row);
  plan.tap(t + 2, Enter);
  plan.tap(t + 100, F8);
  plan.tap(t + 106, Enter);

  const test_support::PlayerRun run =
      play_demo_until(dir, plan, t + 400, "-debugkeys -debug-achieve", "toggle = ", 40);

  // On from the start, off after the first choice, on after the second:
  // runs of toggles with and without their lines, in that order.
  // The last toggle's lines may come after the run was closed.
  std::vector<bool> logged = logged_per_toggle(run.log);
  if (!logged.empty()) logged.pop_back();
  std::vector<std::pair<bool, int>> runs;
  for (bool b : logged) {
    if (runs.empty() || runs.back().first != b) runs.push_back({b, 0});
    ++runs.back().second;
  }
  ASSERT_EQ(runs.size(), 3u) << ::testing::PrintToString(logged) << run.log;
  EXPECT_TRUE(runs[0].first);
  EXPECT_FALSE(runs[1].first);
  EXPECT_TRUE(runs[2].first);
  for (const auto& r : runs) EXPECT_GE(r.second, 3) << run.log;

  // The menu named what its row would do: "Disable" while the lines were
  // written, "Enable" while they were not.
  bool disable = false, enable = false;
  for (const std::string& file : run.checkpoints()) {
    const RgbPicture shot = load_rgb(file);
    disable = disable || !test_support::find_text(shot, "Disable achievements debug logging").empty();
    enable = enable || !test_support::find_text(shot, "Enable achievements debug logging").empty();
    if (disable && enable) break;
  }
  EXPECT_TRUE(disable);
  EXPECT_TRUE(enable);
}

}  // namespace
