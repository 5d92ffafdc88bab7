// Accepting or refusing a path as the game to play.
#include <gtest/gtest.h>

#include <string>

#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "gamedata/game_path_check.h"

namespace {

// A path is chosen by setting four globals, so the fixture fills them with known values first and
// restores the two paths afterwards. A refused path can then be told from an accepted one.
class GamePathCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_path = game_path;
    saved_dir = workingdir;
    game_path = "before";
    workingdir = "before_dir";
    game_chosen = false;
    game_in_place = false;
  }
  void TearDown() override {
    game_path = saved_path;
    workingdir = saved_dir;
    game_chosen = false;
    game_in_place = false;
  }
  fixtures::TempDir dir{"qnd_gamepath"};
  std::string saved_path, saved_dir;
};

// The extension is matched in capitals too. An RPG file still has to be unpacked, so the working
// folder stays as it was.
TEST_F(GamePathCheck, RpgFileIsChosenNotInPlace) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("Quest.RPG"), "x"));
  EXPECT_TRUE(select_game_path(dir.at("Quest.RPG")));
  EXPECT_EQ(game_path, dir.at("Quest.RPG"));
  EXPECT_EQ(workingdir, "before_dir");
  EXPECT_TRUE(game_chosen);
  EXPECT_FALSE(game_in_place);
}

TEST_F(GamePathCheck, FolderWithArchinymIsPlayedInPlace) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("archinym.lmp"), "quest\n"));
  // The trailing slashes are removed before the path is stored in both globals.
  EXPECT_TRUE(select_game_path(dir.path() + "//"));
  EXPECT_EQ(game_path, dir.path());
  EXPECT_EQ(workingdir, dir.path());
  EXPECT_TRUE(game_chosen);
  EXPECT_TRUE(game_in_place);
}

TEST_F(GamePathCheck, OtherPathsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("notes.txt"), "x"));
  // A folder without "archinym.lmp", a file with another extension, and a path with the right
  // extension but no file behind it.
  for (const std::string& path : {dir.path(), dir.at("notes.txt"), dir.at("missing.rpg")}) {
    EXPECT_FALSE(select_game_path(path)) << path;
    EXPECT_EQ(game_path, "before");
    EXPECT_EQ(workingdir, "before_dir");
    EXPECT_FALSE(game_chosen);
  }
}

}  // namespace
