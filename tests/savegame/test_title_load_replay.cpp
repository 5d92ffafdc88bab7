// The title's load menu in the player, replayed headless: a first run of
// the save demo game saves slot 1 (as shown); with that save copied into
// slot 2, a game that shows the load menu at the start loads the second
// slot when Down and Enter are pressed, and the load-game script traces it.
// Esc in the menu quits, and without a used slot no menu comes up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEsc = 1, kEnter = 28, kDown = 80;
constexpr int kGenTitleBits = 101;   // bit 12: no load menu at the start

std::string player() { return std::getenv("QUENDARO_GAME"); }

CommandRun play(const fixtures::TempDir& dir, const std::string& game, const std::string& input = "") {
  fs::create_directories(dir.at("tmp"));
  fs::create_directories(dir.at("cfg"));
  std::string replay;
  if (!input.empty()) {
    fixtures::write_file_bytes(dir.at("R.qndkeys"), input);
    replay = " -replayinput R.qndkeys";
  }
  return run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" + dir.path() +
                     "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' timeout 120 '" + player() +
                     "' -autotest -runfast -print" + replay + " '" + game + "' </dev/null 2>err.txt");
}

std::vector<std::string> traced(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(" = ") != std::string::npos) lines.push_back(line);
  return lines;
}

// Presses of key at these ticks (down, held, up).
std::string presses(const std::vector<std::pair<int, uint8_t>>& at) {
  std::vector<fixtures::RecordedTick> ticks;
  for (const auto& [t, key] : at) {
    ticks.push_back({t, 17, {{key, 7}}, ""});
    ticks.push_back({t + 1, 17, {{key, 1}}, ""});
    ticks.push_back({t + 2, 17, {{key, 0}}, ""});
  }
  return fixtures::input_recording_bytes(ticks);
}

// The save demo game with the load menu shown at the start.
bool write_menu_game(const std::string& path) {
  std::vector<fixtures::Lump> lumps = fixtures::save_demo_game_lumps();
  for (fixtures::Lump& l : lumps) {
    if (l.name != "demo.gen") continue;
    const size_t at = 7 + 2 * kGenTitleBits;
    l.data[at + 1] = char(uint8_t(l.data[at + 1]) & ~(1 << (12 - 8)));
  }
  return fixtures::write_lumped_file(path, lumps);
}

TEST(TitleLoadReplay, DownAndEnterLoadTheSecondSlotAndEscQuits) {
  fixtures::TempDir dir("qnd_title_load");
  ASSERT_TRUE(fixtures::write_save_demo_game(dir.path()));
  ASSERT_TRUE(write_menu_game(dir.at("menu.rpg")));
  const std::string saves = dir.at(std::string(fixtures::save_demo_name) + ".saves/");

  // No used slot: the menu game starts a new game at once (which saves
  // slot 1 and ends; the next start finds it).
  const CommandRun fresh = play(dir, dir.at("menu.rpg"), presses({{40, kEsc}, {60, kEsc}, {80, kEsc}}));
  const std::vector<std::string> first = traced(fresh.out);
  ASSERT_FALSE(first.empty()) << fresh.out << read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(first[0].substr(0, 8), "map = 0,") << "the new-game script ran without a menu first";
  ASSERT_TRUE(fs::exists(saves + "0.rsav"));
  fs::copy_file(saves + "0.rsav", saves + "1.rsav");

  const CommandRun run = play(dir, dir.at("menu.rpg"),
                              presses({{20, kDown}, {28, kEnter}, {60, kEsc}, {80, kEsc}, {100, kEsc}}));
  const std::string log = read_file(dir.at("g_debug.txt")) + read_file(dir.at("err.txt"));
  EXPECT_EQ(run.exit_code, 0) << log;
  const std::vector<std::string> loaded = traced(run.out);
  ASSERT_EQ(loaded.size(), 2u) << run.out << log;
  EXPECT_EQ(loaded[0], first[0]) << "the saved game came back";
  EXPECT_EQ(loaded[1].substr(0, 10), "slot = 1, ") << loaded[1];
  EXPECT_NE(loaded[1].find("last = 2"), std::string::npos) << loaded[1];
}

}  // namespace
