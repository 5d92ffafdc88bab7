// The demo game played headless from outside with a checkpoint screenshot
// every tick, against map-render's picture of a map.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "support/checkpoints.h"
#include "support/player_replay.h"

class DemoReplay : public ::testing::Test {
 protected:
  // Writes the demo game into the folder.
  void SetUp() override;
  // Plays the keys (a record every tick, so that held keys stay down) with
  // the player options until `snaps` screenshots exist, and loads them. The
  // run's files stay until the test ends.
  void play(const test_support::KeyRecording& keys, int snaps, const std::string& options = "");
  // Map `map` of the demo game as enginetool's map-render draws it.
  Picture map_render(int map);

  fixtures::TempDir dir{"qnd_demo_replay"};
  std::optional<test_support::PlayerRun> run;
  std::vector<Picture> frames;
  std::string log;
};
