// The emergency exit in a real player window: a new-game script loops for
// ever without waiting, and Page Up + Page Down held with Esc pressed ends
// the player from inside it (the interpreter's own poll of the keys, not a
// frame loop's). Before the chord the user switched to full screen and back
// with Alt+Enter: the exit keeps that switch in the game's settings file,
// and the window's zoom and size stay the user's in the global settings
// file, not the automatic zoom the game chose for itself. Skipped when Xvfb
// or xdotool are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "backends/xvfb_support.h"
#include "debug/support_demo_variants.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"

using namespace fixtures::qs;

namespace {

// A new-game script that waits 90 ticks on the map, traces "looping" and
// then counts in global 10 for ever; the demo map's each-step and NPC
// scripts do nothing.
void write_looping_game(const fixtures::TempDir& dir) {
  fixtures::ScriptSource s;
  s.id = 1;
  s.name = "endless";
  s.strings = {"looping"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(s.strings);
  s.root = do_({wait(90), cmd(466, {n(at[0]), n(1)}),
                while_(n(1), do_({writeglobal(n(10), add(g(10), n(1)))}))});
  write_demo_variant(dir, demo_scripts_with(s), {});
}

TEST(EmergencyExitXvfb, TheChordInsideALoopingScriptKeepsTheUsersSettings) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_emergency_exit_xvfb"};
  write_looping_game(dir);
  const std::string config_dir = dir.at("home/.config/QUENDARO");
  std::filesystem::create_directories(config_dir);
  std::filesystem::create_directories(dir.at("tmp"));
  const std::string global_config = config_dir + "/quendaro_config.ini";
  const std::string game_config = config_dir + "/demo/gameconfig.ini";
  fixtures::write_file_bytes(global_config, "gfx.zoom = 2\r\n");
  {
    // 1280 x 1024: the game's own automatic zoom is 3 there.
    XvfbServer xvfb("1280x1024x24", dir.path());
    ASSERT_TRUE(xvfb.ok());
    const std::string x = "DISPLAY=" + xvfb.display() + " xdotool ";
    const std::string cmd =
        player_in_background(dir.path(), xvfb, QUENDARO_GAME_PATH, "-log . demo.rpgdir") +
        "sleep 3; " + x + "keydown Return; sleep 0.3; " + x + "keyup Return; sleep 0.5; "
        // On the map, while the script waits: Alt+Enter twice, to full
        // screen and back (each switch also lets go of every key held).
        + x + "keydown Alt_L keydown Return keyup Return keydown Return keyup Return keyup Alt_L; "
        "for i in $(seq 600); do grep -q 'TRACE: looping' g_debug.txt 2>/dev/null && break; sleep 0.05; done; "
        // Within the loop's first 1.1 s, which no poll of the keys
        // interrupts (the first poll after it only drains): Page Up and Page
        // Down held. Then Esc.
        + x + "keydown Prior keydown Next; sleep 3; " + x + "keydown Escape; "
        "for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
        "kill -0 $pid 2>/dev/null && kill -KILL $pid; wait $pid; echo $? >status.txt; " +
        x + "keyup Escape keyup Next keyup Prior; exit 0)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  const std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_EQ(read_file(dir.at("status.txt")), "0\n") << log;
  EXPECT_NE(log.find("TRACE: looping"), std::string::npos) << log;
  EXPECT_NE(log.find("setvideomode zoom=3"), std::string::npos) << "the game's automatic zoom\n" << log;
  // The interpreter's poll ended the run, not a frame loop's keys (exit -1),
  // nor the stuck-script dialog.
  EXPECT_EQ(log.find("received interruption"), std::string::npos) << log;
  EXPECT_NE(log.find("Cleaning up and terminating exitcode=0"), std::string::npos) << log;
  EXPECT_NE(log.find("write " + game_config + " : game.gfx.fullscreen = 0"), std::string::npos) << log;
  EXPECT_EQ(read_file(game_config), "game.gfx.fullscreen = NO\r\n");
  EXPECT_EQ(read_file(global_config), "gfx.zoom = 2\r\n") << "the game's zoom 3 is not the user's";
}

}  // namespace
