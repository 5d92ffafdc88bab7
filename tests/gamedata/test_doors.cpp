// Doors and door links: the ".dox" blocks and the link lumps as read, the
// one-door reader with its bounds, and the lookup of the link a door
// follows under its tag conditions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "fixtures/lumps.h"
#include "fixtures/zone_door_lumps.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"
#include "gamedata/maps/maplumpname.h"
#include "storage/filelayer.h"
#include "support/log_capture.h"

namespace {

using fixtures::DoxDoor;
using fixtures::LinkWords;

class Doors : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_prefix = game_lump_prefix;
    saved_workingdir = workingdir;
    saved_gen0 = gen[0];
    saved_tags = tag_bits;
    game_lump_prefix = dir.at("game");
    workingdir = dir.path() + "/";
    tag_bits.assign(1001, 0);
    gen[0] = 3;   // maps 0..3
  }
  void TearDown() override {
    really_close_lazy_files();
    game_lump_prefix = saved_prefix;
    workingdir = saved_workingdir;
    gen[0] = saved_gen0;
    tag_bits = saved_tags;
    doors_current_map = 0;
    current_map_doors = MapDoors{};
    cats = {};
    keep_vehicle_on_entry = false;
    random_battle_countdown = 0;
  }
  void write_dox(const std::vector<DoxDoor>& doors, int maps = 4) {
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(game_lump_prefix + ".dox", fixtures::dox_bytes(maps, doors)));
  }
  void write_links(int map, const std::vector<LinkWords>& links) {
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(maplumpname(map, "d"), fixtures::door_link_bytes(links)));
  }
  fixtures::TempDir dir{"qnd_doors"};
  LogCapture log;
  std::string saved_prefix, saved_workingdir;
  int32_t saved_gen0 = 0;
  std::vector<int32_t> saved_tags;
};

TEST_F(Doors, DoorBlocksAreReadPerMap) {
  write_dox({{2, 5, 17, 9, 1}, {2, 6, -3, 0, 0}, {2, 99, 40, 5, 1}, {1, 5, 1, 1, 1}});
  MapDoors doors{};
  doors[7] = Door{11, 12, -1};
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", doors, 2), 0);
  EXPECT_EQ(doors[5].x, 17);
  EXPECT_EQ(doors[5].y, 8);
  EXPECT_EQ(doors[5].exists, -1);
  EXPECT_EQ(doors[6].x, -3);
  EXPECT_EQ(doors[6].y, -1);   // a stored 0 is row -1
  EXPECT_EQ(doors[6].exists, 0);
  EXPECT_EQ(doors[99].y, 4);
  EXPECT_EQ(doors[7].exists, 0);   // every door of the block is replaced
  EXPECT_EQ(doors[7].y, -1);

  // A block past the end of the lump reads as zeros.
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", doors, 9), 0);
  EXPECT_EQ(doors[5].exists, 0);

  MapDoors untouched{};
  untouched[0] = Door{4, 4, -1};
  EXPECT_NE(DeserializeDoors(dir.at("none.dox"), untouched, 0), 0);
  EXPECT_EQ(untouched[0].x, 4);
  EXPECT_EQ(untouched[0].exists, -1);
}

// Unknown bits are reported once per run, so this is the only test that
// loads them.
TEST_F(Doors, UnknownDoorBitsShowOneErrorPerRun) {
  write_dox({{0, 1, 2, 3, 3}, {1, 0, 2, 3, 0x8001}, {1, 1, 0, 0, 2}});
  MapDoors doors{};
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", doors, 0), 0);
  EXPECT_EQ(doors[1].exists, -1);
  EXPECT_EQ(log.count("A door has unknown bits 3. Game data is corrupt or unsupported"), 1);
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", doors, 1), 0);
  EXPECT_EQ(doors[0].exists, -1);
  EXPECT_EQ(doors[1].exists, 0);
  EXPECT_EQ(log.count("A door has unknown bits"), 1);
}

