// A small game "playing" from a test's folder for the save tests: 41 maps
// (map 5 with the position offset (1, 0), map 6 with (3, 0), map 7 with (2, 0)), four shops,
// three elements, levels to 99, and the save folder in the test's folder.
// Reports of the save readers are read back from the debug log.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/lumps.h"
#include "support/game_folder.h"

namespace Reload {
struct Doc;
struct Node;
}

class SaveGameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The running game as a new save document (freed by the caller).
  Reload::Doc* save_document();
  // Reads doc into the game with slot 0's labels; the reports it gave,
  // each without the "Save slot 0: " in front.
  std::vector<std::string> load_reports(Reload::Node* root);
  // The log lines written since the last call of mark().
  void mark();
  std::string log_since_mark();
  // A game in progress with something in every node.
  void fill_game();
  // game.veh with vehicle's record of that speed and elevation 8 (the
  // records before it all zero).
  void write_vehicle_lump(int vehicle, int speed);
  // game.sho: the four shops' last stuff slots, one shop's its own.
  void write_shops(int16_t last_slot, int shop = -1, int16_t shop_last_slot = 0);

  fixtures::TempDir dir{"qnd_save"};
  std::unique_ptr<GameInFolder> game;
  size_t log_mark = 0;
};
