// Layer tilesets and tile animations: which gmap word names a layer's
// tileset and how bad words are repaired, the ".tap" patterns as read (with
// and without the 50-command fix, with short, long and broken record sizes),
// the command ops tick by tick, and loading the layers' TilesetData.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/needs_game.h"
#include "core/tags.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/tileset_lumps.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/maps/tilesets.h"
#include "gamedata/record_sizes.h"
#include "gfx/frame.h"
#include "gfx/spritecache.h"
#include "storage/filelayer.h"
#include "support/log_capture.h"

namespace {

using fixtures::TapCommand;
using fixtures::TapPattern;

class Tilesets : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_prefix = game_lump_prefix;
    saved_workingdir = workingdir;
    saved_tags = tag_bits;
    game_lump_prefix = dir.at("game");
    workingdir = dir.path() + "/";
    tag_bits.assign(1001, 0);
    write_binsize(314);
    write_fixbits(true);
    sprite_empty_cache();
  }
  void TearDown() override {
    for (TilesetData*& ts : layers) {
      if (!ts) continue;
      for (TilesetData*& other : layers)
        if (&other != &ts && other == ts) other = nullptr;
      frame_unload(&ts->spr);
      delete ts;
      ts = nullptr;
    }
    sprite_empty_cache();
    really_close_lazy_files();
    clear_record_sizes_cache();
    clear_stored_fixbits();
    game_lump_prefix = saved_prefix;
    workingdir = saved_workingdir;
    tag_bits = saved_tags;
  }
  void write_binsize(int16_t tap_bytes) {
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[13] = tap_bytes;
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("binsize.bin"), fixtures::word_bytes(sizes)));
    clear_record_sizes_cache();
  }
  void write_fixbits(bool full_patterns) {
    const std::vector<int> bits = full_patterns ? std::vector<int>{32} : std::vector<int>{};
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("fixbits.bin"), fixtures::fixbits_bytes(bits, 5)));
    clear_stored_fixbits();
  }
  void write_tap(const std::vector<TapPattern>& patterns, int record_words = 157) {
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(game_lump_prefix + ".tap",
                                           fixtures::tap_lump_bytes(patterns, record_words)));
  }
  // A gmap long enough for every layer word, all 0 but the default tileset.
  static std::vector<int32_t> gmap_with_default(int32_t default_tileset) {
    std::vector<int32_t> gmap(400, 0);
    gmap[0] = default_tileset;
    return gmap;
  }

  fixtures::TempDir dir{"qnd_tilesets"};
  LogCapture log;
  std::string saved_prefix, saved_workingdir;
  std::vector<int32_t> saved_tags;
  TilesetData* layers[kMapLayers] = {};
};

// A TilesetData running the given pattern 0 (pattern 1 stays empty).
TilesetData running(const std::vector<TapCommand>& commands) {
  TilesetData ts;
  for (size_t c = 0; c < commands.size(); ++c)
    ts.anim[0].cmd[c] = TileAnimCommand{commands[c].op, commands[c].arg, commands[c].arg_b};
  return ts;
}

// cycle of pattern 0 after each of `ticks` ticks.
std::vector<int32_t> cycles(TilesetData& ts, int ticks) {
  std::vector<int32_t> out;
  for (int t = 0; t < ticks; ++t) {
    cycletile(ts);
    out.push_back(ts.state[0].cycle);
  }
  return out;
}

// ---- Which tileset a layer uses ---------------------------------------------------

TEST_F(Tilesets, LayerWordsAndBadLayers) {
  const std::pair<int, int> words[] = {{0, 22}, {2, 24}, {3, 26}, {7, 30}, {8, 370}, {15, 377}};
  for (auto [layer, word] : words) EXPECT_EQ(layer_tileset_index(layer), word) << layer;
  EXPECT_EQ(layer_tileset_index(16), 0);
  EXPECT_EQ(layer_tileset_index(-1), 0);
  EXPECT_TRUE(log.contains("layer_tileset_index: Bad map layer 16"));
  EXPECT_TRUE(log.contains("layer_tileset_index: Bad map layer -1"));
}

