// Sprites read from the game's old graphics lumps: packed 4-bit ".ptN"
// records, planar ".mxs" backdrop pages and ".til" tileset pages.
#include "gfx/sprite_lumps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "fixtures/documents.h"
#include "fixtures/sprite_lumps.h"
#include "fixtures/spritesets.h"
#include "gfx/animation.h"
#include "gfx/bmp.h"
#include "gfx/frame_files.h"
#include "gfx/frame.h"
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "storage/filelayer.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

using fixtures::Pixels;

// Writes small graphics lumps with known pixels into a temporary game directory, loads them
// through the record readers, the loader by sprite type and the command-line tool, and compares
// the result pixel by pixel. The fixture points workingdir and game_lump_prefix at that directory,
// so a file written as "game.pt4" is the one the loader opens for type 4. It also counts live
// frame records before and after, so a test must unload each frame it loads. Log messages are
// captured for the failure cases.
class SpriteLumps : public ::testing::Test {
 protected:
  void SetUp() override {
    workingdir = dir.path() + "/";
    game_lump_prefix = dir.at("game");
    live_at_start = live_frame_record_count();
  }
  void TearDown() override {
    // Cached sprites would count as live frames, so the cache is emptied before the count is
    // compared. Lazily held files are closed while the directory still exists; it is removed
    // later, with the dir member.
    sprite_empty_cache();
    really_close_lazy_files();
    game_lump_prefix.clear();
    workingdir.clear();
    EXPECT_EQ(live_frame_record_count(), live_at_start);
  }
  void write(const std::string& ext, const std::string& bytes) {
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game." + ext), bytes));
  }
  // The frames of record `record` of a type, each from its own pattern.
  static std::vector<Pixels> record_pattern(const SpriteTypeInfo& info, int record) {
    // The seed record * 31 + f differs for each frame of the records used, for example 62 for
    // frame 0 of record 2, so reading the wrong record or frame shows up. Colours stay below 16 to
    // fit in 4 bits.
    std::vector<Pixels> frames;
    for (int f = 0; f < info.frames; ++f)
      frames.push_back(fixtures::pattern_pixels(info.width, info.height, record * 31 + f, 16));
    return frames;
  }
  // The wanted pixels are packed w to a row, while the frame is stepped by its pitch. The counter
  // rises only on a mismatch, because && stops early, so at most three pixels are reported. The
  // vector must hold w * h entries, as its size is not checked.
  static void expect_pixels(const Frame& f, const Pixels& want, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if (f.image[y * f.pitch + x] != want[size_t(y * f.w + x)] && wrong++ < 3)
          ADD_FAILURE() << what << " pixel (" << x << "," << y << ")";
  }

  fixtures::TempDir dir{"qnd_sprite_lumps"};
  // Captures from construction until the fixture is destroyed, so a test's messages accumulate.
  LogCapture log;
  int64_t live_at_start = 0;
};

TEST_F(SpriteLumps, FourBitFrameSize) {
  // The size is w * h / 2 with halves rounded to the even number: 3 x 3 is 4.5 and gives 4, 5 x 3
  // is 7.5 and gives 8, and 1 x 1 is 0.5 and gives 0. Plain truncation or rounding up would fail
  // one of these.
  struct Case {
    int w, h;
    int64_t bytes;
  } cases[] = {{34, 34, 578}, {32, 40, 640}, {3, 3, 4}, {5, 3, 8}, {1, 1, 0}, {16, 16, 128}};
  for (const Case& c : cases) EXPECT_EQ(frame_4bit_bytes(c.w, c.h), c.bytes) << c.w << "x" << c.h;
}

// Every 4-bit type reads record 2 of a three-record lump pixel for pixel.
TEST_F(SpriteLumps, EveryPtTypeLoadsItsRecord) {
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const SpriteTypeInfo& info = sprite_type_info(type);
    std::string bytes;
    // Record 2 is the last of three, so a wrong record size would shift the start and spoil the
    // pixels.
    for (int r = 0; r < 3; ++r)
      bytes += fixtures::pt_record_bytes(record_pattern(info, r), info.width, info.height);
    write("pt" + std::to_string(type), bytes);
    Frame* f = frame_load_uncached(type, 2);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->arraylen, info.frames);
    const std::vector<Pixels> want = record_pattern(info, 2);
    for (int i = 0; i < info.frames; ++i) {
      EXPECT_EQ(f[i].w, info.width);
      EXPECT_EQ(f[i].h, info.height);
      expect_pixels(f[i], want[size_t(i)], "frame " + std::to_string(i));
    }
    ASSERT_NE(f->sprset, nullptr);
    // The sprite set points back to the first element of the frame array.
    EXPECT_EQ(f->sprset->frames, f);
    ASSERT_NE(f->sprset->animset, nullptr);
    EXPECT_NE(f->sprset->animset->inherit, nullptr) << "inherits the type's global animations";
    frame_unload(&f);
  }
}

