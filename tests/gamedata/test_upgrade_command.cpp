// "enginetool upgrade" from outside: the working copy is made in the new
// folder and upgraded there, the game as chosen keeps its bytes, and the
// upgrader's lines and the format version are printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/old_games.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Joins the name and full bytes of every entry directly in the folder, so an added, renamed or
// altered file changes the string. It is the text itself, not a digest, and subfolders are not
// entered.
std::string hash_of_folder(const fs::path& dir) {
  std::string all;
  for (const auto& entry : fs::directory_iterator(dir))
    all += entry.path().filename().string() + "=" + read_file(entry.path()) + ";";
  return all;
}

TEST(UpgradeCommand, LumpedGameIsUpgradedInTheNewFolderOnly) {
  fixtures::TempDir dir{"qnd_upgrade_cmd"};
  ASSERT_TRUE(fixtures::write_game_rpg(dir.at("old.rpg"), fixtures::format_0_game()));
  const std::string original = read_file(dir.at("old.rpg"));
  // The trailing word "time" asks for the timing lines checked below; the next test leaves it out
  // and expects none.
  const CommandRun r = run_enginetool(dir.path(), "upgrade old.rpg out time");
  // Whether the tool could be started is known only after a run, so the skip comes here, before
  // the exit code is looked at.
  if (!r.started) GTEST_SKIP() << "ENGINETOOL not set";
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(dir.at("old.rpg")), original) << "the chosen game is never changed";
  EXPECT_NE(r.out.find("rpgfix:Wow! Upgrading .RPG file from 1997\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("...done in "), std::string::npos);
  EXPECT_NE(r.out.find("Total upgrade time = "), std::string::npos);
  // The nine characters of this line must be the last ones printed, so the version follows the
  // progress messages and the total time.
  EXPECT_EQ(r.out.substr(r.out.size() - 9), "gen95=23\n");
  EXPECT_EQ(read_file(dir.at("out/binsize.bin")).size(), 30u);
  EXPECT_TRUE(fs::exists(dir.at("out/game.dox")));
}

TEST(UpgradeCommand, GameFolderIsCopiedAndUpgradedAgainQuietly) {
  fixtures::TempDir dir{"qnd_upgrade_cmd"};
  ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("game.rpgdir"), fixtures::lacking_lumps_game(true)));
  const std::string before = hash_of_folder(dir.at("game.rpgdir"));
  const CommandRun first = run_enginetool(dir.path(), "upgrade game.rpgdir once");
  if (!first.started) GTEST_SKIP() << "ENGINETOOL not set";
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_NE(first.out.find("rpgfix:add vehicle data"), std::string::npos) << first.out;
  EXPECT_EQ(first.out.find("...done in"), std::string::npos) << "no timing unless asked";
  EXPECT_EQ(hash_of_folder(dir.at("game.rpgdir")), before);

  // The folder made by the first run is now the source. Comparing the whole output means that a
  // single progress line would fail the test, so nothing may be left to upgrade.
  const CommandRun again = run_enginetool(dir.path(), "upgrade once twice");
  ASSERT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.out, "gen95=23\n");
}

TEST(UpgradeCommand, RefusesAnExistingFolderAndFailsOnFatalErrors) {
  fixtures::TempDir dir{"qnd_upgrade_cmd"};
  ASSERT_TRUE(fixtures::write_game_rpgdir(dir.at("game.rpgdir"), fixtures::format_0_game()));
  fs::create_directories(dir.at("taken"));
  // The source is a game that can be upgraded, so the refusal comes from the target folder being
  // there already.
  const CommandRun taken = run_enginetool(dir.path(), "upgrade game.rpgdir taken");
  if (!taken.started) GTEST_SKIP() << "ENGINETOOL not set";
  EXPECT_EQ(taken.exit_code, 1);

  // Spoils the door lump that a format 0 game has to convert. The target "out" does not exist yet,
  // so the failure cannot be the refusal tested above.
  fixtures::write_file_bytes(dir.at("game.rpgdir/game.dor"), "no header");
  const CommandRun fatal = run_enginetool(dir.path(), "upgrade game.rpgdir out");
  EXPECT_EQ(fatal.exit_code, 1);
  EXPECT_EQ(fatal.out.find("gen95="), std::string::npos);
}

}  // namespace
