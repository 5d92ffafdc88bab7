// The global keys of a real player window: the SDL back end in an Xvfb
// server, keys sent by xdotool, and what they did read back from the
// player's checkpoint screenshots (-autosnap) and its log. Ctrl+F7 opens the
// engine settings, Pause while a recording runs puts up the notice, and
// SIGTERM then ends the player through the orderly exit. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/screen_text.h"
#include "support/test_files.h"
#include "xvfb_support.h"

namespace {

// The first checkpoint from `from` on that shows text, read in colour: the
// tool screens draw on 32-bit pages.
int first_showing(const std::vector<RgbPicture>& shots, const std::string& text, int from = 0) {
  for (int i = std::max(from, 0); i < int(shots.size()); ++i)
    if (!test_support::find_text(shots[size_t(i)], text).empty()) return i;
  return -1;
}

TEST(GlobalKeysXvfb, SettingsScalingAndPauseInARealWindow) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_globalkeys_xvfb"};
  {
    XvfbServer xvfb("1024x768x24", dir.path());
    ASSERT_TRUE(xvfb.ok());
    ASSERT_EQ(run_command("'" + std::string(QUENDARO_ENGINETOOL_PATH) + "' make-game '" + dir.path() +
                          "' >/dev/null")
                  .exit_code,
              0);
    std::filesystem::create_directories(dir.at("home"));
    std::filesystem::create_directories(dir.at("tmp"));
    const std::string x = "DISPLAY=" + xvfb.display() + " xdotool ";
    // Each key is held for a few ticks, so that the player's 60 ticks a
    // second see it however the events fall between them.
    auto tap = [&](const std::string& key) {
      return x + "keydown " + key + "; sleep 0.3; " + x + "keyup " + key + "; sleep 1.2; ";
    };
    auto hold = [&](const std::string& key) { return x + "keydown " + key + "; sleep 0.3; "; };
    auto let_go = [&](const std::string& key) { return x + "keyup " + key + "; sleep 0.3; "; };
    const std::string cmd =
        "cd '" + dir.path() + "' && (HOME='" + dir.at("home") + "' TMPDIR='" + dir.at("tmp") +
        "' SDL_AUDIODRIVER=dummy " + xvfb.env() + "'" + QUENDARO_GAME_PATH +
        "' -log . -autosnap 15 -recordoverlays -recordinput rec.qndkeys demo.rpg >out.txt 2>&1 & pid=$!; "
        "for i in $(seq 600); do grep -q 'setvideomode' g_debug.txt 2>/dev/null && break; sleep 0.1; done; "
        "sleep 3; " + x + "mousemove 512 384; sleep 0.5; " +
        hold("Control_L") + tap("F7") + let_go("Control_L") + tap("Escape") + hold("Shift_L") +
        hold("1") + tap("u") + let_go("1") + let_go("Shift_L") + tap("Pause") + tap("space") +
        "kill -TERM $pid; wait $pid; echo $? >status.txt; exit 0)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  const std::string log = read_file(dir.at("g_debug.txt"));
  std::vector<RgbPicture> shots;
  for (const std::string& f : checkpoints(dir)) shots.push_back(load_rgb(f));
  ASSERT_FALSE(shots.empty()) << log;

  const int settings = first_showing(shots, "Engine Settings");
  EXPECT_GE(settings, 0) << "Ctrl+F7 showed no engine settings\n" << log;
  // The notice waits for a key on a screen of its own, which no checkpoint
  // of the main loop shows; the log keeps it. (Shift+1 U passes through the
  // same window; its overlay message is read in the unit tests.)
  EXPECT_NE(log.find("notification: Replaying/recording is PAUSED"), std::string::npos) << log;

  // The orderly end of a SIGTERM: the fault line, the exit routine's lines,
  // and nothing left in the temporary folder.
  EXPECT_NE(log.find("Aborting due to runtime error 13 (\"termination request\" signal)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Cleaning up and terminating exitcode="), std::string::npos);
  EXPECT_NE(log.find("Deleting tmpdir "), std::string::npos);
  EXPECT_NE(log.find("End."), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.at("tmp")));
}

}  // namespace