TEST_F(Doors, LinkLumpsAreReadAsFiveArrays) {
  write_links(1, {{3, 4, 2, 10, -11}, {}, {99, 0, 300, -1, 1}});
  MapDoorLinks links{};
  DeserializeDoorLinks(maplumpname(1, "d"), links);
  EXPECT_EQ(links[0].source, 3);
  EXPECT_EQ(links[0].dest, 4);
  EXPECT_EQ(links[0].dest_map, 2);
  EXPECT_EQ(links[0].tag1, 10);
  EXPECT_EQ(links[0].tag2, -11);
  EXPECT_EQ(links[2].dest_map, 300);
  EXPECT_EQ(links[2].tag1, -1);
  EXPECT_EQ(links[199].source, 0);

  // A short lump reads zeros where it ends.
  really_close_lazy_files();
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("short.d"), fixtures::door_link_bytes({{5, 6, 7, 8, 9}}).substr(0, 100)));
  links[1].source = 42;
  DeserializeDoorLinks(dir.at("short.d"), links);
  EXPECT_EQ(links[0].source, 5);
  EXPECT_EQ(links[0].dest, 0);
  EXPECT_EQ(links[1].source, 0);

  MapDoorLinks kept{};
  kept[0].dest = 8;
  DeserializeDoorLinks(dir.at("missing.d"), kept);
  EXPECT_TRUE(log.contains("couldn't load " + dir.at("missing.d")));
  EXPECT_EQ(kept[0].dest, 8);
}

TEST_F(Doors, OneDoorIsReadFromItsOwnOffsets) {
  // Door 5 of map 2: x at 1210, y + 1 at 1410, bits at 1610.
  std::string bytes = fixtures::dox_bytes(4, {});
  bytes[1210] = 9;
  bytes[1410] = 1;
  bytes[1610] = 1;
  really_close_lazy_files();
  ASSERT_TRUE(fixtures::write_file_bytes(game_lump_prefix + ".dox", bytes));
  Door door{};
  ASSERT_TRUE(read_one_door(door, 2, 5));
  EXPECT_EQ(door.x, 9);
  EXPECT_EQ(door.y, 0);
  EXPECT_EQ(door.exists, -1);

  struct Case {
    int map, doornum;
  };
  for (const Case c : {Case{2, -1}, Case{2, 100}, Case{-1, 0}, Case{4, 0}}) {
    Door d{7, 7, -1};
    EXPECT_FALSE(read_one_door(d, c.map, c.doornum)) << c.map << "/" << c.doornum;
    EXPECT_EQ(d.x, 7);
  }
  really_close_lazy_files();
  std::remove((game_lump_prefix + ".dox").c_str());
  EXPECT_FALSE(read_one_door(door, 2, 5));
}

TEST_F(Doors, TheFirstLinkWhoseTagsPassIsFollowed) {
  doors_current_map = 1;
  current_map_doors[4] = Door{3, 3, -1};
  current_map_doors[6] = Door{3, 3, 0};
  write_links(1, {{2, 9, 9, 0, 0},
                  {4, 1, 2, 20, 0},      // tag 20 is off
                  {4, 2, 3, 0, -21},     // tag 21 must be off: it is
                  {4, 3, 0, 0, 0}});
  DoorLink link{};
  ASSERT_TRUE(find_doorlink(link, 4));
  EXPECT_EQ(link.dest, 2);
  EXPECT_EQ(link.dest_map, 3);

  set_tag(20, 1);
  ASSERT_TRUE(find_doorlink(link, 4, 1));
  EXPECT_EQ(link.dest, 1);

  set_tag(20, 0);
  set_tag(21, 1);
  ASSERT_TRUE(find_doorlink(link, 4));
  EXPECT_EQ(link.dest, 3);

  link = DoorLink{};
  EXPECT_FALSE(find_doorlink(link, 6));   // not placed
  EXPECT_FALSE(find_doorlink(link, 5));   // placed nowhere
  EXPECT_EQ(link.dest, 0);
  EXPECT_FALSE(find_doorlink(link, 100));
  EXPECT_FALSE(find_doorlink(link, -1, 2));
  EXPECT_TRUE(log.contains("Tried to lookup out-of-range door 100 on map 1"));
  EXPECT_TRUE(log.contains("Tried to lookup out-of-range door -1 on map 2"));
}

