// What the player reports as it ends, with data that is not damaged: no
// leak lines (the exit routine lets go of what the game holds before its
// checks), and a notice given before any display exists goes to the log.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/player_replay.h"

namespace {

constexpr uint8_t kEnterScancode = 28;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void expect_no_leak_lines(const std::string& log) {
  EXPECT_FALSE(has(log, "sprite cache leak")) << log;
  EXPECT_FALSE(has(log, "Palette16 leak")) << log;
}

TEST(ShutdownReports, ClosingAtTheTitleOrOnTheMapLogsNoLeaks) {
  struct Case {
    const char* what;
    test_support::KeyRecording keys;
    int snaps;
  };
  const Case cases[] = {
      {"at the title", test_support::KeyRecording().mark(30), 15},
      {"on the map", test_support::KeyRecording().press(20, kEnterScancode).mark(120), 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::TempDir dir{"qnd_shutdown"};
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    test_support::PlayerRunOptions o;
    o.game = "demo.rpgdir";
    o.keys = c.keys.bytes();
    o.autosnap = 1;
    o.until_checkpoints = c.snaps;
    test_support::PlayerRun run(dir, o);
    ASSERT_TRUE(has(run.log, "End.")) << run.log;
    expect_no_leak_lines(run.log);
  }
}

}  // namespace