TEST_F(Tilesets, LayerTilesetFromItsWordOrTheDefault) {
  std::vector<int32_t> gmap = gmap_with_default(5);
  gmap[layer_tileset_index(1)] = 3;
  gmap[layer_tileset_index(12)] = 1;
  EXPECT_EQ(get_layer_tileset(gmap, 0), 5);   // word 0: the default
  EXPECT_EQ(get_layer_tileset(gmap, 1), 2);
  EXPECT_EQ(get_layer_tileset(gmap, 12), 0);
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(Tilesets, CorruptLayerWordsAreRepaired) {
  std::vector<int32_t> gmap = gmap_with_default(5);
  gmap[layer_tileset_index(4)] = -4;
  EXPECT_EQ(get_layer_tileset(gmap, 4), 0);
  EXPECT_TRUE(log.contains("Map corruption: a layer tileset set to -4"));
  EXPECT_EQ(gmap[layer_tileset_index(4)], 0);
  EXPECT_EQ(gmap[0], 5);
  EXPECT_EQ(get_layer_tileset(gmap, 4), 5);   // now the default

  // A negative default is raised to 0 for every layer that uses it.
  gmap[0] = -2;
  EXPECT_EQ(get_layer_tileset(gmap, 9), 0);
  EXPECT_TRUE(log.contains("Map corruption: a layer tileset set to -2"));
  EXPECT_EQ(gmap[0], 0);

  // A gmap that holds none of the words reads them as 0.
  std::vector<int32_t> none;
  EXPECT_EQ(get_layer_tileset(none, 15), 0);
}

// ---- Reading ".tap" ---------------------------------------------------------------

TEST_F(Tilesets, PatternsAreReadFromTheirTwoRecords) {
  TapPattern p0;
  p0.range_start = 112;
  p0.disable_tag = -7;
  p0.commands.assign(50, TapCommand{});
  for (int c = 0; c < 50; ++c)
    p0.commands[c] = TapCommand{int16_t(c % 10), int16_t(100 + c), int16_t(-c)};
  p0.carried = {1, 48, 1};
  p0.unused = 999;
  TapPattern p1;
  p1.range_start = 40;
  p1.commands = {{3, 2, 0}};
  write_tap({TapPattern{}, TapPattern{}, p0, p1});

  TileAnimPattern patterns[2];
  loadtanim(1, patterns);
  EXPECT_EQ(patterns[0].range_start, 112);
  EXPECT_EQ(patterns[0].disable_tag, -7);
  for (int c : {0, 8, 9, 10, 49}) {
    EXPECT_EQ(patterns[0].cmd[c].op, c % 10) << c;
    EXPECT_EQ(patterns[0].cmd[c].arg, 100 + c) << c;
    EXPECT_EQ(patterns[0].cmd[c].arg_b, -c) << c;
  }
  EXPECT_EQ(patterns[0].carried[0], 1);
  EXPECT_EQ(patterns[0].carried[1], 48);
  EXPECT_EQ(patterns[0].carried[2], 1);
  EXPECT_EQ(patterns[1].range_start, 40);
  EXPECT_EQ(patterns[1].cmd[0].op, 3);
  EXPECT_EQ(patterns[1].cmd[0].arg, 2);
  EXPECT_EQ(patterns[1].cmd[1].op, 0);
}

TEST_F(Tilesets, OldGamesRepeatTheirNineCommands) {
  write_fixbits(false);
  TapPattern p0;
  // Command 8 moves right; the stored commands 9 and 10 would move left.
  p0.commands.assign(11, TapCommand{5, 1, 0});
  p0.commands[8] = TapCommand{3, 1, 0};
  p0.commands[9] = TapCommand{4, 7, 3};
  p0.commands[10] = TapCommand{4, 7, 0};
  p0.carried = {77, 77, 77};
  write_tap({TapPattern{}, TapPattern{}, TapPattern{}, TapPattern{}, p0, TapPattern{}});

  TilesetData ts;
  ts.num = 2;
  loadtanim(2, ts.anim);
  EXPECT_EQ(ts.anim[0].carried[0], 2);
  EXPECT_EQ(ts.anim[0].carried[1], 48);
  EXPECT_EQ(ts.anim[0].carried[2], 1);
  EXPECT_EQ(ts.anim[0].cmd[9].op, 8);
  EXPECT_EQ(ts.anim[0].cmd[9].arg, 7);   // only the op is replaced
  EXPECT_EQ(ts.anim[1].cmd[9].op, 8);
  // Eight waits of one tick, then right, then around again: never left.
  std::vector<int32_t> seen = cycles(ts, 30);
  EXPECT_EQ(seen[8], 1);
  EXPECT_EQ(seen[17], 2);
  EXPECT_EQ(seen[26], 3);
  for (size_t t = 1; t < seen.size(); ++t) EXPECT_GE(seen[t], seen[t - 1]) << t;
}

TEST_F(Tilesets, NegativeTilesetIsReportedOnce) {
  TileAnimPattern patterns[2];
  patterns[0].range_start = 9;
  loadtanim(-3, patterns);
  loadtanim(-3, patterns);
  EXPECT_EQ(log.count("Corrupt map data: invalid tileset -3 loading animations"), 1);
  EXPECT_EQ(patterns[0].range_start, 9);
}

// Record sizes from "binsize.bin" and lumps that do not hold the record.
TEST_F(Tilesets, RecordSizesAndMissingRecords) {
  struct Case {
    const char* what;
    int16_t binsize;      // bytes per record as "binsize.bin" says
    int written_words;    // words per record in the lump
    int tileset;
    int32_t range_start;  // of pattern 1
    int32_t command_10_op;
  };
  const Case cases[] = {
      {"current", 314, 157, 1, 21, 6},
      {"old 40-byte records", 40, 20, 1, 21, 0},
      {"longer records of a newer game", 401, 200, 1, 21, 6},
      {"no size", 0, 157, 1, 0, 0},
      {"negative size", -20, 157, 1, 0, 0},
      {"record past the end", 314, 157, 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_binsize(c.binsize);
    TapPattern p1;
    p1.range_start = 21;
    p1.commands.assign(11, TapCommand{});
    p1.commands[10] = TapCommand{6, 1, 0};
    write_tap({TapPattern{}, TapPattern{}, TapPattern{}, p1}, c.written_words);
    TileAnimPattern patterns[2];
    patterns[1].range_start = -1;
    loadtanim(c.tileset, patterns);
    EXPECT_EQ(patterns[1].range_start, c.range_start);
    EXPECT_EQ(patterns[1].cmd[10].op, c.command_10_op);
  }

  // No lump at all.
  really_close_lazy_files();
  std::remove((game_lump_prefix + ".tap").c_str());
  TileAnimPattern patterns[2];
  patterns[0].range_start = 5;
  loadtanim(0, patterns);
  EXPECT_EQ(patterns[0].range_start, 0);
}

// ---- Running the patterns ---------------------------------------------------------

TEST_F(Tilesets, WaitsAndRepeats) {
  TilesetData repeat = running({{3, 1, 0}, {5, 4, 0}, {8, 0, 0}});
  EXPECT_EQ(cycles(repeat, 10), (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));

  // An end in place of the repeat resets cycle, and the right move at once
  // sets it to 1 again.
  TilesetData end = running({{3, 1, 0}, {5, 4, 0}, {0, 0, 0}});
  EXPECT_EQ(cycles(end, 10), std::vector<int32_t>(10, 1));

  // Without a wait, ten commands run per tick.
  TilesetData busy = running({{3, 1, 0}, {8, 0, 0}});
  EXPECT_EQ(cycles(busy, 3), (std::vector<int32_t>{5, 10, 15}));

  // An end at command 0 keeps cycle; an empty pattern does nothing.
  TilesetData empty;
  empty.state[0].cycle = 7;
  cycletile(empty);
  EXPECT_EQ(empty.state[0].cycle, 7);
  EXPECT_EQ(empty.state[0].pt, 0);
}

TEST_F(Tilesets, MovesOffsetsAndPointerWrap) {
  TilesetData ts = running({{2, 2, 0}, {1, 1, 0}, {4, 3, 0}, {9, -6, 4}, {5, 2, 0}, {7, 0, 0},
                            {5, 1, 0}});
  cycletile(ts);
  EXPECT_EQ(ts.state[0].cycle, 32 - 16 - 3);
  EXPECT_EQ(ts.state[0].xoff, -6);
  EXPECT_EQ(ts.state[0].yoff, 4);
  EXPECT_EQ(ts.state[0].pt, 5);
  EXPECT_EQ(ts.state[0].skip, 2);
  cycletile(ts);   // waits
  EXPECT_EQ(ts.state[0].cycle, 13);
  cycletile(ts);
  EXPECT_EQ(ts.state[0].cycle, 0);
  EXPECT_EQ(ts.state[0].pt, 7);

  // After command 49 comes command 0.
  TilesetData wrap;
  wrap.anim[0].cmd[49] = TileAnimCommand{3, 1, 0};
  wrap.anim[0].cmd[0] = TileAnimCommand{5, 9, 0};
  wrap.state[0].pt = 49;
  cycletile(wrap);
  EXPECT_EQ(wrap.state[0].cycle, 1);
  EXPECT_EQ(wrap.state[0].pt, 1);
  EXPECT_EQ(wrap.state[0].skip, 9);
}

TEST_F(Tilesets, TagConditionsAndTheDisableTag) {
  TilesetData ts = running({{3, 1, 0}, {6, 5, 0}, {3, 10, 0}, {5, 1, 0}});
  cycletile(ts);   // tag 5 off: the check restarts with cycle 0
  EXPECT_EQ(ts.state[0].cycle, 0);
  EXPECT_EQ(ts.state[0].pt, 0);
  EXPECT_EQ(ts.state[0].skip, 0);
  set_tag(5, 1);
  TilesetData on = running({{3, 1, 0}, {6, 5, 0}, {3, 10, 0}, {5, 1, 0}});
  cycletile(on);
  EXPECT_EQ(on.state[0].cycle, 11);
  EXPECT_EQ(on.state[0].pt, 4);

  // While its disable tag is on, a pattern stands still; the other runs.
  TilesetData paused = running({{3, 1, 0}, {5, 1, 0}});
  paused.anim[0].disable_tag = 5;
  paused.anim[1].cmd[0] = TileAnimCommand{4, 1, 0};
  paused.anim[1].cmd[1] = TileAnimCommand{5, 1, 0};
  cycletile(paused);
  EXPECT_EQ(paused.state[0].cycle, 0);
  EXPECT_EQ(paused.state[1].cycle, -1);
  set_tag(5, 0);
  cycletile(paused);
  EXPECT_EQ(paused.state[0].cycle, 1);
}

TEST_F(Tilesets, CorruptCommandsNeitherStopNorOverflow) {
  TilesetData unknown = running({{42, 0, 0}, {3, 1, 0}, {11, 0, 0}, {5, 1, 0}, {8, 0, 0}});
  unknown.num = 6;
  cycletile(unknown);
  cycletile(unknown);
  EXPECT_EQ(unknown.state[0].cycle, 2);   // passed over
  EXPECT_EQ(log.count("Unknown tile animation op"), 1);
  EXPECT_TRUE(log.contains("Unknown tile animation op 42 in tileset 6"));

  // A negative wait ends on the next tick instead of stopping the pattern.
  TilesetData negative = running({{3, 1, 0}, {5, -3, 0}, {8, 0, 0}});
  EXPECT_EQ(cycles(negative, 3), (std::vector<int32_t>{1, 2, 3}));

  // Huge moves keep the tile they show without overflowing.
  TilesetData far = running({{2, 32767, 0}, {8, 0, 0}});
  int64_t moved = 0;
  for (int t = 0; t < 2000; ++t) {
    cycletile(far);
    moved += int64_t{5} * 32767 * 16;
    ASSERT_EQ(((far.state[0].cycle - moved) % 160 + 160) % 160, 0) << t;
  }
  // A pointer past the commands starts over.
  TilesetData lost = running({{3, 1, 0}, {5, 1, 0}});
  lost.state[0].pt = 1000;
  cycletile(lost);
  EXPECT_EQ(lost.state[0].cycle, 1);
}

TEST_F(Tilesets, SharedTilesetDataAdvancesOnce) {
  TilesetData a = running({{3, 1, 0}, {5, 1, 0}});
  TilesetData b = running({{3, 2, 0}, {5, 1, 0}});
  TilesetData* slots[kMapLayers] = {&a, nullptr, &a, &b, &a};
  animatetilesets(slots);
  EXPECT_EQ(a.state[0].cycle, 1);
  EXPECT_EQ(b.state[0].cycle, 2);
}

// ---- Loading the layers' tilesets -------------------------------------------------

TEST_F(Tilesets, MapLoadGivesEachLayerItsTileset) {
  TapPattern moving;
  moving.commands = {{3, 1, 0}, {5, 2, 0}};
  write_tap({TapPattern{}, TapPattern{}, TapPattern{}, TapPattern{}, TapPattern{},
             TapPattern{}, moving, TapPattern{}});
  std::vector<int32_t> gmap = gmap_with_default(3);
  gmap[layer_tileset_index(1)] = 2;    // tileset 1
  gmap[layer_tileset_index(9)] = 4;    // tileset 3, the default's
  loadmaptilesets(layers, gmap, true);
  for (int layer = 0; layer < kMapLayers; ++layer) {
    ASSERT_NE(layers[layer], nullptr);
    EXPECT_EQ(layers[layer]->num, layer == 1 ? 1 : 3) << layer;
    ASSERT_NE(layers[layer]->spr, nullptr);
    EXPECT_EQ(layers[layer]->spr->w, 20);
    EXPECT_EQ(layers[layer]->spr->h, 3200);
    EXPECT_NE(layers[layer], layers[layer == 0 ? 1 : 0]);
  }
  EXPECT_EQ(layers[0]->spr, layers[9]->spr);   // one cached sprite
  EXPECT_EQ(layers[0]->anim[0].cmd[0].op, 3);

  // Out of step, then a reload of the same tilesets: kept, then reset.
  TilesetData* layer0 = layers[0];
  cycletile(*layers[0]);
  loadmaptilesets(layers, gmap, false);
  EXPECT_EQ(layers[0], layer0);
  EXPECT_EQ(layers[0]->state[0].cycle, 1);
  EXPECT_EQ(layers[9]->state[0].cycle, 0);
  layers[0]->state[0].xoff = 4;
  loadmaptilesets(layers, gmap, true);
  EXPECT_EQ(layers[0]->state[0].cycle, 0);
  EXPECT_EQ(layers[0]->state[0].skip, 0);
  EXPECT_EQ(layers[0]->state[0].xoff, 4);   // offsets stay
}

TEST_F(Tilesets, NewlyLoadedLayerJoinsTheAnimationOfItsTileset) {
  TapPattern moving;
  moving.commands = {{3, 1, 0}, {5, 3, 0}, {9, 2, 5}};
  write_tap({moving, TapPattern{}, TapPattern{}, TapPattern{}});
  loadtilesetdata(layers, 0, 0);
  loadtilesetdata(layers, 5, 1);
  animatetilesets(layers);
  animatetilesets(layers);

  loadtilesetdata(layers, 5, 0);
  ASSERT_NE(layers[5], nullptr);
  EXPECT_NE(layers[5], layers[0]);
  for (int k = 0; k < 2; ++k) {
    const TileAnimState& a = layers[0]->state[k];
    const TileAnimState& b = layers[5]->state[k];
    EXPECT_EQ(b.cycle, a.cycle);
    EXPECT_EQ(b.pt, a.pt);
    EXPECT_EQ(b.skip, a.skip);
    EXPECT_EQ(b.xoff, a.xoff);
    EXPECT_EQ(b.yoff, a.yoff);
  }
  for (int t = 0; t < 7; ++t) {
    animatetilesets(layers);
    EXPECT_EQ(layers[5]->state[0].cycle, layers[0]->state[0].cycle) << t;
    EXPECT_EQ(layers[5]->state[0].xoff, layers[0]->state[0].xoff) << t;
  }

  loadtilesetdata(layers, kMapLayers, 0);
  EXPECT_TRUE(log.contains("loadtilesetdata: Bad map layer 16"));
}

TEST_F(Tilesets, ReplacingASharedRecordLeavesItToTheOtherSlots) {
  loadtilesetdata(layers, 0, 2);
  layers[3] = layers[0];
  loadtilesetdata(layers, 3, 4);
  ASSERT_NE(layers[0], layers[3]);
  EXPECT_EQ(layers[0]->num, 2);   // still alive (the sanitizer would see a freed one)
  EXPECT_EQ(layers[3]->num, 4);
}

}  // namespace
