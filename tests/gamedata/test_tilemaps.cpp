// Tile-map files: the one-layer and all-layer readers with their clamping
// and repair rules, the header check and its messages, and the writers read
// back by the readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "gamedata/maps/tilemap.h"
#include "support/log_capture.h"

namespace {

using fixtures::tilemap_file_bytes;
using fixtures::tilemap_layers;
using fixtures::tilemap_pattern_byte;

// Builds tile-map files byte by byte, feeds them to the readers and checks sizes, layer contents,
// return values and log lines. Reading has two manners: LoadTilemap and the non-strict
// LoadTilemaps clamp sizes and pad with zeros, while strict LoadTilemaps refuses whatever does not
// fit exactly. GetTilemapInfo reports the header's size unclamped, with a message when it is bad.
// The writer tests then save layers and read them back, mostly in strict mode, so a file that
// disagrees with its own header fails. Each test works in its own temporary folder with its own
// log capture.
class TilemapFiles : public ::testing::Test {
 protected:
  // A file named `name` in the test folder holding the given bytes.
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir.at(name);
    EXPECT_TRUE(fixtures::write_file_bytes(path, bytes));
    return path;
  }
  std::string map_file(int32_t wide, int32_t high, const std::string& body) {
    // The name is the same on every call, so each case replaces the file of the one before.
    return file("map.t", tilemap_file_bytes(wide, high, body));
  }
  // The layer's bytes are exactly those of `body` from `from`, zeros beyond.
  static void expect_bytes(const TileMap& tm, const std::string& body, size_t from = 0) {
    // An ASSERT leaves only this helper, not the calling test; here it also stops the loop from
    // running over a layer of the wrong size.
    ASSERT_EQ(tm.data.size(), static_cast<size_t>(tm.wide) * tm.high);
    for (size_t i = 0; i < tm.data.size(); ++i) {
      // With `from` set to i * wide * high this checks layer i of a file with several layers;
      // bytes past the end of `body` must read as padding.
      const uint8_t want = from + i < body.size() ? static_cast<uint8_t>(body[from + i]) : 0;
      ASSERT_EQ(tm.data[i], want) << "byte " << i;
    }
  }

  fixtures::TempDir dir{"qnd_tilemaps"};
  LogCapture log;
};

// ---- LoadTilemap ------------------------------------------------------------------

TEST_F(TilemapFiles, OneLayerIsReadWithItsSizeClamped) {
  struct Case {
    const char* what;
    int32_t wide, high;
    std::string body;
    int32_t want_wide, want_high;
  };
  // Width is held to 16..32678 and height to 10..32678. The bytes are then laid out at the clamped
  // size without regard to the old rows: the 8 x 12 map has 96 bytes, which fill the first 96 of
  // 16 * 12 = 192, so two stored rows share one loaded row.
  const Case cases[] = {
      {"exact one layer", 20, 12, tilemap_layers(1, 20, 12), 20, 12},
      {"first of three layers", 20, 12, tilemap_layers(3, 20, 12), 20, 12},
      {"too narrow reads as 16 wide", 8, 12, tilemap_layers(1, 8, 12), 16, 12},
      {"too low reads as 10 high", 16, 3, tilemap_layers(1, 16, 3), 16, 10},
      {"negative width", -5, 10, "", 16, 10},
      {"height 32679 reads as 32678", 16, 32679, tilemap_layers(1, 16, 40), 16, 32678},
      {"width 32767", 32767, 10, "", 32678, 10},
      {"short body: zeros beyond", 20, 12, tilemap_layers(1, 20, 5), 20, 12},
      {"header only", 20, 12, "", 20, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileMap tm;
    tm.layernum = 7;
    // Stale bytes and a layer number of 7 show that loading replaces the whole state of a reused
    // TileMap, not just its size.
    tm.data.assign(5, 0xEE);
    LoadTilemap(tm, map_file(c.wide, c.high, c.body));
    EXPECT_EQ(tm.wide, c.want_wide);
    EXPECT_EQ(tm.high, c.want_high);
    EXPECT_EQ(tm.layernum, 0);
    expect_bytes(tm, c.body);
  }
}

TEST_F(TilemapFiles, OneLayerFromDamagedOrMissingFiles) {
  // Shorter than the header, or no file at all: the smallest map, all zeros,
  // and nothing reported.
  const std::string too_short = file("short.t", std::string("\xFD\x01\x02\x03\x04\x05\x06\x07", 8));
  for (const std::string& path : {too_short, dir.at("missing.p")}) {
    SCOPED_TRACE(path);
    TileMap tm;
    LoadTilemap(tm, path);
    EXPECT_EQ(tm.wide, 16);
    EXPECT_EQ(tm.high, 10);
    expect_bytes(tm, "");
  }
  EXPECT_TRUE(log.error_lines().empty());
}

// ---- LoadTilemaps -----------------------------------------------------------------

TEST_F(TilemapFiles, AllLayersAreNumberedInFileOrder) {
  // The body is exactly 3 * 240 bytes, which strict mode requires, so the layer count comes from
  // the file and not from the size of the array passed in.
  std::vector<TileMap> layers(5);   // more than the file holds: the array shrinks
  ASSERT_TRUE(LoadTilemaps(layers, map_file(20, 12, tilemap_layers(3, 20, 12)), true));
  ASSERT_EQ(layers.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layers[i].layernum, i);
    EXPECT_EQ(layers[i].wide, 20);
    EXPECT_EQ(layers[i].high, 12);
    EXPECT_EQ(layers[i].data[0], tilemap_pattern_byte(i, 0, 0));
    // Tiles are stored row by row: x = 19, y = 11 is at 11 * 20 + 19 = 239, the last byte of the
    // layer.
    EXPECT_EQ(layers[i].data[11 * 20 + 19], tilemap_pattern_byte(i, 19, 11));
  }
}

