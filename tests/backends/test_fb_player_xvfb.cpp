// The player on the framebuffer back end: "quendaro-game -gfx fb" in an Xvfb
// window logs the back end's desktop and information lines (depth, rate,
// driver) while it runs and ends on ESC; the cursor a game script hides and
// shows again is hidden and shown in the window, read from the X server,
// with no "(BUG)" line in the log; with "-nogfx" it runs without any window.
// Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "support/test_files.h"
#include "xvfb_support.h"

#ifdef QUENDARO_HAVE_XFIXES
// Last: Xlib's macros (None, Bool, Status) would otherwise meet the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(FbPlayer, LogsTheBackEndsInformationLineAndEndsOnEsc) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  const auto dir = std::filesystem::temp_directory_path() / ("fbplayer_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  {
    XvfbServer xvfb("1024x768x24", dir);
    ASSERT_TRUE(xvfb.ok());
    const std::string log = (dir / "g_debug.txt").string(), seen = (dir / "seen.txt").string();
    // The log is read while the player shows its window: a clean exit
    // deletes a log without errors.
    std::string cmd = "cd " + dir.string() + " && (" + xvfb.env() + "\"" + std::getenv("QUENDARO_GAME") +
                      "\" -gfx fb >out.txt 2>&1 & pid=$!; for i in $(seq 300); do grep -q 'driver' " + log +
                      " 2>/dev/null && break; sleep 0.1; done; sleep 0.5; cp " + log + " " + seen +
                      "; DISPLAY=" + xvfb.display() + " xdotool keydown Escape; sleep 0.3; DISPLAY=" +
                      xvfb.display() + " xdotool keyup Escape; wait $pid; echo $? >status.txt; exit 0)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = read_all(seen);
    EXPECT_NE(text.find("Initialising gfx_fb..."), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("gfx_fb: desktop size=1024\\*768 screen bitdepth=(24|32) refreshrate=0")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("gfx_fb (8|32)bpp, 0Hz, x11 driver"))) << text;
    EXPECT_NE(text.find("Starting IO polling thread"), std::string::npos) << text;
    EXPECT_EQ(read_all(dir / "status.txt"), "0\n") << read_all(dir / "out.txt");
  }
  std::filesystem::remove_all(dir);
}

#ifdef QUENDARO_HAVE_XFIXES
// Whether the X server draws a pointer at all now: some pixel of the cursor
// it shows is not fully transparent. Nothing when the server cannot tell.
std::optional<bool> pointer_drawn(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return std::nullopt;
  std::optional<bool> drawn;
  int event_base = 0, error_base = 0;
  if (XFixesQueryExtension(x, &event_base, &error_base)) {
    if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
      drawn = false;
      for (int i = 0; i < int(image->width) * int(image->height); ++i)
        if ((image->pixels[i] >> 24) & 0xFF) drawn = true;
      XFree(image);
    }
  }
  XCloseDisplay(x);
  return drawn;
}

bool eventually(const std::function<bool()>& done, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.2) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

// The cursor goes through the framebuffer back end's own guard: the game's
// changes reach the window, and nothing is reported re-entered. The new game
// hides the cursor, and two seconds later shows it again.
TEST(FbPlayer, TheCursorAScriptHidesAndShowsIsHiddenAndShownInTheWindow) {
  if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
  fixtures::TempDir dir{"qnd_fb_cursor"};
  using namespace fixtures::qs;
  fixtures::ScriptSource cursor;
  cursor.id = 5;
  cursor.name = "cursor";
  cursor.root = do_({cmd(602), wait(120), cmd(601)});   // hide; 2 s; show
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({cursor});
  fixtures::set_demo_gen_words(lumps, {{41, int16_t(cursor.id)}});   // the new-game script
  ASSERT_TRUE(fixtures::write_lumped_file(dir.at("demo.rpg"), lumps));
  std::filesystem::create_directories(dir.at("home"));
  XvfbServer xvfb("1024x768x24", dir.path());
  ASSERT_TRUE(xvfb.ok());
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && { " + xvfb.env() + "SDL_AUDIODRIVER=dummy HOME='" +
                         dir.at("home") + "' \"" + std::getenv("QUENDARO_GAME") +
                         "\" -gfx fb -log . demo.rpg >out.txt 2>&1 & echo $! >player.pid; }")
                            .c_str()),
            0);
  struct EndPlayer {
    std::string pid;
    ~EndPlayer() { std::system(("kill $(cat '" + pid + "') 2>/dev/null; sleep 1").c_str()); }
  } end_player{dir.at("player.pid")};
  const std::string log = dir.at("g_debug.txt");
  // The game's window settings are applied last before its title.
  ASSERT_TRUE(eventually([&] { return read_file(log).find("genRungameFullscreenIndependent") != std::string::npos; },
                         60))
      << read_file(log);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::string x = "DISPLAY=" + xvfb.display() + " xdotool ";
  std::system((x + "mousemove 512 384").c_str());   // over the window, in the middle of the screen
  ASSERT_TRUE(eventually([&] { return pointer_drawn(xvfb.display()).has_value(); }, 10))
      << "the server tells nothing of its cursor";

  // At the title, in a window: the default shows it.
  EXPECT_TRUE(eventually([&] { return pointer_drawn(xvfb.display()) == true; }, 20)) << read_file(log);
  std::system((x + "keydown Return; sleep 0.3; " + x + "keyup Return").c_str());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return read_file(log).find("Walkabout") != std::string::npos; }, 20))
      << "no new game\n" << read_file(log);
  EXPECT_TRUE(eventually([&] { return pointer_drawn(xvfb.display()) == false; }, 20))
      << "the script's hide never reached the window\n" << read_file(log);
  const double hidden_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(eventually([&] { return pointer_drawn(xvfb.display()) == true; }, 20))
      << "nor its show\n" << read_file(log);
  const std::string text = read_file(log);
  EXPECT_EQ(text.find("(BUG)"), std::string::npos) << text;
  std::printf("cursor drawn at the title, hidden %.1f s after Enter, shown again after the script's wait; "
              "%zu log lines, none with (BUG)\n",
              hidden_at, size_t(std::count(text.begin(), text.end(), '\n')));
}
#endif

TEST(FbPlayer, NogfxRunsWithoutAWindow) {
  const auto dir = std::filesystem::temp_directory_path() / ("fbnogfx_" + std::to_string(get_process_id()));
  std::filesystem::create_directories(dir);
  // No display at all: only a back end without a window can start.
  CommandRun r = run_command("cd " + dir.string() + " && env -u DISPLAY SDL_VIDEODRIVER=x11 \"" +
                             std::string(std::getenv("QUENDARO_GAME")) + "\" -gfx fb -nogfx 2>&1");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Headless, and with no game named it ends at once.
  EXPECT_EQ(r.out,
            "Running headless\nNo game to play: name a .rpg file or a .rpgdir folder on the command line\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