TEST_F(SpriteLumps, NibbleOrderAndRecordOffset) {
  // Record 1 of a 34 x 34 enemy starts at byte 578: 0xAB there is pixel
  // (0, 0) = 10 and pixel (0, 1) = 11; the next byte continues the column.
  std::string bytes(578 * 2, '\0');
  bytes[578] = char(0xAB);
  bytes[579] = char(0xCD);
  // A column of 34 pixels takes 34 / 2 = 17 bytes. 0x12 therefore gives pixel (1, 0) = 1 and pixel
  // (1, 1) = 2, the high nibble being the upper pixel.
  bytes[578 + 17] = char(0x12);   // column 1 begins after 17 bytes
  write("pt1", bytes);
  Frame* f = frame_load_4bit(dir.at("game.pt1"), 1, 1, 34, 34);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image[0], 0xA);
  EXPECT_EQ(f->image[1 * f->pitch], 0xB);
  EXPECT_EQ(f->image[2 * f->pitch], 0xC);
  EXPECT_EQ(f->image[3 * f->pitch], 0xD);
  EXPECT_EQ(f->image[1], 0x1);
  EXPECT_EQ(f->image[f->pitch + 1], 0x2);
  frame_unload(&f);
}

TEST_F(SpriteLumps, ShortLumpLeavesColourZero) {
  // Only the first 100 bytes of the walkabout record exist.
  const SpriteTypeInfo& info = sprite_type_info(4);
  std::vector<Pixels> frames(8, Pixels(400, 9));
  // A full record would be 8 frames of 200 bytes, 1600 in all. The lump ends after the first 100,
  // halfway through frame 0.
  write("pt4", fixtures::pt_record_bytes(frames, 20, 20).substr(0, 100));
  Frame* f = frame_load_4bit(dir.at("game.pt4"), 0, info.frames, 20, 20);
  ASSERT_NE(f, nullptr);
  // 100 bytes are 10 columns of frame 0 (10 bytes per column).
  for (int y = 0; y < 20; ++y) {
    // Column 9 is the last one with data and column 10 the first without, so these two pin down
    // the exact edge.
    EXPECT_EQ(f->image[y * f->pitch + 9], 9);
    EXPECT_EQ(f->image[y * f->pitch + 10], 0);
  }
  for (int i = 1; i < 8; ++i)
    for (int p = 0; p < 400; ++p) ASSERT_EQ(f[i].image[p], 0) << "frame " << i;
  frame_unload(&f);
}

TEST_F(SpriteLumps, MissingLumpGivesBlankSpriteWithFrameIds) {
  // No lump was written. The loader still returns a sprite of the right size and frame count,
  // filled with colour 0, and logs the failure instead of returning null.
  Frame* f = frame_load_uncached(4, 3);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(log.contains("frame_load_4bit: could not open " + dir.at("game.pt4")));
  ASSERT_EQ(f->arraylen, 8);
  // Ids are 100 times the group plus the position within it: four groups of two frames here.
  const int ids[8] = {0, 1, 100, 101, 200, 201, 300, 301};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f[i].w, 20);
    EXPECT_EQ(f[i].frameid, ids[i]);
    for (int p = 0; p < 400; ++p) ASSERT_EQ(f[i].image[p], 0);
  }
  frame_unload(&f);
  Frame* hero = frame_load_uncached(0, 0);
  ASSERT_NE(hero, nullptr);
  // Type 0 also has eight frames but groups them differently: two groups of two, then four single
  // frames.
  const int hero_ids[8] = {0, 1, 100, 101, 200, 300, 400, 500};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(hero[i].frameid, hero_ids[i]);
  frame_unload(&hero);
}

TEST_F(SpriteLumps, InvalidTypeOrRecord) {
  // One type that is too high, one negative record and one negative type; the cached and the
  // uncached loader must both refuse them.
  for (auto [type, rec] : {std::pair{13, 0}, std::pair{0, -1}, std::pair{-1, 0}}) {
    EXPECT_EQ(frame_load_uncached(type, rec), nullptr);
    EXPECT_EQ(frame_load(type, rec), nullptr);
    EXPECT_TRUE(log.contains("(BUG) frame_load: invalid type=" + std::to_string(type) +
                             " and rec=" + std::to_string(rec)));
  }
}

