// A script's battle in the player, from outside: the demo game replayed with
// a new-game script that adds Bo, fights the Ghost (formation 1) and traces
// what the battle gave, then ends the game. Enter moves the title and the
// victory pages on; the run snaps every tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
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
  fixtures::ScriptSet set;
  set.scripts.push_back({fixtures::demo_newgame_script, "new game", do_(std::move(body))});
  set.scripts.push_back({fixtures::demo_eachstep_script, "each step", do_({}), 0, 0});
  set.scripts.push_back({fixtures::demo_npc_script, "talk", do_({}), 0, 0});
  for (fixtures::Lump& l : fixtures::script_game_lumps(set, "demo")) fixtures::lump_named(lumps, l.name).data = l.data;
  return lumps;
}

// Enter pressed every 8 ticks from the title on until tick `last`, then Esc.
std::string presses(int last) {
  std::vector<fixtures::RecordedTick> ticks;
  for (int t = 20; t < last + 200; t += 8) {
    const uint8_t key = t <= last ? kEnter : kEsc;
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

// The checkpoint shots that show the battle field: dark sky over grass.
int battle_field_shots(const fixtures::TempDir& dir) {
  int shots = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().filename().string().rfind("checkpoint", 0) != 0) continue;
    Frame* f = frame_import_bmp_raw(e.path().string());
    if (!f) continue;
    auto at = [&](int x, int y) { return int(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]); };
    if (f->w >= 320 && f->h >= 200 && at(5, 5) == 10 && at(5, 150) == 1) ++shots;
    frame_unload(&f);
  }
  return shots;
}

TEST(FightFormationReplay, TheNewGameScriptFightsTheGhostAndTracesItsRewards) {
  fixtures::TempDir dir("qnd_fight_replay");
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("ghost.rpgdir"), ghost_game()));
  fixtures::write_file_bytes(dir.at("R.qndkeys"), presses(400));
  fs::create_directories(dir.at("tmp"));
  const CommandRun run = run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' timeout 60 '" +
                                     std::getenv("QUENDARO_GAME") +
                                     "' -autotest -runfast -autosnap 1 -replayinput R.qndkeys ghost.rpgdir"
                                     " </dev/null >out.txt 2>err.txt");
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(run.exit_code, 0) << log << read_file(dir.at("err.txt"));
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
  EXPECT_GT(battle_field_shots(dir), 0);
}

}  // namespace
