// Losing to the Slime in the player, from outside: Ann alone fights
// formation 0 while nobody touches her battle menu (the battle does not wait
// for it), so the Slime bites until she falls. Every tick is snapped: the
// Slime hops at her, the 6 of each bite rises over her and she recoils.
// Formation 0 forbids the game over, so the new-game script goes on and
// traces what the battle left; formation 2 ends the game at the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/screen_text.h"
#include "support/test_files.h"

using namespace fixtures::qs;
using test_support::find_text;
using test_support::TextAt;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;
// Ticks of the recording: well after a battle is lost (about 250 ticks in),
// and after a second one.
constexpr int kQuitAfterOne = 600, kAgain = 600, kQuitAfterTwo = 1400;
constexpr int kHarmTicks = 7, kHarmRise = 14;   // general data 186 and 187 of the demo game

// The demo game whose new-game script traces 4141, fights `formation` and
// traces 4242, the result, the money gained, then HP of party slots 0 and 1
// and the experience of slot 0, and ends the game. It has no death script,
// so that a game over ends the game.
std::vector<fixtures::Lump> losing_game(int formation) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  fixtures::set_demo_gen_words(lumps, {{42, 0}});
  Nodes body;
  trace_number(body, n(4141));
  body.push_back(writeglobal(n(10), cmd(249)));
  body.push_back(writeglobal(n(11), cmd(269, {n(0)})));
  body.push_back(writeglobal(n(1), cmd(16, {n(formation)})));
  trace_number(body, n(4242));
  trace_number(body, readglobal(n(1)));
  trace_number(body, sub(cmd(249), readglobal(n(10))));
  trace_number(body, cmd(64, {n(0), n(0), n(0)}));
  trace_number(body, cmd(64, {n(1), n(0), n(0)}));
  trace_number(body, sub(cmd(269, {n(0)}), readglobal(n(11))));
  body.push_back(cmd(73));   // gameover
  fixtures::set_new_game_script(lumps, std::move(body));
  return lumps;
}

// Enter at the title; nothing during the battle; Enter again at tick
// `again` (none when 0), then Esc every 8 ticks from tick `quit` on to leave
// the title.
std::string presses(int again, int quit) {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  if (again) keys.press(again, kEnter);
  for (int t = quit; t < quit + 200; t += 8) keys.press(t, kEsc);
  return keys.bytes();
}

struct Played {
  std::optional<test_support::PlayerRun> run;   // its snapshots stay while it does
  int exit_code = 0;
  std::string log;
};

Played play(const fixtures::TempDir& dir, int formation, int again, int quit, bool snap_every_tick = true) {
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("lose.rpgdir"), losing_game(formation)));
  Played p;
  p.run.emplace(dir, test_support::PlayerRunOptions{
                         .game = "lose.rpgdir", .keys = presses(again, quit), .autosnap = snap_every_tick ? 1 : 0});
  p.exit_code = p.run->exit_code();
  p.log = p.run->reports();
  return p;
}

// The numbers traced after `marker`.
std::vector<int> traced_after(const std::string& log, const std::string& marker, int count) {
  std::vector<int> values;
  size_t at = log.find("TRACE: " + marker);
  if (at == std::string::npos) return values;
  for (int i = 0; i < count; ++i) {
    at = log.find("TRACE: ", at + 1);
    if (at == std::string::npos) break;
    values.push_back(std::atoi(log.c_str() + at + 7));
  }
  return values;
}

size_t occurrences(const std::string& log, const std::string& part) {
  size_t n = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
  return n;
}