TEST_F(SpriteLumps, PlanarPageLayout) {
  const Pixels page0 = fixtures::pattern_pixels(320, 200, 1, 256);
  const Pixels page1 = fixtures::pattern_pixels(320, 200, 2, 251);
  std::string bytes = fixtures::planar_page_bytes(page0) + fixtures::planar_page_bytes(page1);
  // A page is four planes of 16000 bytes, and plane p holds the pixels whose x leaves remainder p
  // when divided by 4. Neighbouring bytes are thus four pixels apart, and the next pixel to the
  // right is 16000 bytes further on.
  bytes[64000] = char(201);          // byte 0 of page 1: pixel (0, 0)
  bytes[64001] = char(202);          // pixel (4, 0)
  bytes[64000 + 16000] = char(203);  // pixel (1, 0)
  write("mxs", bytes);
  Frame* f = frame_load_mxs(dir.at("game.mxs"), 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->image[0], 201);
  EXPECT_EQ(f->image[4], 202);
  EXPECT_EQ(f->image[1], 203);
  // The same three pixels are changed in the expected page, so the full comparison also proves
  // that no other pixel moved.
  Pixels want = page1;
  want[0] = 201;
  want[4] = 202;
  want[1] = 203;
  expect_pixels(*f, want, "page 1");
  frame_unload(&f);

  // The same lump read by type instead of by path: type 9 finds it through the game prefix.
  Frame* backdrop = frame_load_uncached(9, 0);
  ASSERT_NE(backdrop, nullptr);
  expect_pixels(*backdrop, page0, "backdrop 0");
  EXPECT_NE(backdrop->sprset, nullptr) << "backdrops carry a SpriteSet";
  frame_unload(&backdrop);
}

TEST_F(SpriteLumps, PlanarPageFailuresGiveBlankPages) {
  // Three pages make 192000 bytes, so record 3 is the first one past the end. The lump is filled
  // with colour 5, so the zeros checked below cannot have come from it.
  write("mxs", std::string(3 * 64000, char(5)));
  struct Case {
    std::string file;
    int record;
    std::string message;
  } cases[] = {
      {dir.at("game.mxs"), 3,
       "frame_load_mxs: wanted page 3; " + dir.at("game.mxs") + " is only 192000 bytes"},
      {dir.at("game.mxs"), -2, "(BUG) frame_load_mxs: attempted to read a negative record number -2"},
      {dir.at("none.mxs"), 0, "frame_load_mxs: Couldn't open " + dir.at("none.mxs")},
  };
  for (const Case& c : cases) {
    Frame* f = frame_load_mxs(c.file, c.record);
    ASSERT_NE(f, nullptr) << c.message;
    EXPECT_EQ(f->w, 320);
    EXPECT_EQ(f->h, 200);
    for (int p = 0; p < 64000; ++p) ASSERT_EQ(f->image[p], 0) << c.message;
    EXPECT_TRUE(log.contains(c.message)) << c.message;
    frame_unload(&f);
  }
}

TEST_F(SpriteLumps, TilesetPageAndTileStrip) {
  // Tile t (16 to a row) holds colour t in its pixels, plus its x, y inside.
  Pixels page(64000);
  // There are 10 rows of 16 tiles, numbered 0 to 159. The diagonal of each tile adds 96, which
  // makes a swapped or shifted tile visible; the highest value is 159 + 96 = 255 and still fits in
  // a byte.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[size_t(y * 320 + x)] = uint8_t((y / 20) * 16 + x / 20 + (x % 20 == y % 20 ? 96 : 0));
  // Page 0 is blank, so loading record 1 also checks the page offset.
  write("til", std::string(64000, '\0') + fixtures::planar_page_bytes(page));
  Frame* tiles = frame_load_uncached(11, 1);
  ASSERT_NE(tiles, nullptr);
  expect_pixels(*tiles, page, "tileset page");
  EXPECT_EQ(tiles->sprset, nullptr) << "tile sets get no SpriteSet";
  frame_unload(&tiles);

  Frame* strip = frame_load_uncached(12, 1);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->arraylen, 1);
  ASSERT_EQ(strip->w, 20);
  // 160 tiles of 20 rows stacked in one column; tile k starts at row 20 * k.
  ASSERT_EQ(strip->h, 3200);
  for (int k = 0; k < 160; ++k)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(strip->image[(20 * k + y) * strip->pitch + x], k + (x == y ? 96 : 0))
            << "tile " << k;
  EXPECT_EQ(strip->sprset, nullptr);
  frame_unload(&strip);
}

