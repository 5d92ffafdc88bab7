/*
 * Runs the player on a freshly written demo game and keeps its screenshots and log for the test to
 * compare with separately rendered maps.
 */
#include "support_demo_replay.h"

#include <cstdlib>

#include "fixtures/demo_game.h"

void DemoReplay::SetUp() { ASSERT_TRUE(fixtures::write_demo_game(dir.path())); }

void DemoReplay::play(const test_support::KeyRecording& keys, int snaps, const std::string& options) {
  test_support::PlayerRunOptions o;
  o.game = dir.at("demo.rpgdir");
  o.options = (options.empty() ? "" : options + " ") + "-autotest -runfast";
  // Keys cover 40 ticks more than the screenshots asked for: 10 snaps get 50 ticks of records.
  o.keys = keys.bytes_every_tick(snaps + 40);
  o.autosnap = 1;
  o.until_checkpoints = snaps;
  run.reset();
  run.emplace(dir, o);
  frames = run->frames();
  log = run->log;
  ASSERT_GE(int(frames.size()), snaps) << log;
}

Picture DemoReplay::map_render(int map) {
  const std::string out = dir.at("map" + std::to_string(map) + ".bmp");
  run_command("'" + std::string(std::getenv("ENGINETOOL")) + "' map-render '" + dir.at("demo.rpgdir") + "' " +
              std::to_string(map) + " '" + out + "' >/dev/null 2>&1");
  return load_bmp(out);
}
