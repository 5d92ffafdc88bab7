// The player on the framebuffer back end: "quendaro-game -gfx fb" in an Xvfb
// window logs the back end's desktop and information lines (depth, rate,
// driver) while it runs and ends on ESC; with "-nogfx" it runs without any
// window. Skipped when Xvfb or xdotool are missing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/test_files.h"
#include "xvfb_support.h"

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
