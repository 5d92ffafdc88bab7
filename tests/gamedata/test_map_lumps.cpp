// Map lumps and map-state files: the names of state files, the map title,
// the general map data, the lump loaders and the state loaders with their
// size checks and fallbacks, and the writers read back by the readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "fixtures/npc_lumps.h"
#include "gamedata/maps/map_lumps.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/needs_debug.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "support/log_capture.h"

namespace {

using fixtures::tilemap_layers;
using fixtures::tilemap_pattern_byte;

constexpr size_t kGmapElements = 382;   // 764-byte records, as now

// A ".map" lump: one 382-word record per map, zero except the given words.
std::string gmap_lump(const std::vector<std::vector<std::pair<int, int16_t>>>& maps) {
  std::string bytes;
  for (const auto& words : maps) {
    std::vector<int16_t> record(kGmapElements, 0);
    for (auto [i, v] : words) record[i] = v;
    bytes += fixtures::word_bytes(record);
  }
  return bytes;
}

// A ".mn" record: the length byte, then the characters, padded to 80 bytes.
std::string title_record(uint8_t length, const std::string& chars) {
  std::string rec(80, '\0');
  rec[0] = static_cast<char>(length);
  rec.replace(1, chars.size(), chars);
  return rec;
}

class MapLumps : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = {workingdir, tmpdir, game_lump_prefix};
    workingdir = dir.path() + "/";
    tmpdir = dir.path() + "/tmp/";
    std::filesystem::create_directories(tmpdir);
    game_lump_prefix = dir.path() + "/game";
    write("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    clear_record_sizes_cache();
    gmap.clear();
    mapsizetiles = XYPair{};
  }
  void TearDown() override {
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    npcs[0].clear();
    maptiles.clear();
    passmap = TileMap{};
    foemap = TileMap{};
    clean_zonemap(zmap, 0, 0);
    gmap.clear();
    mapsizetiles = XYPair{};
    lump_reloading = LumpReloadState{};
    really_close_lazy_files();
    clear_record_sizes_cache();
    workingdir = saved[0];
    tmpdir = saved[1];
    game_lump_prefix = saved[2];
  }
  std::string write(const std::string& name, const std::string& bytes) {
    really_close_lazy_files();
    EXPECT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
    return dir.at(name);
  }
  // Map 0's tile lump and pass lump (map 0 is the map being shown).
  void write_map0(int wide, int high, int layers) {
    write("game.t00", fixtures::tilemap_file_bytes(wide, high, tilemap_layers(layers, wide, high)));
    write("game.p00", fixtures::tilemap_file_bytes(wide, high, tilemap_layers(1, wide, high)));
  }
  std::string state_file(const std::string& name) { return tmpdir + name; }

  fixtures::TempDir dir{"qnd_map_lumps"};
  LogCapture log;
  std::vector<std::string> saved;
};

TEST_F(MapLumps, StateFileNamesAreTheTemporaryFolderThePrefixAndTheNumber) {
  EXPECT_EQ(mapstatetempname(12, "map") + "_t.tmp", tmpdir + "map12_t.tmp");
  EXPECT_EQ(mapstatetempname(3, "state") + "_t.tmp", tmpdir + "state3_t.tmp");
  // The NPC instance writer uses the same names.
  save_npc_instances_tmp(5, "map");
  EXPECT_TRUE(std::filesystem::exists(tmpdir + "map5_l.reld.tmp"));
}

TEST_F(MapLumps, MapTitlesComeFromTheNameLump) {
  write("game.mn", title_record(4, "Town") + title_record(60, std::string(60, 'x')) +
                       title_record(0, "ignored"));
  EXPECT_EQ(getmaptitle(0), "Town");
  EXPECT_EQ(getmaptitle(1), std::string(39, 'x'));   // never more than 39
  EXPECT_EQ(getmaptitle(2), "");
  EXPECT_EQ(getmaptitle(3), "");    // past the lump
  EXPECT_EQ(getmaptitle(-1), "");   // not the record at the file's position
}

