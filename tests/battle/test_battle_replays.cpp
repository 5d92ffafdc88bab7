// Battles the player starts by itself, from outside: the demo game's tile
// of formation set 1 fights the Ghost when the leader steps onto it, and a
// game that skips the victory display (general data 214 = -1) wins a
// script's battle without a key pressed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"

using namespace fixtures::qs;
using fixtures::ScriptNode;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;
constexpr int kGenTitleBits = 101;   // bit 11: no title screen, 12: no load menu
constexpr int kGenSkipVictory = 214;
constexpr int kFixGenWiped = 24;

// The demo game whose new-game script runs `fight`, then traces 4242, the
// money gained and the victory tag 20, and ends the game.
std::vector<fixtures::Lump> game_with(Nodes fight) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  Nodes body;
  body.push_back(writeglobal(n(10), cmd(249)));
  for (ScriptNode& node : fight) body.push_back(std::move(node));
  trace_number(body, n(4242));
  trace_number(body, sub(cmd(249), readglobal(n(10))));
  trace_number(body, cmd(12, {n(20)}));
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

struct Played {
  int exit_code = 0;
  std::string log;
};

Played play(const fixtures::TempDir& dir, const std::vector<fixtures::Lump>& lumps, const std::string& input) {
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("fight.rpgdir"), lumps));
  const test_support::PlayerRun run(dir, {.game = "fight.rpgdir", .keys = input});
  return {run.exit_code(), run.reports()};
}

// The two numbers traced after 4242: money gained and the victory tag.
std::vector<std::string> traced(const std::string& log) {
  const std::vector<std::string> all = test_support::traces(log);
  const auto marker = std::find(all.begin(), all.end(), "4242");
  if (marker == all.end()) return {};
  return std::vector<std::string>(marker + 1, marker + std::min<std::ptrdiff_t>(3, all.end() - marker));
}

TEST(BattleReplays, SteppingOntoTheFormationSetTileFightsTheGhost) {
  fixtures::TempDir dir("qnd_tile_fight");
  Nodes walk;
  walk.push_back(cmd(87, {n(0), n(fixtures::demo_battle_tile_x), n(fixtures::demo_battle_tile_y - 1)}));
  walk.push_back(cmd(10, {n(0), n(2), n(1)}));   // one tile south, onto the set's tile
  walk.push_back(cmd(3, {n(0)}));                // waitforhero
  const Played p = play(dir, game_with(std::move(walk)), presses(400));
  EXPECT_EQ(p.exit_code, 0) << p.log;
  // Formation set 1 holds only formation 1, the Ghost: its gold and its
  // victory tag.
  EXPECT_EQ(traced(p.log), (std::vector<std::string>{"7", "1"})) << p.log;
  EXPECT_EQ(p.log.find("LoadFormation: invalid"), std::string::npos);
}

TEST(BattleReplays, WithoutTheVictoryDisplayTheRewardsComeWithoutAKey) {
  fixtures::TempDir dir("qnd_skip_victory");
  std::vector<fixtures::Lump> lumps = game_with([] {
    Nodes fight;
    fight.push_back(writeglobal(n(1), cmd(16, {n(1)})));   // fightformation
    trace_number(fight, readglobal(n(1)));
    return fight;
  }());
  for (fixtures::Lump& l : lumps) {
    if (l.name != "demo.gen") continue;
    fixtures::set_bsave_word(l.data, kGenSkipVictory, -1);
    fixtures::set_bsave_word(l.data, kGenTitleBits, fixtures::bsave_word(l.data, kGenTitleBits) | (1 << 11) | (1 << 12));
  }
  // Marked as a game whose words from 199 on are its own: the upgrade
  // would otherwise clear them, 214 with them.
  fixtures::lump_named(lumps, "fixbits.bin").data = fixtures::fixbits_bytes({kFixGenWiped}, 5);
  // No input at all: a victory page waiting for its key would hold the
  // run until the time limit.
  const Played p = play(dir, lumps, "");
  EXPECT_EQ(p.exit_code, 0) << p.log;
  const size_t result = p.log.find("TRACE: ");
  ASSERT_NE(result, std::string::npos) << p.log;
  EXPECT_EQ(p.log.substr(result, p.log.find_first_of("\r\n", result) - result), "TRACE: 1") << "won";
  EXPECT_EQ(traced(p.log), (std::vector<std::string>{"7", "1"})) << p.log;
}

}  // namespace
