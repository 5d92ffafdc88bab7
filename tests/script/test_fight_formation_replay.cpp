// A script's battle in the player, from outside: the demo game replayed with
// a new-game script that adds Bo, fights the Ghost (formation 1) and traces
// what the battle gave, then ends the game. Enter moves the title and the
// victory pages on; the run snaps every tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;

ScriptNode since(int32_t global, ScriptNode now) { return sub(std::move(now), readglobal(n(global))); }

std::vector<fixtures::Lump> ghost_game() {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  Nodes body;
  body.push_back(cmd(66, {n(1)}));   // Bo joins
  body.push_back(writeglobal(n(10), cmd(249)));
  body.push_back(writeglobal(n(11), cmd(269, {n(0)})));
  body.push_back(writeglobal(n(12), cmd(269, {n(1)})));
  body.push_back(writeglobal(n(13), cmd(82, {n(0)})));
  body.push_back(writeglobal(n(14), cmd(12, {n(20)})));
  body.push_back(writeglobal(n(1), cmd(16, {n(1)})));
  trace_number(body, n(4242));
  trace_number(body, readglobal(n(1)));
  trace_number(body, since(10, cmd(249)));
  trace_number(body, since(11, cmd(269, {n(0)})));
  trace_number(body, since(12, cmd(269, {n(1)})));
  trace_number(body, since(13, cmd(82, {n(0)})));
  trace_number(body, since(14, cmd(12, {n(20)})));
  body.push_back(cmd(73));   // gameover
  fixtures::set_new_game_script(lumps, std::move(body));
  return lumps;
}

// Enter pressed every 8 ticks from the title on until tick `last`, then Esc.
std::string presses(int last) {
  test_support::KeyRecording keys;
  for (int t = 20; t < last + 200; t += 8) keys.press(t, t <= last ? kEnter : kEsc);
  return keys.bytes();
}

// The checkpoint shots that show the battle field: dark sky over grass.
int battle_field_shots(const test_support::PlayerRun& run) {
  int shots = 0;
  for (const Picture& p : run.frames())
    if (p.w >= 320 && p.h >= 200 && p.at(5, 5) == 10 && p.at(5, 150) == 1) ++shots;
  return shots;
}

TEST(FightFormationReplay, TheNewGameScriptFightsTheGhostAndTracesItsRewards) {
  fixtures::TempDir dir("qnd_fight_replay");
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("ghost.rpgdir"), ghost_game()));
  const test_support::PlayerRun run(dir, {.game = "ghost.rpgdir", .keys = presses(400), .autosnap = 1});
  const std::string& log = run.log;
  EXPECT_EQ(run.exit_code(), 0) << run.reports();
  // Won (1), money +7, 5 experience for each of the two heroes, one more
  // Potion, and the victory tag now on.
  const size_t start = log.find("TRACE: 4242");
  ASSERT_NE(start, std::string::npos) << log;
  size_t at = start;
  for (const char* expected : {"TRACE: 1", "TRACE: 7", "TRACE: 5", "TRACE: 5", "TRACE: 1", "TRACE: 1"}) {
    const size_t line = log.find("TRACE: ", at + 1);
    ASSERT_NE(line, std::string::npos) << log;
    const size_t end = log.find_first_of("\r\n", line);
    EXPECT_EQ(log.substr(line, end - line), expected) << log.substr(start);
    at = line;
  }
  // The game was over after the first battle: the title came back.
  EXPECT_NE(log.find("TRACE: 4242", at), std::string::npos);
  EXPECT_GT(battle_field_shots(run), 0);
}

}  // namespace