TEST_F(MapLumps, GeneralMapDataIsReadWithTheWalkaboutLayerRepaired) {
  write("game.map", gmap_lump({{{0, 4}, {31, 0}}, {{20, -3}, {21, 7}, {31, 5}, {381, -2}}}));
  lump_reloading.gmap.dirty = lump_reloading.gmap.changed = true;
  loadmap_gmap(0);
  ASSERT_EQ(gmap.size(), kGmapElements);
  EXPECT_EQ(gmap[0], 4);
  EXPECT_EQ(gmap[31], 2);   // a stored 0 reads as 2
  EXPECT_FALSE(lump_reloading.gmap.dirty);
  EXPECT_FALSE(lump_reloading.gmap.changed);

  loadmap_gmap(1);
  EXPECT_EQ(gmap[31], 5);
  EXPECT_EQ(gmap[381], -2);   // sign-extended
  EXPECT_EQ(gmap[0], 0);      // nothing left of map 0

  const XYPair offset = load_map_gmap(1);
  EXPECT_EQ(offset.x, -3);
  EXPECT_EQ(offset.y, 7);
  EXPECT_EQ(load_map_gmap(-1).x, 0);   // no record rather than the file's position
  EXPECT_EQ(load_map_gmap(9).y, 0);
}

TEST_F(MapLumps, GmapStateRoundTripsAndAMissingFileFallsBackUnlessTold) {
  write("game.map", gmap_lump({{{1, 9}, {31, 3}}}));
  gmap.assign(kGmapElements, 0);
  gmap[1] = -1;
  gmap[17] = 1;
  gmap[31] = 4;
  gmap[381] = 70000;   // wider than a lump word
  savemapstate(0, mapstate_gmap, "map");
  EXPECT_EQ(std::filesystem::file_size(state_file("map0_map.tmp")), kGmapElements * 4);

  gmap.assign(kGmapElements, 5);
  loadmapstate_gmap(0, "map");
  EXPECT_EQ(gmap[1], -1);
  EXPECT_EQ(gmap[17], 1);
  EXPECT_EQ(gmap[381], 70000);

  // Slot 4 has no file: unchanged with dontfallback, from the lump without.
  loadmapstate(4, mapstate_gmap, "state", true);
  EXPECT_EQ(gmap[1], -1);
  loadmapstate_gmap(0, "nosuch", false);
  EXPECT_EQ(gmap[1], 9);
  EXPECT_EQ(gmap[31], 3);
}

TEST_F(MapLumps, AShortGmapStateFileLeavesTheRestZero) {
  write("tmp/map2_map.tmp", std::string("\x07\x00\x00\x00\xFF\xFF\xFF\xFF\x01", 9));
  gmap.assign(kGmapElements, 5);
  loadmapstate_gmap(2, "map");
  ASSERT_EQ(gmap.size(), kGmapElements);
  EXPECT_EQ(gmap[0], 7);
  EXPECT_EQ(gmap[1], -1);
  EXPECT_EQ(gmap[2], 0);    // the partial element is not read
  EXPECT_EQ(gmap[31], 2);   // gmap_loaded ran
  EXPECT_EQ(gmap[100], 0);
}

TEST_F(MapLumps, TileLumpsFillTheLayersTheSizeAndTheReloadRecord) {
  write_map0(20, 12, 3);
  lump_reloading.maptiles.dirty = true;
  loadmap_tilemap(0);
  ASSERT_EQ(maptiles.size(), 3u);
  EXPECT_EQ(maptiles[2].data[5], tilemap_pattern_byte(2, 5, 0));
  EXPECT_EQ(mapsizetiles.w, 20);
  EXPECT_EQ(mapsizetiles.h, 12);
  EXPECT_FALSE(lump_reloading.maptiles.dirty);
  EXPECT_EQ(lump_reloading.maptiles.hash, file_hash_of(dir.at("game.t00")));

  loadmap_passmap(0);
  EXPECT_EQ(passmap.wide, 20);
  EXPECT_EQ(lump_reloading.passmap.hash, file_hash_of(dir.at("game.p00")));
}

TEST_F(MapLumps, ASavedTileMapOfAnotherSizeIsRejected) {
  write_map0(50, 30, 2);
  write("tmp/map12_t.tmp", fixtures::tilemap_file_bytes(40, 30, tilemap_layers(1, 40, 30)));
  write("tmp/map12_p.tmp", fixtures::tilemap_file_bytes(40, 30, tilemap_layers(1, 40, 30)));

  // With dontfallback nothing changes.
  loadmapstate(12, mapstate_tiles | mapstate_passmap, "map", true);
  EXPECT_TRUE(maptiles.empty());
  EXPECT_EQ(passmap.wide, 0);
  EXPECT_TRUE(log.contains("loadmapstate_tilemap(" + tmpdir +
                           "map12_t.tmp):  Tried to load saved tilemap state which is size "
                           "40*30, while the map is size 50*30"));
  EXPECT_TRUE(log.contains("loadmapstate_passmap(" + tmpdir +
                           "map12_p.tmp): tried to load saved passmap state which is size "
                           "40*30, while the map is size 50*30"));

  // Without it the lumps of the map argument are loaded instead; here map 12
  // has none, so check with map 0's own state file.
  write("tmp/map0_t.tmp", fixtures::tilemap_file_bytes(40, 30, tilemap_layers(1, 40, 30)));
  loadmapstate_tilemap(0, "map");
  ASSERT_EQ(maptiles.size(), 2u);
  EXPECT_EQ(mapsizetiles.w, 50);
}