// The tool exports through the cache with the record's default palette:
// frames side by side, pixel for pixel as the lumps lay them out.
TEST_F(SpriteLumps, EnginetoolExportsFramesSideBySide) {
  const char* tool = std::getenv("ENGINETOOL");
  // The variable must name the built tool. Without it the test fails; it is not skipped.
  ASSERT_NE(tool, nullptr);
  const SpriteTypeInfo& info = sprite_type_info(6);   // attack: 3 frames of 50 x 50
  std::string pt;
  for (int r = 0; r < 2; ++r)
    pt += fixtures::pt_record_bytes(record_pattern(info, r), info.width, info.height);
  write("pt6", pt);
  // Record 1 of type 6 uses palette 1, whose colour i is master entry 200 + i.
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("defpal6.bin"), fixtures::defpal_bytes({0, 1})));
  std::vector<uint8_t> pal1(16);
  for (int i = 0; i < 16; ++i) pal1[size_t(i)] = uint8_t(200 + i);
  write("pal", fixtures::pal_lump_bytes({std::vector<uint8_t>(16, 0), pal1}));
  // Built one character at a time because a string literal would be cut at its first zero byte.
  // The low byte comes first: 4, 0 is 4 and 0, 3 is 3 * 256 = 768, the size of 256 colours of
  // three bytes.
  std::string master = std::string(1, '\x04') + std::string(1, '\0') + std::string(1, '\0') +
                       std::string(1, '\x03');   // header 4, record length 768
  for (int i = 0; i < 256; ++i) master += std::string{char(i), char(255 - i), char(i / 2)};
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("palettes.bin"), master));

  const std::string out = dir.at("out.bmp");
  const std::string cmd = std::string(tool) + " sprite-export " + dir.path() + " game 6 1 " +
                          out + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The raw import keeps the stored indices, so the pixels can be compared with the 4-bit pattern
  // without going through a palette.
  Frame* sheet = frame_import_bmp_raw(out);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->w, 150);
  ASSERT_EQ(sheet->h, 50);
  const std::vector<Pixels> want = record_pattern(info, 1);
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(sheet->image[y * sheet->pitch + f * 50 + x], want[size_t(f)][size_t(y * 50 + x)])
            << "frame " << f << " (" << x << "," << y << ")";
  frame_unload(&sheet);
  RGBcolor pal[256];
  ASSERT_EQ(loadbmppal(out, pal), 8);
  // Colour 3 of palette 1 is master entry 203, whose red, green and blue are 203, 52 and 101.
  EXPECT_EQ(pal[3].r, 203);
  EXPECT_EQ(pal[3].g, 255 - 203);
  EXPECT_EQ(pal[3].b, 203 / 2);
}

// A 32-bit record is exported as a 32-bit BMP: blue, green, red and alpha of
// every pixel as the document holds them, rows bottom first.
TEST_F(SpriteLumps, EnginetoolExportsA32BitRecordAs32BitBmp) {
  const char* tool = std::getenv("ENGINETOOL");
  ASSERT_NE(tool, nullptr);
  const int32_t type = 9;   // backdrops
  Reload::Doc* doc = fixtures::new_rgfx_document();
  const fixtures::RgfxRecord rec = fixtures::pattern_record(0, 5, 3, 32, 2, 4);
  fixtures::add_rgfx_record(doc, rec);
  // The record is written under the type's rgfx file name. There is no ".mxs" lump in this test,
  // so the pixels can only come from the document.
  ASSERT_TRUE(fixtures::write_document(dir.at(rgfx_filename(type)), doc));
  Reload::FreeDocument(doc);

  const std::string out = dir.at("out32.bmp");
  const std::string cmd = std::string(tool) + " sprite-export " + dir.path() + " game " +
                          std::to_string(type) + " 0 " + out + " > " + dir.at("log.txt") + " 2>&1";
  // The tool's output goes to a file so that a failure can print it.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << fixtures::read_file_bytes(dir.at("log.txt"));
  const std::string bmp = fixtures::read_file_bytes(out);
  // Reads a little-endian 16-bit value. The casts stop bytes of 128 and above from being
  // sign-extended. Width and height are 32-bit fields, but these small values fit in the low half.
  const auto u16 = [&](size_t at) { return int(uint8_t(bmp[at]) | uint8_t(bmp[at + 1]) << 8); };
  // A 14-byte file header and a 40-byte info header make 54, followed by 120 bytes of pixels. Rows
  // of 32-bit pixels need no padding.
  ASSERT_EQ(bmp.size(), 54u + 10 * 3 * 4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u16(18), 10);   // both frames side by side
  EXPECT_EQ(u16(22), 3);
  EXPECT_EQ(u16(28), 32);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        // Row y is stored at 2 - y, counting from the bottom. Pixel (0, 0) of frame 1 is at 54 +
        // (2 * 10 + 5) * 4 = 154.
        const size_t at = 54 + size_t((2 - y) * 10 + f * 5 + x) * 4;
        EXPECT_EQ(bmp.substr(at, 4), rec.frames[size_t(f)].image.substr(size_t(y * 5 + x) * 4, 4))
            << "frame " << f << " (" << x << "," << y << ")";
      }
}

}  // namespace
