// Running away in the player, from outside: the demo game replayed with a
// new-game script that adds Bo, fights the Slime (formation 0) and traces
// what the battle gave, then ends the game. Enter starts a new game; the run
// key (Esc) is then held through the battle. Against the Slime and the
// Blocker (formation 3) a short hold is stopped with "CANNOT RUN!", seen in
// the run's snapshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
using fixtures::ScriptNode;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;

ScriptNode since(int32_t global, ScriptNode now) { return sub(std::move(now), readglobal(n(global))); }

std::vector<fixtures::Lump> running_game(int formation = 0) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  Nodes body;
  body.push_back(cmd(66, {n(1)}));   // Bo joins
  body.push_back(writeglobal(n(10), cmd(249)));            // money
  body.push_back(writeglobal(n(11), cmd(269, {n(0)})));    // experience of Ann and Bo
  body.push_back(writeglobal(n(12), cmd(269, {n(1)})));
  body.push_back(writeglobal(n(13), cmd(82, {n(0)})));     // Potions
  body.push_back(writeglobal(n(1), cmd(16, {n(formation)})));
  trace_number(body, n(4242));
  trace_number(body, readglobal(n(1)));
  trace_number(body, since(10, cmd(249)));
  trace_number(body, since(11, cmd(269, {n(0)})));
  trace_number(body, since(12, cmd(269, {n(1)})));
  trace_number(body, since(13, cmd(82, {n(0)})));
  trace_number(body, cmd(64, {n(0), n(0), n(0)}));   // HP left: Ann and Bo
  trace_number(body, cmd(64, {n(1), n(0), n(0)}));
  body.push_back(cmd(73));   // gameover
  fixtures::set_new_game_script(lumps, std::move(body));
  return lumps;
}

// The run key (Esc) pressed at `from` and let go at `to`, with a record each
// tick of the battle's 55 ms between, as a person holding the key would
// leave: the key repeats once held for long enough.
void hold_run_key(test_support::KeyRecording& keys, int from, int to) {
  keys.key(from, kEsc, test_support::KeyRecording::kPressed)
      .key(from + 1, kEsc, test_support::KeyRecording::kHeld)
      .key(to, kEsc, test_support::KeyRecording::kUp)
      .tick_length(from, to, 55);
}

// Enter at the title, Esc held from tick 40 to `last`, then Esc pressed
// every 8 ticks to leave the title screen.
std::string presses(int last) {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  hold_run_key(keys, 40, last);
  for (int t = last + 8; t < last + 200; t += 8) keys.press(t, kEsc);
  return keys.bytes();
}

// The game played with the keys; a checkpoint every tick when asked.
test_support::PlayerRun play(const fixtures::TempDir& dir, const std::string& keys, int autosnap = 0) {
  return test_support::PlayerRun(dir, {.game = "run.rpgdir", .keys = keys, .autosnap = autosnap});
}

TEST(RunAwayReplay, HoldingTheRunKeyLeavesTheSlimeWithNothingGained) {
  fixtures::TempDir dir("qnd_run_replay");
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("run.rpgdir"), running_game()));
  const test_support::PlayerRun run = play(dir, presses(400));
  const std::string& log = run.log;
  EXPECT_EQ(run.exit_code(), 0) << run.reports();
  // Not won (0); no money, experience or Potion.
  const size_t start = log.find("TRACE: 4242");
  ASSERT_NE(start, std::string::npos) << log;
  size_t at = start;
  for (const char* expected : {"TRACE: 0", "TRACE: 0", "TRACE: 0", "TRACE: 0", "TRACE: 0"}) {
    const size_t line = log.find("TRACE: ", at + 1);
    ASSERT_NE(line, std::string::npos) << log;
    const size_t end = log.find_first_of("\r\n", line);
    EXPECT_EQ(log.substr(line, end - line), expected) << log.substr(start);
    at = line;
  }
  // Both heroes still stand: the battle was run from, not lost.
  for (int hero = 0; hero < 2; ++hero) {
    const size_t line = log.find("TRACE: ", at + 1);
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_GT(std::atoi(log.c_str() + line + 7), 0) << log.substr(start);
    at = line;
  }
}

// Enter at the title, Esc held from tick 40 for `held` ticks (it repeats
// each tick from about tick 51, once held for 500 ms), then Enter
// every 8 ticks from tick 100 (the heroes' turns and the victory pages) and
// Esc every 8 ticks from tick 900 to leave the title.
std::string brief_hold(int held) {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  hold_run_key(keys, 40, 40 + held);
  for (int t = 100; t < 900; t += 8) keys.press(t, kEnter);
  for (int t = 900; t < 1100; t += 8) keys.press(t, kEsc);
  return keys.bytes();
}

TEST(RunAwayReplay, TheBlockerShowsCannotRunOnTheFourthHeldTickForTenTicks) {
  struct Case {
    int held;
    bool alert;
  } cases[] = {
      {13, false},   // two repeating ticks: the counter never reaches 4
      {16, true},    // the fourth repeating tick stops the attempt, once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    fixtures::TempDir dir("qnd_run_blocked");
    ASSERT_TRUE(fixtures::write_rpgdir(dir.at("run.rpgdir"), running_game(3)));
    const test_support::PlayerRun run = play(dir, brief_hold(c.held), 1);
    const std::string& log = run.log;
    EXPECT_EQ(run.exit_code(), 0) << run.reports();
    // The snapshots (one a tick) that show the alert, as runs of
    // consecutive ones.
    std::vector<std::pair<int, int>> runs;   // first snapshot, length
    const std::vector<std::string> files = checkpoints(dir);
    for (int i = 0; i < int(files.size()) && i < 300; ++i) {
      if (test_support::find_text(load_bmp(files[size_t(i)]), "CANNOT RUN!").empty()) continue;
      if (!runs.empty() && runs.back().first + runs.back().second == i) ++runs.back().second;
      else runs.push_back({i, 1});
    }
    if (!c.alert) {
      EXPECT_TRUE(runs.empty()) << "let go within three ticks";
    } else {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0].second, 10);
    }
    // The battle was not run from: it was won later.
    const size_t start = log.find("TRACE: 4242");
    ASSERT_NE(start, std::string::npos) << log;
    EXPECT_EQ(std::atoi(log.c_str() + log.find("TRACE: ", start + 1) + 7), 1) << log.substr(start);
  }
}

}  // namespace