TEST_F(MapLumps, ASavedTileMapOfTheMapsSizeIsUsed) {
  write_map0(20, 12, 3);
  // Slot 3 holds one layer of the same size (different bytes from layer 0).
  std::string body = tilemap_layers(2, 20, 12).substr(20 * 12);
  write("tmp/state3_t.tmp", fixtures::tilemap_file_bytes(20, 12, body));
  lump_reloading.maptiles.dirty = true;
  loadmapstate_tilemap(3, "state", true);
  ASSERT_EQ(maptiles.size(), 1u);
  EXPECT_EQ(maptiles[0].data[0], tilemap_pattern_byte(1, 0, 0));
  EXPECT_EQ(mapsizetiles.w, 20);
  EXPECT_FALSE(lump_reloading.maptiles.dirty);
}

TEST_F(MapLumps, AMissingZoneLumpGivesAnEmptyZoneMapOfTheMapsSize) {
  mapsizetiles = XYPair{24, 14};
  SetZoneTile(zmap, 3, 0, 0);
  lump_reloading.zonemap.hash = 99;
  loadmap_zonemap(0);
  EXPECT_EQ(zmap.wide, 24);
  EXPECT_EQ(zmap.high, 14);
  EXPECT_EQ(zmap.numzones(), 0);
  EXPECT_EQ(lump_reloading.zonemap.hash, 0);
}

TEST_F(MapLumps, ASavedZoneMapOfAnotherSizeIsReplaced) {
  clean_zonemap(zmap, 30, 20);
  SetZoneTile(zmap, 2, 1, 1);
  savemapstate(1, mapstate_zonemap, "state");
  mapsizetiles = XYPair{40, 20};
  loadmapstate_zonemap(1, "state", true);
  EXPECT_EQ(zmap.wide, 40);
  EXPECT_EQ(CheckZoneAtTile(zmap, 2, 1, 1), 0);
  EXPECT_TRUE(log.contains("loadmapstate_zonemap(" + tmpdir +
                           "state1_z.tmp): tried to load saved zonemap state which is size "
                           "30*20, while the map is size 40*20"));
  // Of the right size it is kept.
  mapsizetiles = XYPair{30, 20};
  loadmapstate_zonemap(1, "state", true);
  EXPECT_EQ(CheckZoneAtTile(zmap, 2, 1, 1), -1);
}

TEST_F(MapLumps, EveryPartSavedIsReadBack) {
  write_map0(16, 10, 2);
  loadmap_tilemap(0);
  loadmap_passmap(0);
  clean_zonemap(zmap, 16, 10);
  SetZoneTile(zmap, 7, 15, 9);
  npcs[0].assign(2, NPCDef{});
  npcs[0][1].words[npcd_speed] = 10;
  npcs[0][1].words[npcd_script] = -5;
  npc[4].id = 2;
  npc[4].x = 60;
  npc[4].y = 40;
  gmap.assign(kGmapElements, 0);
  gmap[18] = 1;
  savemapstate(8, 63, "state");

  maptiles.clear();
  passmap = TileMap{};
  clean_zonemap(zmap, 16, 10);
  npcs[0].clear();
  clear_npc_inst(npc[4]);
  gmap.assign(kGmapElements, 0);

  loadmapstate(8, 63, "state", true);
  EXPECT_EQ(gmap[18], 1);
  ASSERT_EQ(maptiles.size(), 2u);
  EXPECT_EQ(maptiles[1].data[3], tilemap_pattern_byte(1, 3, 0));
  EXPECT_EQ(passmap.data[17], tilemap_pattern_byte(0, 1, 1));
  EXPECT_EQ(CheckZoneAtTile(zmap, 7, 15, 9), -1);
  ASSERT_EQ(npcs[0].size(), 2u);
  EXPECT_EQ(npcs[0][1].words[npcd_speed], 10);
  EXPECT_EQ(npcs[0][1].words[npcd_script], -5);
  EXPECT_EQ(npc[4].id, 2);
  EXPECT_EQ(npc[4].x, 60);
}

}  // namespace
