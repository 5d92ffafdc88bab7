/*
 * Checks how words are shared out between an option handler and the list of leftovers, and what
 * the built player does with its embed options. The in-process tests go through run(), whose
 * handler notes what it was offered in the shared list seen; run() empties that list first, so
 * checks on it belong before the next call. The last test starts the player through a shell.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "game/commandline.h"
#include "support/test_files.h"

namespace {

std::vector<std::pair<std::string, std::string>> seen;

// Takes "take1" alone and "take2" with its value; everything else is not its.
int recording_handler(const std::string& option, const std::string& value) {
  // Noted before the choice, so an option the handler refuses with 0 shows up in seen too.
  seen.emplace_back(option, value);
  if (option == "take1") return 1;
  if (option == "take2") return 2;
  return 0;
}

// The words are taken by value because argv points into them while the call lasts. The closing
// null is left out of the count: one word makes three entries and a count of 2.
std::vector<std::string> run(std::vector<std::string> words, const std::string& args_file = "") {
  seen.clear();
  std::vector<char*> argv{const_cast<char*>("quendaro-game")};
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return process_command_line(recording_handler, static_cast<int>(argv.size()) - 1, argv.data(),
                              args_file);
}

// Runs in dir so that a dumped file lands there, with stderr joined to the output for matching
// messages. QUENDARO_GAME must be set.
CommandRun run_player(const std::string& dir, const std::string& args) {
  return run_command("cd '" + dir + "' && '" + std::getenv("QUENDARO_GAME") + "' " + args + " 2>&1");
}

}  // namespace

TEST(CommandLine, OptionsGoToTheHandlerAndTheRestIsLeftOver) {
  auto left = run({"game.rpg", "-take2", "v", "--take1", "x", "-other", "-take2"});
  // take1 answers 1, so the x it was offered stays over; other answers 0 and goes back with its
  // dash.
  EXPECT_EQ(left, (std::vector<std::string>{"game.rpg", "x", "-other"}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("take2"), std::string("v")));
  EXPECT_EQ(seen[1], std::make_pair(std::string("take1"), std::string("x")));
  // A following option is never taken as a value, and at the end there is none.
  EXPECT_EQ(seen[2], std::make_pair(std::string("other"), std::string("")));
  EXPECT_EQ(seen[3], std::make_pair(std::string("take2"), std::string("")));
}

TEST(CommandLine, AValueThatWasNotGivenIsNeverConsumed) {
  // "take2" consumes a value; with another option next it has none, and the
  // next option must still reach the handler.
  auto left = run({"-take2", "-take1", "game.rpg", "-take2"});
  EXPECT_EQ(left, (std::vector<std::string>{"game.rpg"}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].first, "take1");
}

TEST(CommandLine, AnAbsolutePathIsAGameNotAnOption) {
  auto left = run({"-take2", "/home/me/game.rpg", "/srv/other.rpgdir"});
  EXPECT_EQ(left, (std::vector<std::string>{"/srv/other.rpgdir"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, "/home/me/game.rpg");
}

TEST(CommandLine, ArgumentsFileLinesComeFirst) {
  fixtures::TempDir dir("qnd_cmdline");
  // The unnamed stream closes with this statement, so the file is complete before run() reads it;
  // the value must come back as 5 without its CR.
  std::ofstream(dir.at("quendaro_arguments.txt"), std::ios::binary) << "-take2\r\n5\r\n";
  auto left = run({"-take1", "game.rpg"}, dir.at("quendaro_arguments.txt"));
  EXPECT_EQ(left, (std::vector<std::string>{"game.rpg"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("take2"), std::string("5")));
  EXPECT_EQ(seen[1].first, "take1");
  // A missing file is skipped in silence.
  EXPECT_EQ(run({"a"}, dir.at("absent.txt")), (std::vector<std::string>{"a"}));
}

TEST(CommandLine, PlayerListsAndDumpsEmbeddedFiles) {
  fixtures::TempDir dir("qnd_embeds");
  CommandRun list = run_player(dir.path(), "-list-embeds");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("buildinfo.ini  len="), std::string::npos) << list.out;

  CommandRun dump = run_player(dir.path(), "-dump-embed buildinfo.ini");
  EXPECT_EQ(dump.status, 0) << dump.out;
  std::ifstream in(dir.at("buildinfo.ini"));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "[buildinfo]");

  CommandRun missing = run_player(dir.path(), "-dump-embed nothing.txt");
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.out.find("No such embed: nothing.txt"), std::string::npos) << missing.out;
}
