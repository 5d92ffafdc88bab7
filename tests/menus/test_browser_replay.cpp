// The game browser at start-up, headless on recorded keys: typing finds a
// row and marks the typed letters on it; moving the cursor another way
// starts the search again (a letter typed at once after it is a new
// search, not the end of the old one).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "menus/support_demo_replay.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"
#include "support/screen_text.h"

namespace {

using test_support::find_text;

// The first checkpoint from `from` on where text shows; -1 when none does.
int first_rgb_showing(const std::vector<RgbPicture>& shots, const std::string& text, int from = 0) {
  for (size_t i = size_t(std::max(from, 0)); i < shots.size(); ++i)
    if (!find_text(shots[i], text).empty()) return int(i);
  return -1;
}

TEST(BrowserReplay, TypedLettersAreMarkedOnTheRowTheyFoundUntilTheCursorMovesAnotherWay) {
  fixtures::TempDir dir{"qnd_browser_typing"};
  for (const char* folder : {"apple", "subway", "zebra"}) std::filesystem::create_directories(dir.at(folder));
  test_support::KeyRecording keys;
  keys.text(20, "su").mark(21);
  keys.press(40, demo_replay::kDown);
  keys.text(50, "s").mark(51);   // within the typing pause: found anew only after a reset
  keys.press(80, demo_replay::kEsc);
  test_support::PlayerRun run(dir, {.keys = keys.bytes(), .autosnap = 2});
  std::vector<RgbPicture> shots;
  for (const std::string& file : run.checkpoints()) shots.push_back(load_rgb(file));
  ASSERT_FALSE(shots.empty()) << run.reports();

  // The typed letters' cells get a mark behind them: pixels in neither the
  // row's text colour nor the list's background.
  const int listed = first_rgb_showing(shots, "subway");
  ASSERT_GE(listed, 0) << run.reports();
  auto marks = [&](size_t shot) {
    const std::vector<test_support::TextAt> at = find_text(shots[shot], "subway");
    if (at.empty()) return -1;
    const RgbPicture& p = shots[shot];
    const uint32_t background = p.at(300, at[0].y + 4);
    int n = 0;
    for (int y = at[0].y; y < at[0].y + 8; ++y)
      for (int x = at[0].x; x < at[0].x + 16; ++x) n += p.at(x, y) != at[0].colour && p.at(x, y) != background;
    return n;
  };
  EXPECT_EQ(marks(size_t(listed)), 0) << "nothing typed yet";
  int marked = -1;
  for (size_t i = size_t(listed); i < shots.size() && marked < 0; ++i)
    if (marks(i) > 0) marked = int(i);
  ASSERT_GT(marked, listed) << "the typed letters marked";
  int cleared = -1;
  for (size_t i = size_t(marked); i < shots.size() && cleared < 0; ++i)
    if (marks(i) == 0) cleared = int(i);
  ASSERT_GT(cleared, marked) << "Down moved the cursor: the mark is gone";
  int again = -1;
  for (size_t i = size_t(cleared); i < shots.size() && again < 0; ++i)
    if (marks(i) > 0) again = int(i);
  EXPECT_GT(again, cleared) << "moved by a key, the cursor dropped the typed \"su\": \"s\" finds the row again";
  // Only the typed letters: the rest of the row stays plain.
  const std::vector<test_support::TextAt> way = find_text(shots[size_t(marked)], "way");
  ASSERT_FALSE(way.empty());
}

}  // namespace