TEST_F(TilemapFiles, StrictRefusesWhatTheRepairPathLoads) {
  const int kLayer = 20 * 12;
  struct Case {
    const char* what;
    int32_t wide, high;
    std::string body;
    size_t loose_layers;   // what the non-strict reader makes of it
  };
  // The loose count is the whole layers in the body, held to 1..16: 481 bytes give 2, 479 give 1,
  // 60 give one padded layer, and seventeen layers are cut to 16. In the last case the body fits a
  // 16 x 12 layer exactly, yet strict still refuses it because the header says 15.
  const Case cases[] = {
      {"one byte too long", 20, 12, tilemap_layers(2, 20, 12) + "x", 2},
      {"one byte short of two layers", 20, 12, tilemap_layers(2, 20, 12).substr(0, 2 * kLayer - 1), 1},
      {"seventeen layers", 20, 12, tilemap_layers(17, 20, 12), 16},
      {"less than one layer", 20, 12, tilemap_layers(1, 20, 3), 1},
      {"no body", 20, 12, "", 1},
      {"height out of range", 16, 32679, tilemap_layers(1, 16, 20), 1},
      {"width out of range", 15, 12, tilemap_layers(1, 16, 12), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = map_file(c.wide, c.high, c.body);
    std::vector<TileMap> strict_layers(2);
    // Gives the first layer a buffer, so the check below can tell that a refusal frees it.
    strict_layers[0].data.assign(4, 1);
    EXPECT_FALSE(LoadTilemaps(strict_layers, path, true));
    EXPECT_EQ(strict_layers.size(), 2u);   // refused before the array changes size
    EXPECT_TRUE(strict_layers[0].data.empty());   // but the old buffers are freed

    std::vector<TileMap> loose;
    ASSERT_TRUE(LoadTilemaps(loose, path, false));
    ASSERT_EQ(loose.size(), c.loose_layers);
    // Only the limits these cases break are applied: a width that is too small and a height that
    // is too large.
    const int32_t wide = std::max(c.wide, 16), high = std::min(c.high, 32678);
    for (size_t i = 0; i < loose.size(); ++i) {
      EXPECT_EQ(loose[i].wide, wide);
      EXPECT_EQ(loose[i].high, high);
      // Layer i starts after i full layers of the clamped size, the same size the reader steps by.
      expect_bytes(loose[i], c.body, i * static_cast<size_t>(wide) * high);
    }
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(TilemapFiles, AllLayersFromAFileShorterThanItsHeader) {
  // Without its size words the file states nothing usable: strict refuses
  // it, the repair path makes one empty layer of the smallest size.
  for (const std::string& bytes : {std::string(), std::string("\xFD\x00\x00\x00\x00\x00\x00\x14", 8)}) {
    SCOPED_TRACE(bytes.size());
    const std::string path = file("cut.t", bytes);
    std::vector<TileMap> layers(3);
    EXPECT_FALSE(LoadTilemaps(layers, path, true));
    // An existing but empty file is still repaired into one layer; a file that is not there makes
    // the same call return false.
    ASSERT_TRUE(LoadTilemaps(layers, path, false));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].wide, 16);
    EXPECT_EQ(layers[0].high, 10);
    expect_bytes(layers[0], "");
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(TilemapFiles, AHugeLayerInATinyFileIsRefusedBeforeAllocating) {
  // A few bytes asking for 32678 x 32678 (a gigabyte of padding): both
  // readers log the header check's message and make one empty layer of the
  // smallest size; strict refuses as before. Found by fuzzing.
  struct Case {
    const char* what;
    int32_t wide, high;
    std::string body;
    std::string message;
  };
  // The range check comes before the length check, so 32767 x 32767 is reported as a bad size. The
  // others are in range but far larger than their files: 4000 * 3000 needs 12,000,000 bytes and
  // 5000 are there. The reported length counts the 11 header bytes, hence 5011.
  const Case cases[] = {
      {"largest size, no body", 32678, 32678, "", "Bad file length or map size; 32678*32678, 11 bytes"},
      {"largest size, a few bytes", 32678, 32678, "abc", "Bad file length or map size; 32678*32678, 14 bytes"},
      {"out of range words", 32767, 32767, "", "Bad map size 32767*32767"},
      {"wide and high", 4000, 3000, std::string(5000, 'x'), "Bad file length or map size; 4000*3000, 5011 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A capture for each case keeps the message count below from including lines of earlier cases.
    LogCapture case_log;
    const std::string path = map_file(c.wide, c.high, c.body);
    TileMap one;
    LoadTilemap(one, path);
    EXPECT_EQ(one.wide, 16);
    EXPECT_EQ(one.high, 10);
    expect_bytes(one, "");
    std::vector<TileMap> layers(3);
    ASSERT_TRUE(LoadTilemaps(layers, path, false));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].wide, 16);
    EXPECT_EQ(layers[0].high, 10);
    expect_bytes(layers[0], "");
    // One line from each repairing reader; the strict call comes after this check so it cannot
    // affect the count.
    EXPECT_EQ(case_log.count(path + ": " + c.message), 2);
    EXPECT_FALSE(LoadTilemaps(layers, path, true));
    EXPECT_TRUE(case_log.error_lines().empty());
  }
  // A layer whose bytes the file holds is read whatever its size.
  const std::string path = map_file(2000, 600, tilemap_layers(1, 2000, 600));
  std::vector<TileMap> layers;
  ASSERT_TRUE(LoadTilemaps(layers, path, true));
  EXPECT_EQ(layers[0].wide, 2000);
  expect_bytes(layers[0], tilemap_layers(1, 2000, 600));
}

TEST_F(TilemapFiles, AMissingFileIsShownUnlessStrict) {
  const std::string path = dir.at("nothing.t");
  std::vector<TileMap> layers(1);
  EXPECT_FALSE(LoadTilemaps(layers, path, true));
  // Has to be checked before the non-strict call, since the log keeps everything logged during the
  // test.
  EXPECT_FALSE(log.contains("Couldn't open tilemaps file"));
  // Even the repairing reader returns false here, so callers must check the result in both modes.
  EXPECT_FALSE(LoadTilemaps(layers, path, false));
  EXPECT_EQ(log.count("Couldn't open tilemaps file " + path), 1);
}

// ---- GetTilemapInfo ---------------------------------------------------------------

TEST_F(TilemapFiles, HeaderCheckAndItsMessages) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int32_t wide, high, layers;
    std::string err;
  };
  const std::string one = tilemap_layers(1, 20, 12);
  // Sizes are expected as stored, not clamped: 8 * 12 is reported as it stands. Extra bytes are
  // accepted, since 243 / 240 still gives one layer, while 89 body bytes plus the 11 of the header
  // make the 100 in the message.
  const Case cases[] = {
      {"three layers", tilemap_file_bytes(20, 12, tilemap_layers(3, 20, 12)), true, 20, 12, 3, ""},
      {"a length that is no exact multiple", tilemap_file_bytes(20, 12, one + "xyz"), true, 20, 12, 1, ""},
      {"too narrow", tilemap_file_bytes(8, 12, one), false, 8, 12, 0, "Bad map size 8*12"},
      {"too high", tilemap_file_bytes(16, 32679, one), false, 16, 32679, 0, "Bad map size 16*32679"},
      {"less than a layer", tilemap_file_bytes(20, 12, one.substr(0, 89)), false, 20, 12, 0,
       "Bad file length or map size; 20*12, 100 bytes"},
      {"seventeen layers", tilemap_file_bytes(20, 12, tilemap_layers(17, 20, 12)), false, 20, 12, 17,
       "Too many layers: 17"},
      {"header cut short", std::string("\xFD\x00\x00\x00\x00\x00\x00\x14", 8), false, 0, 0, 0,
       "Bad map size 0*0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = file("info.t", c.bytes);
    TilemapInfo info;
    // Left-over text must be cleared on success as well, or a reused info would seem to hold an
    // error.
    info.err = "left over";
    EXPECT_EQ(GetTilemapInfo(path, info), c.ok);
    EXPECT_EQ(info.wide, c.wide);
    EXPECT_EQ(info.high, c.high);
    // The layer count is compared on success and where a failure still has one to report, as with
    // seventeen layers; for the other failures it is left open.
    if (c.ok || c.layers) {
      EXPECT_EQ(info.layers, c.layers);
    }
    EXPECT_EQ(info.err, c.err);
    if (!c.ok) {
      EXPECT_TRUE(log.contains(path + ": " + c.err));
    }
  }
  TilemapInfo info;
  EXPECT_FALSE(GetTilemapInfo(dir.at("absent.t"), info));
  EXPECT_EQ(info.err, "Couldn't open file");
  EXPECT_TRUE(log.contains(dir.at("absent.t") + ": Couldn't open file"));
  // The log lines are plain ones, not errors, and no screen is shown.
  EXPECT_TRUE(log.error_lines().empty());
}

// ---- Writers ---------------------------------------------------------------------

TileMap pattern_layer(int layer, int wide, int high) {
  TileMap tm;
  tm.wide = wide;
  tm.high = high;
  tm.layernum = layer;
  // Builds layer + 1 layers and keeps the last, so the bytes match that layer in tilemap_layers.
  // For layer 2 at 17 x 11 this skips 2 * 187 = 374 bytes and leaves 187.
  const std::string body = tilemap_layers(layer + 1, wide, high).substr(
      static_cast<size_t>(layer) * wide * high);
  tm.data.assign(body.begin(), body.end());
  return tm;
}

TEST_F(TilemapFiles, WrittenLayersReadBackExactly) {
  std::vector<TileMap> layers = {pattern_layer(0, 17, 11), pattern_layer(1, 17, 11),
                                 pattern_layer(2, 17, 11)};
  const std::string path = dir.at("map3_t.tmp");
  SaveTilemaps(layers, path);
  const std::string bytes = fixtures::read_file_bytes(path);
  // Compares the whole file, header included, so an error shared by writer and reader cannot
  // cancel out: 11 + 3 * 187 = 572 bytes.
  EXPECT_EQ(bytes, tilemap_file_bytes(17, 11, tilemap_layers(3, 17, 11), std::string(7, '\0')));

  std::vector<TileMap> back;
  ASSERT_TRUE(LoadTilemaps(back, path, true));
  ASSERT_EQ(back.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].data, layers[i].data);
    EXPECT_EQ(back[i].layernum, i);
  }

  TileMap single = pattern_layer(0, 30, 20);
  SaveTilemap(single, dir.at("map3_p.tmp"));
  TileMap read;
  LoadTilemap(read, dir.at("map3_p.tmp"));
  EXPECT_EQ(read.wide, 30);
  EXPECT_EQ(read.high, 20);
  EXPECT_EQ(read.data, single.data);
}