TEST_F(Doors, AnotherMapsDoorIsReadAloneFromItsLumps) {
  doors_current_map = 0;
  current_map_doors[2] = Door{1, 1, 0};   // absent here, placed on map 3
  write_dox({{3, 2, 5, 6, 1}});
  write_links(3, {{2, 7, 0, 0, 0}});
  write_links(0, {{2, 8, 1, 0, 0}});
  DoorLink link{};
  ASSERT_TRUE(find_doorlink(link, 2, 3));
  EXPECT_EQ(link.dest, 7);
  EXPECT_EQ(current_map_doors[2].exists, 0);
  EXPECT_FALSE(find_doorlink(link, 2));
  EXPECT_FALSE(find_doorlink(link, 2, 9));   // beyond the game's last map

  // Without a link lump the zeroed table is scanned: door 0 then leads to
  // door 0 of map 0.
  write_dox({{3, 0, 5, 6, 1}});
  really_close_lazy_files();
  std::remove(maplumpname(3, "d").c_str());
  ASSERT_TRUE(find_doorlink(link, 0, 3));
  EXPECT_EQ(link.dest_map, 0);
  EXPECT_TRUE(log.contains("couldn't load " + maplumpname(3, "d")));
}

TEST_F(Doors, GoingThroughADoorChangesMapAndPlacesTheLeader) {
  write_dox({{1, 4, 2, 2, 1}, {1, 8, 9, 9, 1}, {1, 9, 6, 3, 1}, {2, 5, 7, 4, 1}});
  doors_current_map = 1;
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", current_map_doors, 1), 0);
  write_links(1, {{4, 5, 2, 0, 0}, {8, 9, 1, 0, 0}, {9, 150, 2, 0, 0}, {9, 1, 7, 0, 0}});
  keep_vehicle_on_entry = true;
  random_battle_countdown = -5;

  ASSERT_TRUE(usedoor(4, true));
  EXPECT_EQ(doors_current_map, 2);
  EXPECT_FALSE(keep_vehicle_on_entry);
  EXPECT_EQ(cats[0].x, 140);
  EXPECT_EQ(cats[0].y, 60);
  EXPECT_EQ(current_map_doors[5].exists, -1);
  EXPECT_EQ(current_map_doors[4].exists, 0);   // map 2's table now
  EXPECT_GE(random_battle_countdown, 40);
  EXPECT_LE(random_battle_countdown, 160);

  // A door of map 2 without a link: nothing changes.
  random_battle_countdown = -5;
  EXPECT_FALSE(usedoor(5, false));
  EXPECT_EQ(doors_current_map, 2);
  EXPECT_EQ(random_battle_countdown, -5);

  // A door leading to the same map: map preparation keeps the vehicle for
  // that one entry, then clears the request.
  doors_current_map = 1;
  ASSERT_EQ(DeserializeDoors(game_lump_prefix + ".dox", current_map_doors, 1), 0);
  ASSERT_TRUE(usedoor(8, false));
  EXPECT_EQ(doors_current_map, 1);
  EXPECT_FALSE(keep_vehicle_on_entry);
  EXPECT_EQ(prevmap, 1);
  EXPECT_EQ(cats[0].x, 120);
  EXPECT_EQ(cats[0].y, 40);

  // Door 9's first link names door 150, the second map 7 (beyond gen[0]):
  // refused without a change.
  EXPECT_FALSE(usedoor(9, false));
  EXPECT_TRUE(log.contains("usedoor: door 9 leads to bad door 150 on map 2"));
  EXPECT_EQ(doors_current_map, 1);
  EXPECT_EQ(cats[0].x, 120);
}

TEST_F(Doors, MapLumpNames) {
  EXPECT_EQ(maplumpname(0, "d"), game_lump_prefix + ".d00");
  EXPECT_EQ(maplumpname(7, "t"), game_lump_prefix + ".t07");
  EXPECT_EQ(maplumpname(99, "z"), game_lump_prefix + ".z99");
  EXPECT_EQ(maplumpname(100, "d"), dir.path() + "/100.d");
  EXPECT_EQ(maplumpname(-3, "d"), game_lump_prefix + ".d-3");
  EXPECT_TRUE(log.contains("maplumpname: Bad map -3"));
}

}  // namespace
