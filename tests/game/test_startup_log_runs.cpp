// The start-up text of the debug log across two games of one run: game A's
// new-game script logs a line and asks to run game B, which lies in another
// folder. B's log begins with the start-up text: the program's start-up, A's
// opening and what came between the two games, never what A logged while it
// was played.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using namespace fixtures::qs;

constexpr int kNewGameScript = 10, kGenNewGameScript = 41;
constexpr uint8_t kEnter = 28;

// The new-game script of a game named `name`: traces "<name> played = 1"
// and, when next is given, asks to run that game (a path from the folder
// of the game).
fixtures::ScriptSource new_game_script(const std::string& name, const std::string& next) {
  std::vector<std::string> strings = {name + " played"};
  if (!next.empty()) strings.push_back(next);
  const std::vector<int32_t> at = fixtures::script_string_offsets(strings);
  fixtures::ScriptSource s;
  s.id = kNewGameScript;
  s.name = "start";
  s.strings = strings;
  Nodes body = {cmd(466, {n(at[0]), n(1)})};
  if (!next.empty()) body.insert(body.end(), {cmd(251, {n(0), n(at[1])}), cmd(620, {n(0)})});
  s.root = do_(body);
  return s;
}

bool write_game(const std::string& folder, const fixtures::ScriptSource& script) {
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({script});
  fixtures::set_demo_gen_words(lumps, {{kGenNewGameScript, kNewGameScript}});
  return fixtures::write_rpgdir(folder, lumps);
}

TEST(StartupLogRun, TheNextGamesLogBeginsWithTheStartUpNotWithThePlayOfTheFirst) {
  fixtures::TempDir dir{"qnd_startup_log"};
  ASSERT_TRUE(write_game(dir.at("a.rpgdir"), new_game_script("a", "b/b.rpgdir")));
  fs::create_directories(dir.at("b"));
  ASSERT_TRUE(write_game(dir.at("b/b.rpgdir"), new_game_script("b", "")));

  // Enter on each title: A's at tick 20, B's whenever it shows.
  test_support::KeyRecording keys;
  for (int tick = 20; tick < 400; tick += 40) keys.press(tick, kEnter);
  test_support::PlayerRunOptions o;
  o.game = "a.rpgdir";
  o.options = "-autotest -runfast -print";
  o.keys = keys.bytes_every_tick(400);
  o.until_prefix = "b played";
  o.until_lines = 1;
  const test_support::PlayerRun run(dir, o);
  ASSERT_NE(run.out.find("b played = 1"), std::string::npos) << run.out << run.log;

  const std::string a_log = read_file(dir.at("g_debug.txt"));
  const std::string b_log = read_file(dir.at("b/g_debug.txt"));
  EXPECT_NE(a_log.find("TRACE: a played = 1"), std::string::npos) << a_log;
  const size_t b_opens = b_log.find("----Loading " + dir.at("b/b.rpgdir"));
  ASSERT_NE(b_opens, std::string::npos) << b_log;
  const std::string head = b_log.substr(0, b_opens);
  EXPECT_NE(head.find("----Starting QUENDARO Game----"), std::string::npos) << head;
  EXPECT_NE(head.find("----Loading " + dir.at("a.rpgdir")), std::string::npos) << head;
  EXPECT_EQ(head.find("TRACE: a played"), std::string::npos) << "A's play is not B's start-up\n" << head;
  EXPECT_NE(b_log.find("TRACE: b played = 1", b_opens), std::string::npos) << b_log;
}

}  // namespace