TEST_F(TilemapFiles, RewritingWithFewerLayersLeavesNoOldLayerBehind) {
  const std::string path = dir.at("map0_t.tmp");
  SaveTilemaps({pattern_layer(0, 16, 10), pattern_layer(1, 16, 10), pattern_layer(2, 16, 10)}, path);
  // The file must shrink from 11 + 480 to 11 + 160 bytes. Left-over layers would still divide
  // evenly, so the strict reader would accept them and return three; only the count below shows
  // the difference.
  SaveTilemaps({pattern_layer(0, 16, 10)}, path);
  std::vector<TileMap> back;
  ASSERT_TRUE(LoadTilemaps(back, path, true));
  EXPECT_EQ(back.size(), 1u);
}

TEST_F(TilemapFiles, WrittenFilesAlwaysAgreeWithTheirHeader) {
  // A layer without its bytes (unloaded) is written as zeros, so the file
  // still holds exactly the layers it says.
  TileMap unloaded = pattern_layer(1, 16, 10);
  // Only the bytes are dropped; wide and high stay set, as the size check at loading needs a full
  // second layer.
  unloaded.data.clear();
  const std::string path = dir.at("gaps.t");
  SaveTilemaps({pattern_layer(0, 16, 10), unloaded}, path);
  std::vector<TileMap> back;
  ASSERT_TRUE(LoadTilemaps(back, path, true));
  ASSERT_EQ(back.size(), 2u);
  // 16 * 10 = 160 zero bytes. Had the empty layer been skipped, the file would still be valid but
  // hold one layer.
  EXPECT_EQ(back[1].data, std::vector<uint8_t>(160, 0));

  // No layer 0 to take the size from: nothing is written.
  SaveTilemaps({}, dir.at("none.t"));
  // Not even an empty file may appear, since one that exists would be loaded by the repairing
  // reader as a blank 16 x 10 map.
  EXPECT_FALSE(std::filesystem::exists(dir.at("none.t")));
}

}  // namespace
