// The choice of a game from the command line and beside the program, from
// outside through enginetool game-choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Checks which game enginetool game-choice settles on for a program path and the arguments after
// it. Each test fills a temporary folder with games and folders, passes the program path as the
// first argument, and looks for key=value lines in the tool's output.
std::string choice(const fixtures::TempDir& dir, const std::string& args) {
  return run_enginetool(dir.path(), "game-choice " + args).out;
}

// The newline pins the end of the value, so "game_path=" matches only an empty path. The start of
// the line is not pinned.
bool has(const std::string& out, const std::string& line) {
  return out.find(line + "\n") != std::string::npos;
}

TEST(GameChoiceTool, AGameBesideTheProgramCountsUnlessItIsCalledGame) {
  fixtures::TempDir dir("qnd_choice_beside");
  fixtures::GameData game = fixtures::current_game_data();
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("Game.rpg"), game));
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("QUENDARO-game.rpg"), game));
  ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("Adventure.rpgdir"), game));

  // Game.rpg does lie beside this program path, so chosen=0 comes from the excepted name and not
  // from a missing file.
  std::string out = choice(dir, dir.at("Game"));
  EXPECT_TRUE(has(out, "chosen=0")) << out;
  out = choice(dir, dir.at("QUENDARO-game"));
  EXPECT_TRUE(has(out, "chosen=1")) << out;
  EXPECT_TRUE(has(out, "game_path=" + dir.at("QUENDARO-game.rpg"))) << out;
  EXPECT_TRUE(has(out, "game_in_place=0")) << out;
  // No ".rpg" of that name: the ".rpgdir".
  out = choice(dir, dir.at("Adventure"));
  EXPECT_TRUE(has(out, "game_path=" + dir.at("Adventure.rpgdir"))) << out;
  EXPECT_TRUE(has(out, "game_in_place=1")) << out;
  EXPECT_TRUE(has(out, "workingdir=" + dir.at("Adventure.rpgdir"))) << out;
}

TEST(GameChoiceTool, TheFirstGameArgumentWinsAndFoldersOnlySetTheBrowserFolder) {
  fixtures::TempDir dir("qnd_choice_args");
  fixtures::GameData game = fixtures::current_game_data();
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("one.rpg"), game));
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("two.rpg"), game));
  fs::create_directories(dir.at("folder"));
  fs::create_directories(dir.at("plain.rpgdir"));   // no archinym.lmp: no game

  // Both folders set the browser folder and the later one, plain.rpgdir, stays. No file is called
  // bogus, so it is reported as ignored.
  std::string out = choice(dir, "quendaro-game folder bogus plain.rpgdir one.rpg two.rpg");
  EXPECT_TRUE(has(out, "chosen=1")) << out;
  EXPECT_TRUE(has(out, "game_path=" + dir.at("one.rpg"))) << out;
  EXPECT_TRUE(has(out, "browser_folder=" + dir.at("plain.rpgdir"))) << out;
  EXPECT_TRUE(has(out, "ignored=bogus")) << out;
  // two.rpg comes after the chosen game and is passed over without an ignored line.
  EXPECT_FALSE(has(out, "ignored=two.rpg")) << out;

  // The same folders without a game leave the path empty, yet still set the browser folder.
  out = choice(dir, "quendaro-game folder plain.rpgdir");
  EXPECT_TRUE(has(out, "chosen=0")) << out;
  EXPECT_TRUE(has(out, "game_path=")) << out;
  EXPECT_TRUE(has(out, "browser_folder=" + dir.at("plain.rpgdir"))) << out;
}

}  // namespace
