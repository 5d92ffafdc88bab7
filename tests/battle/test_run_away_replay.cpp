// Running away in the player, from outside: the demo game replayed with a
// new-game script that adds Bo, fights the Slime (formation 0) and traces
// what the battle gave, then ends the game. Enter starts a new game; the run
// key (Esc) is then held through the battle. Against the Slime and the
// Blocker (formation 3) a short hold is stopped with "CANNOT RUN!", seen in
// the run's snapshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/support_snapshot_text.h"
#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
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
  fixtures::ScriptSet set;
  set.scripts.push_back({fixtures::demo_newgame_script, "new game", do_(std::move(body))});
  set.scripts.push_back({fixtures::demo_eachstep_script, "each step", do_({}), 0, 0});
  set.scripts.push_back({fixtures::demo_npc_script, "talk", do_({}), 0, 0});
  for (fixtures::Lump& l : fixtures::script_game_lumps(set, "demo")) fixtures::lump_named(lumps, l.name).data = l.data;
  return lumps;
}

// Enter at the title, Esc held from tick 40 to `last` (a record each tick
// of the battle's 55 ms, as a person holding the key would leave: the key
// repeats once held for long enough), then Esc pressed every 8 ticks to
// leave the title screen.
std::string presses(int last) {
  std::vector<fixtures::RecordedTick> ticks;
  ticks.push_back({20, 17, {{kEnter, 7}}, ""});
  ticks.push_back({21, 17, {{kEnter, 1}}, ""});
  ticks.push_back({22, 17, {{kEnter, 0}}, ""});
  ticks.push_back({40, 55, {{kEsc, 7}}, ""});
  ticks.push_back({41, 55, {{kEsc, 1}}, ""});
  for (int t = 42; t < last; ++t) ticks.push_back({t, 55, {}, ""});
  ticks.push_back({last, 55, {{kEsc, 0}}, ""});
  for (int t = last + 8; t < last + 200; t += 8) {
    ticks.push_back({t, 17, {{kEsc, 7}}, ""});
    ticks.push_back({t + 1, 17, {{kEsc, 1}}, ""});
    ticks.push_back({t + 2, 17, {{kEsc, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

TEST(RunAwayReplay, HoldingTheRunKeyLeavesTheSlimeWithNothingGained) {
  fixtures::TempDir dir("qnd_run_replay");
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("run.rpgdir"), running_game()));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), presses(400));
  fs::create_directories(dir.at("tmp"));
  const CommandRun run = run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' timeout 60 '" +
                                     std::getenv("QUENDARO_GAME") +
                                     "' -autotest -runfast -replayinput R.qndkeys run.rpgdir"
                                     " </dev/null >out.txt 2>err.txt");
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(run.exit_code, 0) << log << read_file(dir.at("err.txt"));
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
  std::vector<fixtures::RecordedTick> ticks;
  auto press = [&](int t, uint8_t key) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  };
  press(20, kEnter);
  ticks.push_back({40, 55, {{kEsc, 7}}, ""});
  ticks.push_back({41, 55, {{kEsc, 1}}, ""});
  for (int t = 42; t < 40 + held; ++t) ticks.push_back({t, 55, {}, ""});
  ticks.push_back({40 + held, 55, {{kEsc, 0}}, ""});
  for (int t = 100; t < 900; t += 8) press(t, kEnter);
  for (int t = 900; t < 1100; t += 8) press(t, kEsc);
  return fixtures::input_recording_bytes(ticks);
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
    fixtures::write_file_bytes(dir.at("R.qndkeys"), brief_hold(c.held));
    fs::create_directories(dir.at("tmp"));
    const CommandRun run = run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' timeout 90 '" +
                                       std::getenv("QUENDARO_GAME") +
                                       "' -autotest -runfast -autosnap 1 -replayinput R.qndkeys run.rpgdir"
                                       " </dev/null >out.txt 2>err.txt");
    const std::string log = read_file(dir.at("g_debug.txt"));
    EXPECT_EQ(run.exit_code, 0) << log << read_file(dir.at("err.txt"));
    // The snapshots (one a tick) that show the alert, as runs of
    // consecutive ones.
    std::vector<std::pair<int, int>> runs;   // first snapshot, length
    const std::vector<std::string> files = battle_test::snapshot_files(dir);
    for (int i = 0; i < int(files.size()) && i < 300; ++i) {
      if (battle_test::find_text(battle_test::load_snapshot(files[size_t(i)]), "CANNOT RUN!").empty()) continue;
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