namespace {

// A hand-edited settings file asking for a screen of 32767 x 32767 at zoom 2
// (a window SDL 1.2 cannot even compute the size of): the player logs the
// refusal, opens a window of the default 640 x 400, and a SIGTERM sent the
// moment the window is up, while the game is still being opened, ends it
// through the orderly exit within seconds.
TEST(GlobalKeysXvfb, AnAbsurdConfiguredScreenStartsAWindowAndSigtermIsAnsweredAtStartUp) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_absurd_screen_xvfb"};
  {
    XvfbServer xvfb("1024x768x24", dir.path());
    ASSERT_TRUE(xvfb.ok());
    ASSERT_EQ(run_command("'" + std::string(QUENDARO_ENGINETOOL_PATH) + "' make-game '" + dir.path() +
                          "' >/dev/null")
                  .exit_code,
              0);
    std::filesystem::create_directories(dir.at("home/.config/QUENDARO"));
    std::filesystem::create_directories(dir.at("tmp"));
    fixtures::write_file_bytes(dir.at("home/.config/QUENDARO/quendaro_config.ini"),
                               "gfx.resolution_w = 32767\r\ngfx.resolution_h = 32767\r\ngfx.zoom = 2\r\n");
    const std::string cmd =
        "cd '" + dir.path() + "' && (HOME='" + dir.at("home") + "' XDG_CONFIG_HOME='" + dir.at("home/.config") +
        "' TMPDIR='" + dir.at("tmp") + "' SDL_AUDIODRIVER=dummy " + xvfb.env() + "'" + QUENDARO_GAME_PATH +
        "' -log . demo.rpg >out.txt 2>&1 & pid=$!; "
        "for i in $(seq 600); do grep -q 'created screensurface' g_debug.txt 2>/dev/null && break; sleep 0.05; done; "
        "DISPLAY=" + xvfb.display() + " xwininfo -root -tree >windows.txt; "
        "kill -TERM $pid; start=$(date +%s); "
        "for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
        "echo $(( $(date +%s) - start )) >seconds.txt; kill -0 $pid 2>/dev/null && kill -KILL $pid; "
        "wait $pid; exit 0)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_NE(log.find("Setting gfx.resolution_w = 32767 is outside 10 to 1280; using 320"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Setting gfx.resolution_h = 32767 is outside 10 to 960; using 200"), std::string::npos)
      << log;
  EXPECT_NE(log.find("gfx_sdl: created screensurface size=640*400"), std::string::npos) << log;
  EXPECT_NE(read_file(dir.at("windows.txt")).find("640x400"), std::string::npos) << read_file(dir.at("windows.txt"));
  EXPECT_NE(log.find("Aborting due to runtime error 13 (\"termination request\" signal)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Cleaning up and terminating exitcode="), std::string::npos) << log;
  EXPECT_LE(std::stoi(read_file(dir.at("seconds.txt"))), 10) << log;
  EXPECT_TRUE(std::filesystem::is_empty(dir.at("tmp")));
}

}  // namespace

namespace {

std::vector<std::string> mode_set_lines(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = log.find("setvideomode "); at != std::string::npos; at = log.find("setvideomode ", at + 1))
    lines.push_back(log.substr(at, log.find('\r', at) - at));
  return lines;
}

// The window is made again only when its mode changes: no two mode sets in
// a row ask for the same mode, from start-up to the map. Opening and closing
// the debug menu makes the window resizable and fixed again (tool screens
// may be resized), two mode sets, and the X window stays the same one, in the
// same place, at the same size.
TEST(GlobalKeysXvfb, TheWindowIsMadeAgainOnlyWhenItsModeChanges) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_mode_sets_xvfb"};
  {
    XvfbServer xvfb("1024x768x24", dir.path());
    ASSERT_TRUE(xvfb.ok());
    ASSERT_EQ(run_command("'" + std::string(QUENDARO_ENGINETOOL_PATH) + "' make-game '" + dir.path() +
                          "' >/dev/null")
                  .exit_code,
              0);
    std::filesystem::create_directories(dir.at("home"));
    std::filesystem::create_directories(dir.at("tmp"));
    const std::string x = "DISPLAY=" + xvfb.display() + " xdotool ";
    auto tap = [&](const std::string& key) {
      return x + "keydown " + key + "; sleep 0.3; " + x + "keyup " + key + "; sleep 1.5; ";
    };
    const std::string windows = "DISPLAY=" + xvfb.display() + " xwininfo -root -tree | grep 'QUENDARO' ";
    const std::string cmd =
        player_in_background(dir.path(), xvfb, QUENDARO_GAME_PATH, "-log . demo.rpg") +
        "sleep 3; " + tap("Return") + "sleep 1; cp g_debug.txt before.txt; " + windows + ">window_before.txt; " +
        tap("F8") + windows + ">window_menu.txt; " + tap("Escape") + "cp g_debug.txt after.txt; " + windows +
        ">window_after.txt; kill -TERM $pid; wait $pid; exit 0)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  const std::vector<std::string> start = mode_set_lines(read_file(dir.at("before.txt")));
  ASSERT_FALSE(start.empty()) << read_file(dir.at("before.txt"));
  for (size_t i = 1; i < start.size(); ++i) EXPECT_NE(start[i], start[i - 1]) << "a mode set again as it was";

  const std::vector<std::string> all = mode_set_lines(read_file(dir.at("after.txt")));
  ASSERT_EQ(all.size(), start.size() + 2) << read_file(dir.at("after.txt"));
  EXPECT_NE(all[start.size()].find(" resizable=-1 "), std::string::npos) << all[start.size()];
  EXPECT_NE(all[start.size() + 1].find(" resizable=0 "), std::string::npos) << all[start.size() + 1];

  const std::string before = read_file(dir.at("window_before.txt"));
  ASSERT_NE(before.find("QUENDARO"), std::string::npos) << before;
  EXPECT_EQ(read_file(dir.at("window_menu.txt")), before);
  EXPECT_EQ(read_file(dir.at("window_after.txt")), before);
}

}  // namespace
