// Waits on a hero that follows a path, in the player: the new-game script
// sends the leader along a path of six tiles and waits; the wait ends only
// when the path is done, not between its steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/new_game_script.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"

using namespace fixtures::qs;

namespace {

constexpr uint8_t kEnter = 28, kEsc = 1;
constexpr int kPathX = fixtures::demo_start_x + 6;

// Enter on the title, then Esc presses once the game is over.
std::string presses() {
  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  for (int t = 300; t < 500; t += 8) keys.press(t, kEsc);
  return keys.bytes();
}

std::vector<std::string> walk_and_wait(int32_t wait_command) {
  fixtures::TempDir dir("qnd_path_wait");
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
  Nodes body;
  body.push_back(cmd(668, {n(0), n(kPathX), n(fixtures::demo_start_y), n(0)}));   // hero walks to tile
  body.push_back(wait_command == 3 ? cmd(3, {n(0)}) : cmd(2));
  trace_number(body, cmd(43, {n(0)}));   // herox
  trace_number(body, cmd(44, {n(0)}));   // heroy
  body.push_back(cmd(73));               // gameover
  fixtures::set_new_game_script(lumps, std::move(body));
  EXPECT_TRUE(fixtures::write_rpgdir(dir.at("walk.rpgdir"), lumps));
  const test_support::PlayerRun run(dir, {.game = "walk.rpgdir", .keys = presses()});
  EXPECT_EQ(run.exit_code(), 0) << run.reports();
  return test_support::traces(run.log);
}

}  // namespace

TEST(HeroPathWaitReplay, WaitForHeroAndWaitForAllLastUntilThePathIsDone) {
  const std::vector<std::string> done = {std::to_string(kPathX), std::to_string(fixtures::demo_start_y)};
  EXPECT_EQ(walk_and_wait(3), done) << "waitforhero";
  EXPECT_EQ(walk_and_wait(2), done) << "waitforall";
}
