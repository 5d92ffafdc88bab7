// Text boxes of the demo game in replayed plays: a new-game script shows a
// box, and the checkpoint screenshots and traces show what the player did
// with it: lines revealed one a tick, a choice whose tag decides what a
// menu opened by the next box holds, and money given when a box is
// advanced.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

constexpr uint8_t kEnter = 28, kDown = 80;

// The demo game whose new game runs `body` (nothing else moves but the
// pacer on row 9, below every box).
std::vector<fixtures::Lump> game_starting_with(Nodes body) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_new_game_script(lumps, std::move(body));
  return lumps;
}

ScriptNode showtextbox(int box) { return cmd(11, {n(box)}); }

struct Played {
  std::vector<Picture> frames;
  std::string log;
};

// Enter at the title, then `keys`; the player runs until `snaps` checkpoint
// screenshots exist and is closed as a window manager would.
Played play(const fixtures::TempDir& dir, const std::vector<fixtures::Lump>& lumps,
            test_support::KeyRecording keys, int snaps) {
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("boxes.rpgdir"), lumps));
  keys.press(20, kEnter);
  test_support::PlayerRunOptions o;
  o.game = "boxes.rpgdir";
  o.keys = keys.bytes();
  o.autosnap = 1;
  o.until_checkpoints = snaps;
  const test_support::PlayerRun run(dir, o);
  return {run.frames(), run.log};
}

// Text line i of a box at the top of the screen: 8 pixels high at y 7 + 10i
// (the box at y 4, its text 3 pixels in), from x 8 across the box.
bool same_line(const Picture& a, const Picture& b, int line) {
  for (int y = 7 + 10 * line; y < 15 + 10 * line; ++y)
    for (int x = 8; x < 312; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

// The map screen reveals one more line of a box each tick: a frame shows
// the lines that the last (fully shown) frame shows from the top down, one
// more each frame, each partial count for exactly one frame.
TEST(TextboxReplays, LinesAreRevealedOneATick) {
  const struct {
    int box, lines;
  } cases[] = {{1, 3}, {fixtures::demo_two_line_box, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("box " + std::to_string(c.box));
    fixtures::TempDir dir{"qnd_box_reveal"};
    const Played run = play(dir, game_starting_with({showtextbox(c.box)}), {}, 90);
    ASSERT_GE(run.frames.size(), 80u) << run.log;
    const Picture& full = run.frames.back();
    ASSERT_EQ(full.w, 320);
    std::vector<int> shown;   // per frame: how many lines from the top match
    for (const Picture& p : run.frames) {
      if (p.w != 320) continue;
      int k = 0;
      while (k < c.lines && same_line(p, full, k)) ++k;
      for (int later = k + 1; later < c.lines; ++later)
        EXPECT_FALSE(same_line(p, full, later)) << "line " << later << " before line " << k;
      shown.push_back(k);
    }
    // Counts never go down, and each of 1 .. lines - 1 lasts one frame.
    for (size_t i = 1; i < shown.size(); ++i) ASSERT_GE(shown[i], shown[i - 1]) << "frame " << i;
    for (int k = 1; k < c.lines; ++k)
      EXPECT_EQ(std::count(shown.begin(), shown.end(), k), 1) << k << " lines shown";
    EXPECT_GT(std::count(shown.begin(), shown.end(), 0), 10) << "the title and the map before the box";
    EXPECT_EQ(shown.back(), c.lines);
  }
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// A box's outline at its four edge midpoints: one colour all round, another
// just inside.
bool box_shown(const Picture& p, const Rect& r) {
  if (p.w != 320 || p.h != 200) return false;
  const uint8_t edge = p.at(r.x + r.w / 2, r.y);
  return p.at(r.x + r.w / 2, r.y + r.h - 1) == edge && p.at(r.x, r.y + r.h / 2) == edge &&
         p.at(r.x + r.w - 1, r.y + r.h / 2) == edge && p.at(r.x + r.w / 2, r.y + 1) != edge &&
         p.at(r.x + r.w / 2, r.y + r.h - 2) != edge;
}

// "Show the seventh?": Yes turns tag 10 on, and the box after it opens
// menu 1 with its seventh item (86 high, centred); No turns it off and the
// menu has six (76 high at 112,62, as menu-render draws it).
TEST(TextboxReplays, TheChoiceDecidesWhetherTheNextMenuShowsItsHiddenItem) {
  const Rect six{112, 62, 96, 76}, seven{112, 57, 96, 86};
  const struct {
    const char* choice;
    bool down;
    Rect expected, other;
  } cases[] = {{"Yes", false, seven, six}, {"No", true, six, seven}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    fixtures::TempDir dir{"qnd_box_choice"};
    test_support::KeyRecording keys;
    if (c.down) keys.press(60, kDown);
    keys.press(70, kEnter);
    const Played run = play(dir, game_starting_with({showtextbox(fixtures::demo_choice_box)}), keys, 120);
    ASSERT_GE(run.frames.size(), 110u) << run.log;
    int first = -1, shown = 0, wrong = 0;
    for (size_t i = 0; i < run.frames.size(); ++i) {
      if (box_shown(run.frames[i], c.expected)) {
        if (first < 0) first = int(i);
        ++shown;
      }
      wrong += box_shown(run.frames[i], c.other);
    }
    ASSERT_GE(first, 0) << "menu 1 never appeared\n" << run.log;
    EXPECT_GT(first, 60) << "only after the choice";
    EXPECT_EQ(shown, int(run.frames.size()) - first) << "it stays open";
    EXPECT_EQ(wrong, 0);
  }
}

// Money +25 when the box is advanced: the script traces the party's money
// before the box and after it.
TEST(TextboxReplays, TheMoneyBoxGivesTwentyFive) {
  fixtures::TempDir dir{"qnd_box_money"};
  Nodes body;
  trace_number(body, n(4242));
  trace_number(body, cmd(249));
  body.push_back(showtextbox(fixtures::demo_money_box));
  body.push_back(cmd(59));   // waitfortextbox
  trace_number(body, cmd(249));
  test_support::KeyRecording keys;
  keys.press(70, kEnter);
  const Played run = play(dir, game_starting_with(std::move(body)), keys, 110);
  size_t at = run.log.find("TRACE: 4242");
  ASSERT_NE(at, std::string::npos) << run.log;
  std::vector<int> money;
  while ((at = run.log.find("TRACE: ", at + 1)) != std::string::npos) money.push_back(std::atoi(run.log.c_str() + at + 7));
  EXPECT_EQ(money, (std::vector<int>{0, 25})) << run.log;
}

}  // namespace
