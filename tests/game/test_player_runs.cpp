// The player run from outside: version and help, the start-up log of a run
// without a game, the end of a run that cannot reach the editor, and that
// no run leaves its temporary folder behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using test_support::PlayerRun;

// Runs the player in dir with its temporary folders in dir/tmp and only
// these arguments; stdout and stderr are kept apart.
PlayerRun run_player(const fixtures::TempDir& dir, const std::string& args) {
  test_support::PlayerRunOptions o;
  o.options = args;
  return PlayerRun(dir, o);
}

bool tmp_is_empty(const fixtures::TempDir& dir) { return fs::is_empty(dir.at("tmp")); }

std::vector<std::string> split_crlf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (;;) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

TEST(PlayerRuns, VersionAndHelpEndWithZeroAndLeaveNoTemporaryFolder) {
  fixtures::TempDir dir("qnd_player_v");
  PlayerRun version = run_player(dir, "-v");
  EXPECT_EQ(version.run.exit_code, 0) << version.err;
  EXPECT_NE(version.err.find("QUENDARO Game wip "), std::string::npos) << version.err;
  EXPECT_TRUE(tmp_is_empty(dir));

  PlayerRun help = run_player(dir, "--help");
  EXPECT_EQ(help.run.exit_code, 0) << help.err;
  EXPECT_TRUE(tmp_is_empty(dir));
  std::vector<std::string> lines = split_crlf(help.err);
  ASSERT_GE(lines.size(), 39u) << help.err;
  EXPECT_EQ(lines[0],
            "Usage: quendaro-game [options] [.rpg or .rpgdir or initial browser directory]");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "If a file named quendaro_arguments.txt exists in the current directory then");
  EXPECT_EQ(lines[5], "-? -h -help         Display this help screen");
  EXPECT_EQ(lines[13],
            "-errlvl [level]     Override script error suppression level (4 default, 3 hide "
            "warnings, 5 hide all but corruption/bugs)");
  EXPECT_EQ(lines[23],
            "-maxfps fps         The maximum frames-per-second before starting to skip frames "
            "(default 60)");
  EXPECT_EQ(lines[29], "-gfx backendname    Select graphics backend. This build supports:");
  EXPECT_EQ(lines[30], std::string(22, ' ') + "sdl fb (tried in that order)");
  EXPECT_EQ(lines[37], "-w -windowed        Start in windowed mode (default)");
  EXPECT_EQ(lines[38],
            " Backend-specific options for gfx_sdl: (use -gfx XYX -help to see others)");
}

TEST(PlayerRuns, ARunWithoutAGameLogsItsStartUpInOrderAndEnds) {
  fixtures::TempDir dir("qnd_player_nogame");
  fixtures::write_file_bytes(dir.at("quendaro_arguments.txt"), "-autosnap\n5\n");
  fixtures::write_file_bytes(dir.at("notes.txt"), "not a game");
  // The notices of the three arguments that are no game (an option nobody
  // takes, a path to nothing, a file) each wait for a key (the first three
  // ESCs); no game named, the game browser opens, and the fourth ESC ends
  // the run.
  fixtures::write_file_bytes(dir.at("esc.qndkeys"),
                             test_support::KeyRecording().presses({{5, 1}, {12, 1}, {19, 1}, {26, 1}}).bytes());
  PlayerRun r = run_player(dir, "-replayinput esc.qndkeys -scriptlog -nosuch x notes.txt");
  EXPECT_EQ(r.run.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("No game to play: name a .rpg file or a .rpgdir folder on the command line"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> in_order = {
      "----Starting QUENDARO Game----",
      "-20",  // the date, month-day-year
      "sysinfo: ",
      "exepath: ",
      "orig_dir: " + dir.path() + "\r\n",
      "curdir: " + dir.path() + "\r\n",
      "config: ",
      "Reading additional commandline arguments from " + dir.path() + "/quendaro_arguments.txt",
      "! Autosnap mode enabled every 5 ticks",
      "! Unrecognised commandline argument -nosuch ignored",
      "! Game not found: x (no such file or folder); ignored",
      "! notes.txt is not a game (a game is a .rpg file or a .rpgdir folder); ignored",
      "! No game to play: name a .rpg file or a .rpgdir folder on the command line",
      "Cleaning up and terminating exitcode=0",
      "Deleting tmpdir " + dir.at("tmp") + "/quendaro",
      "End.",
  };
  size_t at = 0;
  for (const std::string& part : in_order) {
    size_t found = r.log.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << part << "\n" << r.log;
    at = found + part.size();
  }
  EXPECT_TRUE(tmp_is_empty(dir));
}

TEST(PlayerRuns, AnEditorChannelThatCannotBeOpenedEndsWithTen) {
  fixtures::TempDir dir("qnd_player_channel");
  PlayerRun r = run_player(dir, "-from_Vantor " + dir.at("no_such_channel"));
  EXPECT_EQ(r.run.exit_code, 10) << r.err;
  EXPECT_NE(r.log.find("Failed to open channel '" + dir.at("no_such_channel") + "'"),
            std::string::npos)
      << r.log;
  EXPECT_TRUE(tmp_is_empty(dir));
}

TEST(PlayerRuns, EmbeddedFileCommandsLeaveNoTemporaryFolder) {
  fixtures::TempDir dir("qnd_player_embeds");
  EXPECT_EQ(run_player(dir, "-list-embeds").run.exit_code, 0);
  EXPECT_TRUE(tmp_is_empty(dir));
  EXPECT_EQ(run_player(dir, "-dump-embed nothing.txt").run.exit_code, 1);
  EXPECT_TRUE(tmp_is_empty(dir));
}

}  // namespace
