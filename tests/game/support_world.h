// A small map set up in process for the map-world tests: a size, a pass map
// of open tiles, the map data words all 0, one hero in the party at a tile,
// NPC definitions and an empty NPC table. Undone when the fixture ends.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

struct NPCInst;
struct NPCDef;

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A wide x high map (cropped unless wrap) of open tiles.
  void make_map(int wide, int high, bool wrap = false);
  // The pass-map byte of a tile.
  void set_pass(int x, int y, uint8_t bits);
  uint8_t& pass(int x, int y);
  // A wall on side d (0 up .. 3 left) of the tile and the facing side of its
  // neighbour.
  void wall_between(int x, int y, int d);
  // Parties of `heroes` heroes (slots 0..heroes-1), the leader on a tile.
  void party_at(int tile_x, int tile_y, int dir = 2, int heroes = 1);
  // Local definition n (grown as needed), all words 0 but speed 4.
  NPCDef& def(int n);
  // Instance slot of definition n on a tile.
  NPCInst& place(int slot, int def_n, int tile_x, int tile_y, int dir = 2);
  void suspend(int bit, bool on = true);
  void option(int bit, bool on = true);
};