TEST(BattleLossReplay, TheSlimeBitesAnnDownAndTheScriptGoesOnWithNothingWon) {
  fixtures::TempDir dir("qnd_slime_wins");
  const Played p = play(dir, 0, 0, kQuitAfterOne);
  EXPECT_EQ(p.exit_code, 0) << p.log;
  // Lost (0), no money; Ann down; nobody in slot 1; no experience.
  EXPECT_EQ(traced_after(p.log, "4242", 5), (std::vector<int>{0, 0, 0, 0, 0})) << p.log;

  // Each bite's "6" over Ann: the runs of consecutive snapshots (one a
  // tick) that show it on the heroes' side of the field.
  const std::vector<std::string> files = checkpoints(dir);
  ASSERT_GT(files.size(), 300u);
  std::vector<Picture> shots;
  for (size_t i = 0; i < 300; ++i) shots.push_back(load_bmp(files[i]));
  struct Rise {
    int first = 0;
    std::vector<TextAt> at;
  };
  std::vector<Rise> rises;
  for (int i = 0; i < int(shots.size()); ++i) {
    std::vector<TextAt> six;
    for (const TextAt& t : find_text(shots[size_t(i)], "6"))
      if (t.x >= 160) six.push_back(t);
    if (six.size() != 1) continue;
    if (rises.empty() || rises.back().first + int(rises.back().at.size()) != i) rises.push_back({i, {}});
    rises.back().at.push_back(six[0]);
  }
  // Bites from 20 to 14, 8 and 2; the fourth leaves her at 0 and the battle
  // ends with it.
  ASSERT_EQ(rises.size(), 3u);
  std::vector<int> stood_at;   // where Ann stands before each bite
  for (const Rise& r : rises) {
    SCOPED_TRACE(r.first);
    ASSERT_EQ(int(r.at.size()), kHarmTicks);
    for (size_t k = 1; k < r.at.size(); ++k) {
      EXPECT_EQ(r.at[k].x, r.at[0].x) << "it rises straight up";
      EXPECT_EQ(r.at[k - 1].y - r.at[k].y, kHarmRise / kHarmTicks);
    }
    const Picture& before = shots[size_t(r.first - 1)];
    // The Slime (a block at 62..91 x 100..123 of formation 0) hops before it
    // bites: on some of the ticks before its top row is higher.
    const uint8_t slime = before.at(75, 115);
    auto slime_top = [&](const Picture& p) {
      for (int y = 80; y < 124; ++y)
        if (p.at(75, y) == slime) return y;
      return -1;
    };
    const int resting = slime_top(before);
    bool hopped = false;
    for (int i = std::max(0, r.first - 12); i < r.first; ++i) hopped = hopped || slime_top(shots[size_t(i)]) < resting;
    EXPECT_TRUE(hopped);
    // Ann, under the number, is pushed back 2 pixels a tick as it shows (her
    // recoil frame looks like her standing one; once weak she is darker).
    const uint8_t grass = before.at(200, 115);
    auto ann_left = [&](const Picture& p) {
      for (int x = 200; x < p.w; ++x)
        if (p.at(x, 115) != grass) return x;
      return -1;
    };
    const int stood = ann_left(before);
    stood_at.push_back(stood);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ann_left(shots[size_t(r.first + k)]), stood + 2 * (k + 1)) << k;
  }
  // Each bite leaves her where she stood before the first: home, her menu
  // open all the while.
  EXPECT_EQ(stood_at, std::vector<int>(3, stood_at[0]));
}

TEST(BattleLossReplay, WithoutAutosnapEachHitStillLeavesACheckpointImage) {
  fixtures::TempDir dir("qnd_slime_hits");
  const Played p = play(dir, 0, 0, kQuitAfterOne, false);
  EXPECT_EQ(p.exit_code, 0) << p.log;
  ASSERT_EQ(traced_after(p.log, "4242", 1), std::vector<int>{0}) << p.log;
  // The four bites, each snapped as it strikes.
  const std::vector<std::string> files = checkpoints(dir);
  ASSERT_EQ(files.size(), 4u);
  for (const std::string& f : files) EXPECT_EQ(load_bmp(f).w, 320) << f;
}

TEST(BattleLossReplay, LosingAFormationThatAllowsTheGameOverEndsAtTheTitle) {
  fixtures::TempDir dir("qnd_two_slimes_win");
  const Played p = play(dir, 2, kAgain, kQuitAfterTwo);
  EXPECT_EQ(p.exit_code, 0) << p.log;
  // The script never went past the battle; Enter at the title started the
  // new game again.
  EXPECT_EQ(p.log.find("TRACE: 4242"), std::string::npos) << p.log;
  EXPECT_GE(occurrences(p.log, "TRACE: 4141"), 2u) << p.log;
}

}  // namespace
