// Games of older formats, and current ones lacking later lumps, opened and
// played by the player from outside: the working copy is upgraded (the
// log says so), Enter on the title reaches the first map as map-render
// draws it, the close request ends the run through the exit routine (with
// the close request's code, -1) and no leak, and the game as given keeps
// every byte.
#include <gtest/gtest.h>

#include "support/checkpoints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/game_data.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/old_games.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kEnterScancode = 28;

struct OldGame {
  const char* name;
  std::function<fixtures::GameData()> make;
  bool lumped;  // as one ".rpg" file, else a game folder
};

void PrintTo(const OldGame& g, std::ostream* os) { *os << g.name << (g.lumped ? ".rpg" : ".rpgdir"); }

std::string param_name(const ::testing::TestParamInfo<OldGame>& info) {
  return std::string(info.param.name) + (info.param.lumped ? "_rpg" : "_rpgdir");
}

// Every file of the game as given: one file, or a folder's files by path.
std::map<std::string, std::string> game_contents(const std::string& game) {
  std::map<std::string, std::string> files;
  if (fs::is_regular_file(game)) {
    files[game] = fixtures::read_file_bytes(game);
    return files;
  }
  for (const auto& e : fs::recursive_directory_iterator(game))
    if (e.is_regular_file()) files[e.path().string()] = fixtures::read_file_bytes(e.path().string());
  return files;
}

class OldGamePlay : public ::testing::TestWithParam<OldGame> {
 protected:
  fixtures::TempDir dir{"qnd_old_play"};
};

TEST_P(OldGamePlay, OpensUpgradedReachesTheFirstMapAndLeavesTheGameAlone) {
  const OldGame& g = GetParam();
  const fixtures::GameData data = g.make();
  const std::string game = dir.at(std::string("old") + (g.lumped ? ".rpg" : ".rpgdir"));
  ASSERT_TRUE(g.lumped ? fixtures::write_game_rpg(game, data) : fixtures::write_game_rpgdir(game, data));
  const std::map<std::string, std::string> before = game_contents(game);

  fixtures::write_file_bytes(
      dir.at("R.qndkeys"),
      fixtures::input_recording_bytes({{20, 17, {{kEnterScancode, 7}}, ""},
                                       {21, 17, {{kEnterScancode, 1}}, ""},
                                       {22, 17, {{kEnterScancode, 0}}, ""}}));
  fs::create_directories(dir.at("tmp"));
  // A settings folder of its own: runs in parallel must not share one file.
  fs::create_directories(dir.at("home"));
  // Run until 150 checkpoints exist (or 60 s passed), then ask the player
  // to close as a window manager would.
  const std::string script =
      "'" + std::string(std::getenv("QUENDARO_GAME")) + "' -autotest -runfast -autosnap 1 "
      "-replayinput R.qndkeys '" + game + "' </dev/null >out.txt 2>err.txt & pid=$!; "
      "i=0; while [ $i -lt 3000 ] && kill -0 $pid 2>/dev/null; do "
      "n=$(ls | grep -c '^checkpoint'); [ \"$n\" -ge 150 ] && break; "
      "sleep 0.02; i=$((i+1)); done; "
      "kill -TERM $pid 2>/dev/null; "
      "i=0; while [ $i -lt 300 ] && kill -0 $pid 2>/dev/null; do sleep 0.1; i=$((i+1)); done; "
      "kill -KILL $pid 2>/dev/null; wait $pid";
  fixtures::write_file_bytes(dir.at("run.sh"), script + "\n");
  const CommandRun run =
      run_command("cd '" + dir.path() + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" + dir.at("home") +
                  "' XDG_CONFIG_HOME='" + dir.at("home/.config") + "' bash run.sh");
  const std::string log = read_file(dir.at("g_debug.txt"));
  const std::string all = log + read_file(dir.at("err.txt"));

  EXPECT_TRUE(log.find("Upgrades complete.") != std::string::npos ||
              log.find("rpgfix:") != std::string::npos)
      << all;
  // 255: exit(-1); a leak found by the sanitizer would end it with 1.
  EXPECT_EQ(run.exit_code, 255) << all;
  EXPECT_NE(log.find("Cleaning up and terminating exitcode=-1"), std::string::npos) << all;
  EXPECT_NE(log.find("End."), std::string::npos) << all;
  EXPECT_TRUE(fs::is_empty(dir.at("tmp"))) << "the working copy goes with the run";

  // The last checkpoint is map 0 as map-render draws the upgraded copy;
  // the map is one screen, so the camera stays at (0, 0), and only the
  // hero's box at the starting position may differ.
  const std::vector<std::string> snaps = checkpoints(dir);
  ASSERT_GE(snaps.size(), 100u) << all;
  ASSERT_EQ(run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' map-render '" + game +
                        "' 0 '" + dir.at("map0.bmp") + "' >/dev/null 2>&1")
                .exit_code,
            0);
  const Picture map = load_bmp(dir.at("map0.bmp"));
  const Picture last = load_bmp(snaps.back());
  ASSERT_EQ(map.w, fixtures::kOldMapWide * 20);
  ASSERT_EQ(map.h, fixtures::kOldMapHigh * 20);
  ASSERT_EQ(last.w, 320);
  ASSERT_EQ(last.h, 200);
  const int hero_x = data.gen[102] * 20, hero_y = data.gen[103] * 20;
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool in_hero = x >= hero_x && x < hero_x + 20 && y >= hero_y && y < hero_y + 20;
      if (!in_hero && last.at(x, y) != map.at(x, y)) ++differing;
    }
  EXPECT_EQ(differing, 0) << snaps.back();

  EXPECT_EQ(game_contents(game), before) << "the game as given is never changed";
}

// A 1997 game only ever came as one lumped file; a folder needs the
// "archinym.lmp" that any unlumping writes to be a game at all.
fixtures::GameData format_0_unlumped() {
  fixtures::GameData game = fixtures::format_0_game();
  game.archinym_lmp = game.prefix + "\n";
  return game;
}

const OldGame kOldGames[] = {
    {"format0", fixtures::format_0_game, true},
    {"format0", format_0_unlumped, false},
    {"format3", fixtures::format_3_game, false},
    {"format3", fixtures::format_3_game, true},
    {"lacking_lumps", [] { return fixtures::lacking_lumps_game(true); }, false},
    {"lacking_lumps", [] { return fixtures::lacking_lumps_game(true); }, true},
    {"lacking_palettes", [] { return fixtures::lacking_lumps_game(false); }, false},
    {"lacking_palettes", [] { return fixtures::lacking_lumps_game(false); }, true},
};

INSTANTIATE_TEST_SUITE_P(Games, OldGamePlay, ::testing::ValuesIn(kOldGames), param_name);

}  // namespace
