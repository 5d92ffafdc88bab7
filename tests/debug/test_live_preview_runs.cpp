// The live preview menu in a replayed test play beside a test editor (so
// its reload policies are offered): a policy code typed, Space and the use
// key activating rows, and the map behind the menu in its checkpoints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/support_editor_peer.h"
#include "debug/support_key_runs.h"
#include "support/player_replay.h"
#include "support/screen_text.h"

namespace {

using namespace keys;

TEST_F(EditorPeerRun, TheLivePreviewMenuTakesATypedPolicyAndShowsTheMapBehindIt) {
  constexpr uint8_t kTwo = 3, kF5 = 63;
  KeyPlan plan;
  plan.tap(20, Enter);                // the title: a new game
  plan.tap(80, kF5);                  // the menu, its cursor on "Exit"
  plan.taps(90, Down, 2, 4);          // "Reload gen. map data: Always"
  plan.tap(100, kTwo);                // ...: If no in-game changes
  plan.tap(104, Down);                // off the row, which shows it unselected
  plan.taps(108, Up, 3, 4);
  plan.tap(122, Space);               // "Exit" by Space
  plan.tap(130, kF5);
  plan.tap(140, Enter);               // "Exit" by the use key
  plan.mark(170);
  fixtures::write_file_bytes(dir.at("R.qndkeys"), plan.bytes());
  EditorRun r = run(handshake() + linked() + "await " + dir.at("checkpoint00165.bmp") + " BM\n" +
                        "send Q\\n\nexpect Q \n",
                    "-debugkeys -replayinput R.qndkeys -autosnap 1");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;

  std::vector<RgbPicture> shots;
  for (const std::string& file : checkpoints(dir.path())) shots.push_back(load_rgb(file));
  ASSERT_GT(shots.size(), 160u) << r.log;
  std::vector<int> menu;
  for (size_t i = 0; i < shots.size(); ++i)
    if (!test_support::find_text(shots[i], "Force reload of tiles").empty()) menu.push_back(int(i));
  ASSERT_FALSE(menu.empty()) << r.log;
  // The typed 2 (after "Always", 12, kept to 2) shows in the caption, cut
  // at the page's edge, while the cursor is elsewhere: the cursor's row
  // flashes.
  bool typed = false;
  for (int i : menu)
    typed = typed || !test_support::find_text(shots[size_t(i)], "Reload gen. map data: If no in-game").empty();
  EXPECT_TRUE(typed);
  // Two openings, each left by its key: the menu's checkpoints come in two
  // runs with the map between and after them.
  int openings = 1;
  for (size_t k = 1; k < menu.size(); ++k) openings += menu[k] != menu[k - 1] + 1;
  EXPECT_EQ(openings, 2);
  EXPECT_LT(menu.back(), int(shots.size()) - 10) << "the use key left it";
  // Below the menu's box the page shows the map as it was when the menu
  // opened.
  const RgbPicture& before = shots[size_t(menu.front() - 1)];
  const RgbPicture& shown = shots[size_t(menu.front() + 2)];
  ASSERT_EQ(before.w, shown.w);
  int same = 0, all = 0;
  for (int y = 190; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x) {
      ++all;
      same += before.at(x, y) == shown.at(x, y);
    }
  EXPECT_EQ(same, all);
}

}  // namespace
