// The writers of old-form records and other game data, read back with their
// readers: NPC definitions and locations, door links, master palettes, the
// 32-bit values in word records, record resizing, UI colours, tile
// animations, default palettes and the distribution settings.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "gamedata/general_settings.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/npc_defs.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tile_animations.h"
#include "gamedata/maps/tilesetdata.h"
#include "gamedata/old_record_writers.h"
#include "gamedata/other_writers.h"
#include "gamedata/palettes.h"
#include "gamedata/record_resizing.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "storage/reload.h"
#include "support/game_folder.h"

namespace fs = std::filesystem;

namespace {

// Reads a signed 16-bit value, low byte first, so bytes FD FF give -3. A word that doesn't fit
// wholly inside the string reads as 0, which could pass for a real zero, so the tests check the
// file's length before its words.
int16_t word_at(const std::string& bytes, size_t at) {
  if (at + 1 >= bytes.size()) return 0;
  return int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// The reverse of word_at: each value becomes two bytes, low byte first, so 84 becomes 54 00 in hex
// and -1 becomes FF FF.
std::string words(const std::vector<int16_t>& values) {
  std::string out;
  for (int16_t v : values) {
    out += char(uint16_t(v) & 0xFF);
    out += char(uint16_t(v) >> 8);
  }
  return out;
}

// Each test works on real files in its own temporary game folder. A typical test puts input there,
// calls a writer, then checks the raw bytes at computed offsets and reads them back with the
// matching reader. Checking both sides matters: a writer and a reader that shared the same wrong
// layout would still agree with each other.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The general data, the record sizes, the fix bits and the settings tree are held outside the
  // fixture, so they would carry over from one test to the next. Clearing them before and after
  // makes each test load them from its own folder.
  void reset() {
    gen.assign(500, 0);
    clear_record_sizes_cache();
    clear_stored_fixbits();
    close_general_reld();
    reset_upgrade_console();
  }
  void current_sizes() {
    // One word per kind of record, giving its size in bytes and found by position: 84 at position
    // 1 is for "game.stf", 38 at position 9 for NPC definitions. A writer may refuse its work when
    // the stored size isn't the current one, so tests of normal saving call this first.
    std::vector<int16_t> sizes = {632, 84, 32, 34, 764, 56, 68, 126, 422, 38, 858, 744, 480, 314, 70};
    put("binsize.bin", words(sizes));
    // Sizes looked up before this point may be cached; without clearing them the new "binsize.bin"
    // could go unread.
    clear_record_sizes_cache();
  }
  // A failed ASSERT in this helper leaves the helper, not the test that called it, so the test
  // runs on with the failure recorded.
  void put(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  std::string file(const std::string& name) const { return fixtures::read_file_bytes(dir.at(name)); }
  bool logged(const std::string& part) const { return file("g_debug.txt").find(part) != std::string::npos; }

  fixtures::TempDir dir{"qnd_writers"};
  // Must stay declared after dir: its initialiser uses the folder's path, and members are
  // destroyed in reverse order, so the game is gone before its folder.
  GameInFolder game{dir.path()};
};

TEST_F(Writers, NpcDefinitionsKeepHeaderStoreSpeedTenAsThreeAndEndAfterTheLast) {
  current_sizes();
  NPCDefPool pool(36);
  pool[0].words[npcd_speed] = 10;
  pool[1].words[npcd_speed] = 4;
  pool[1].words[npcd_script] = 77;
  // The old file has 50 records, more than the 36 to be saved, so that stale ones would show in
  // the size. Its seven header bytes are unusual on purpose: they can be in the result only if the
  // writer took them from the existing file.
  put("game.n00", std::string("HEADERX") + std::string(50 * 38, 'j'));
  savenpcd(dir.at("game.n00"), pool);
  std::string bytes = file("game.n00");
  ASSERT_EQ(bytes.size(), 7u + 36 * 38);
  EXPECT_EQ(bytes.substr(0, 7), "HEADERX");
  // Speed is word 3 of a 19-word record, so record 0 has it at byte 7 + 6 = 13 and record 1 at 7 +
  // 38 + 6 = 51. Speed 10 is stored as 3, while 4 is stored as it is.
  EXPECT_EQ(word_at(bytes, 7 + 2 * 3), 3);
  EXPECT_EQ(word_at(bytes, 7 + 38 + 2 * 3), 4);

  pool.resize(2);
  savenpcd(dir.at("game.n00"), pool);
  EXPECT_EQ(file("game.n00").size(), 7u + 2 * 38) << "no stale records after the last";
  NPCDefPool back;
  loadnpcd(dir.at("game.n00"), back, false);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].words[npcd_script], 77);
}

// Position 9 says 30 bytes where the writer needs 38. Writing longer records under the old size
// would make readers split the file in the wrong places, so the writer logs the mismatch and
// leaves the file alone.
TEST_F(Writers, NpcDefinitionsOfAnotherStoredSizeAreRefused) {
  // NPC definitions still stored with 15 words.
  put("binsize.bin", words({632, 84, 32, 34, 764, 56, 68, 126, 422, 30}));
  clear_record_sizes_cache();
  put("game.n00", "old");
  savenpcd(dir.at("game.n00"), NPCDefPool(3));
  EXPECT_EQ(file("game.n00"), "old");
  EXPECT_TRUE(logged("SAVENPCD: maxNPCDataField not updated"));
}

// After the 7-byte header come six blocks of 300 words, one block per field: x at byte 7, y at
// 607, direction at 1807 and pool at 3007. NPC n is word n of each block, which is why NPC 1 is
// read 2 bytes further on.
TEST_F(Writers, NpcLocationsRoundToEven) {
  std::vector<NPCInst> table(kMaxNPCInstances);
  table[0].x = 30;
  table[0].y = 50;
  table[0].id = 2;
  table[0].dir = 3;
  table[1].x = 60;
  table[1].y = 20;
  table[1].id = 1;
  table[1].pool = 1;
  put("game.l00", std::string(7, 'h'));
  save_npc_locations(table, dir.at("game.l00"));
  const std::string bytes = file("game.l00");
  ASSERT_EQ(bytes.size(), 7u + 6 * 600);
  EXPECT_EQ(bytes.substr(0, 7), std::string(7, 'h'));
  // Positions are stored in tiles of 20 pixels, with y one higher. NPC 0 has x 30 / 20 = 1.5,
  // stored as 2, and y 50 / 20 + 1 = 3.5, stored as 4. The 1 is added before rounding: 2.5 would
  // round to the even 2 first and end as 3.
  EXPECT_EQ(word_at(bytes, 7), 2) << "1.5 rounds to 2";
  EXPECT_EQ(word_at(bytes, 607), 4) << "2.5 + 1 rounds to 4";
  EXPECT_EQ(word_at(bytes, 7 + 2), 3);
  EXPECT_EQ(word_at(bytes, 1807), 3);
  EXPECT_EQ(word_at(bytes, 3007 + 2), 1);
  std::vector<NPCInst> back(kMaxNPCInstances);
  loadnpcl(dir.at("game.l00"), back);
  // NPC 1 stands exactly on a tile, so its position survives the round trip. NPC 0 would come back
  // at other pixels than it was given.
  EXPECT_EQ(back[1].x, 60);
  EXPECT_EQ(back[1].y, 20);
  EXPECT_EQ(back[1].pool, 1);
}

TEST_F(Writers, DoorLinksRoundTripWithAndWithoutHeader) {
  MapDoorLinks links{};
  links[0] = {1, 2, 3, -4, 5};
  // The last of the 200 slots is filled as well, so a table written or read short would show.
  links[199] = {9, 8, 7, 6, 5};
  SerializeDoorLinks(dir.at("game.d00"), links, true);
  const std::string bytes = file("game.d00");
  ASSERT_EQ(bytes.size(), 7u + 2000);
  // The last two header bytes, D0 07, are the data length: 200 links of 5 words are 2000 bytes, or
  // 0x07D0. The explicit 7 is needed because the text holds zero bytes, where a plain literal
  // would end.
  EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x99\x99\x00\x00\xD0\x07", 7));
  MapDoorLinks back{};
  DeserializeDoorLinks(dir.at("game.d00"), back);
  EXPECT_EQ(back[0].tag1, -4);
  EXPECT_EQ(back[199].dest_map, 7);
  SerializeDoorLinks(dir.at("bare.d"), links, false);
  EXPECT_EQ(file("bare.d").size(), 2000u);
  EXPECT_EQ(word_at(file("bare.d"), 0), 1);
}

TEST_F(Writers, MasterPaletteMakesItsFileAndTheOldOneForTheDefault) {
  // Makes palette 1 the default. Saving palette 0 therefore writes "palettes.bin" alone, and
  // saving palette 1 also refreshes the old "game.mas".
  gen[78] = 1;
  RGBcolor colours[256] = {};
  colours[1].r = 255;
  colours[1].g = 128;
  colours[1].b = 4;
  save_master_palette(colours, 0);
  std::string bytes = file("palettes.bin");
  ASSERT_EQ(bytes.size(), 4u + 768);
  // The file starts with two words: the header's own size, 4, and the size of one palette, 256
  // colours of 3 bytes. Colour 1 of palette 0 then begins at byte 4 + 3.
  EXPECT_EQ(word_at(bytes, 0), 4);
  EXPECT_EQ(word_at(bytes, 2), 768);
  EXPECT_EQ(uint8_t(bytes[4 + 3]), 255);
  EXPECT_EQ(uint8_t(bytes[4 + 5]), 4);
  EXPECT_FALSE(fs::exists(dir.at("game.mas")));
  save_master_palette(colours, 1);
  EXPECT_EQ(file("palettes.bin").size(), 4u + 2 * 768);
  const std::string mas = file("game.mas");
  ASSERT_EQ(mas.size(), 7u + 1536);
  // The old file has a word for each component, with values up to 63: 255 / 4 is cut to 63 and 128
  // / 4 is 32. Colour 1 starts at word 3, so its red is at byte 7 + 6 and its green at 7 + 8.
  EXPECT_EQ(word_at(mas, 7 + 6), 63);
  EXPECT_EQ(word_at(mas, 7 + 8), 32);
}

TEST_F(Writers, ThirtyTwoBitValuesInWordRecords) {
  // The filler 99 shows which words a call leaves alone.
  std::vector<int32_t> record(10, 99);
  store_fail_condition({3, 1.0f}, record, 2);
  EXPECT_EQ(record[2], 3);
  EXPECT_EQ(record[3], 0);
  // The bits of 1.0f are 0x3F800000. The low half, 0, goes first and the high half, 0x3F80, after
  // it, so the condition takes three words in all.
  EXPECT_EQ(record[4], 0x3F80);
  store_float_words(record, 5, std::bit_cast<int32_t>(-2.0f));
  EXPECT_EQ(record[5], 0);
  // The halves are stored as signed 16-bit values: -2.0f is 0xC0000000, so its high half reads
  // -16384, not 49152. In the same way the low half FFFF in the next case reads -1.
  EXPECT_EQ(record[6], int16_t(0xC000));
  store_float_words(record, 7, 0x0001FFFF);
  EXPECT_EQ(record[7], -1);
  EXPECT_EQ(record[8], 1);
  store_float_words(record, 9, 5);  // no room for the high half
  EXPECT_EQ(record[9], 99);
  // The tab is dropped, and characters 169 and 134 both turn into "(C)".
  EXPECT_EQ(printable_ascii_text(std::string("A\t") + char(169) + "B" + char(134)), "A(C)B(C)");
}

// ---- Record resizing -----------------------------------------------------------------

TEST_F(Writers, ResizingExtendsEveryRecordAndRecordsTheSize) {
  // Kind 1 is stored as 80 bytes but is now 84, so "game.stf" has to grow. Kind 2 is already 32
  // and serves for the case where nothing is due.
  put("binsize.bin", words({632, 80, 32}));
  clear_record_sizes_cache();
  std::string shops;
  // A shop is 2 + 76 + 2 = 80 bytes, with its own number first and -1 last, so a record copied
  // from the wrong offset would be noticed.
  for (int s = 0; s < 3; ++s) shops += words({int16_t(s + 1)}) + std::string(76, 'x') + words({-1});
  put("game.stf", shops);
  updaterecordslength(dir.at("game.stf"), 1);
  const std::string bytes = file("game.stf");
  ASSERT_EQ(bytes.size(), 252u);
  for (int s = 0; s < 3; ++s) {
    // Record s moves from 80 * s to 84 * s, so record 2 goes from 160 to 168, and its four new
    // bytes are zero.
    EXPECT_EQ(bytes.substr(84 * s, 80), shops.substr(80 * s, 80));
    EXPECT_EQ(bytes.substr(84 * s + 80, 4), std::string(4, '\0'));
  }
  EXPECT_EQ(getbinsize(1), 84);
  EXPECT_EQ(word_at(file("binsize.bin"), 2), 84);
  EXPECT_FALSE(fs::exists(dir.at("game.stf.resize.tmp")));
  EXPECT_TRUE(logged("rpgfix:game.stf record size = 84"));

  // Already current: not even a message.
  const std::string log_before = file("g_debug.txt");
  put("songdata.bin", std::string(64, 's'));
  updaterecordslength(dir.at("songdata.bin"), 2);
  EXPECT_EQ(file("songdata.bin"), std::string(64, 's'));
  EXPECT_EQ(file("g_debug.txt"), log_before);
}

TEST_F(Writers, ResizingCopiesTheHeaderAndCompletesAPartRecord) {
  put("binsize.bin", words({632, 84, 32, 34, 764, 56, 68, 126, 422, 30}));
  clear_record_sizes_cache();
  // Behind the 7-byte header are 70 bytes: two records of 30 and 10 bytes of a third.
  const std::string old = std::string("\xFD\x01\x02\x03\x04\x05\x06", 7) + std::string(60, 'a') +
                          std::string(10, 'b');
  put("game.n00", old);
  updaterecordslength(dir.at("game.n00"), 9, 7, true);
  const std::string bytes = file("game.n00");
  ASSERT_EQ(bytes.size(), 7u + 3 * 38);
  EXPECT_EQ(bytes.substr(0, 7), old.substr(0, 7));
  EXPECT_EQ(bytes.substr(7 + 76, 10), std::string(10, 'b'));
  // The third record starts at 7 + 2 * 38 = 83. Its 10 known bytes are kept and the other 28 are
  // zero: 20 to complete the old length and 8 for the growth.
  EXPECT_EQ(bytes.substr(7 + 86), std::string(28, '\0'));
  EXPECT_TRUE(logged("updaterecordslength: last record of game.n00 is 10 bytes, expected 30. Extending."));
  EXPECT_EQ(getbinsize(9), 30) << "the caller records the size";
}

TEST_F(Writers, ResizingWithNoStoredSizeOnlyRecordsIt) {
  // A stored size of 0 gives no old length to split the file by, so the data stays as it is and
  // the current size is simply noted.
  put("binsize.bin", words({0}));
  clear_record_sizes_cache();
  put("attack.bin", "keep");
  updaterecordslength(dir.at("attack.bin"), 0);
  EXPECT_EQ(file("attack.bin"), "keep");
  EXPECT_EQ(getbinsize(0), 632);
}

TEST_F(Writers, ResizingThatCannotWriteItsCopyIsFatalAndKeepsTheFile) {
  put("binsize.bin", words({632, 80}));
  clear_record_sizes_cache();
  put("game.stf", std::string(80, 'k'));
  // A folder in the way of the copy.
  fs::create_directories(dir.at("game.stf.resize.tmp"));
  // The exit happens in a child process, so the test itself survives and can look at the file
  // afterwards. Both processes use the same folder, which makes the check below meaningful: the
  // original must not be touched before the copy is complete.
  EXPECT_EXIT(updaterecordslength(dir.at("game.stf"), 1), testing::ExitedWithCode(1),
              "Impossible to upgrade game: Could not open .*game.stf\\[.resize.tmp\\]");
  EXPECT_EQ(file("game.stf"), std::string(80, 'k'));
}

// ---- UI colours, tile animations, default palettes -------------------------------------

TEST_F(Writers, UIColoursForAPaletteOnceInEachStore) {
  current_sizes();
  // The highest palette number is 1, which is why saving palette 2 is refused at the end of this
  // test.
  gen[79] = 1;
  UIColors colours{};
  BoxStyles boxes{};
  for (int i = 0; i < 60; ++i) colours[size_t(i)] = i + 100;
  boxes[14] = {7, 8, 9};
  SaveUIColors(colours, boxes, 1);
  colours[3] = 3;
  // A second save with one colour changed must replace the first: the tree still has one node for
  // palette 1, and the file still ends after record 1.
  SaveUIColors(colours, boxes, 1);
  Reload::Node* uicolors = Reload::GetChildByName(get_general_reld(), "uicolors");
  EXPECT_EQ(Reload::CountChildrenNamed(uicolors, "forpalette"), 1);
  const std::string bytes = file("uicolors.bin");
  ASSERT_EQ(bytes.size(), 2u * 126);
  EXPECT_EQ(word_at(bytes, 126 + 6), 3);
  // Record 1 starts at byte 126. Background and edge alternate from word 18, two words per style,
  // so style 14 has them at 18 + 28 = 46 and 47. Its border is at word 62, the last of the record.
  EXPECT_EQ(word_at(bytes, 126 + 2 * (18 + 28)), 8) << "background of style 14";
  EXPECT_EQ(word_at(bytes, 126 + 2 * (19 + 28)), 7) << "edge of style 14";
  EXPECT_EQ(word_at(bytes, 126 + 2 * 62), 9);
  // Closing drops the tree in memory, so the values below have to come from disk.
  close_general_reld();
  UIColors read{};
  BoxStyles read_boxes{};
  RGBcolor pal[256] = {};
  LoadUIColors(read, read_boxes, 1, pal);
  // Colour 59 has no place in the 63-word record, whose later words hold the box styles, so it can
  // come back only through the settings document.
  EXPECT_EQ(read[59], 159);
  EXPECT_EQ(read_boxes[14].border, 9);

  SaveUIColors(colours, boxes, 2);
  EXPECT_TRUE(logged("SAVEUICOLORS: attempt to save UIcols for nonexistent palette 2"));
  EXPECT_EQ(file("uicolors.bin").size(), 2u * 126);
}

TEST_F(Writers, TileAnimationsAndDefaultPalettesRoundTrip) {
  current_sizes();
  TileAnimPattern patterns[2];
  patterns[0].range_start = 112;
  patterns[0].cmd[0] = {5, 3, 0};
  patterns[0].cmd[8] = {4, 1, 2};
  patterns[1].cmd[49] = {9, 6, 7};
  save_tile_animations(3, patterns);
  const std::string bytes = file("game.tap");
  // A tileset has two records, so tileset 3 uses records 6 and 7. The file is made long enough to
  // hold the six before them.
  ASSERT_EQ(bytes.size(), 8u * 314);
  const size_t p0 = 6 * 314;
  EXPECT_EQ(word_at(bytes, p0), 112);
  EXPECT_EQ(word_at(bytes, p0 + 2 * 2), 5);
  EXPECT_EQ(word_at(bytes, p0 + 2 * 11), 3);
  // The first nine commands are stored field by field: operations at words 2 to 10, first
  // arguments at 11 to 19, second arguments at 20 to 28. Command 8 thus has its second argument at
  // 20 + 8 = 28.
  EXPECT_EQ(word_at(bytes, p0 + 2 * 28), 2);
  EXPECT_EQ(word_at(bytes, p0 + 2 * 29), 3);
  EXPECT_EQ(word_at(bytes, p0 + 2 * 30), 48);
  EXPECT_EQ(word_at(bytes, p0 + 2 * 31), 1);
  put("fixbits.bin", std::string("\0\0\0\0\x01", 5));  // tile animations stored in full
  clear_stored_fixbits();
  TileAnimPattern back[2];
  loadtanim(3, back);
  EXPECT_EQ(back[0].cmd[8].arg_b, 2);
  // Command 49 lies far beyond those nine, so this shows that the rest of the record is written
  // and read too.
  EXPECT_EQ(back[1].cmd[49].op, 9);
  EXPECT_EQ(back[1].cmd[49].arg_b, 7);

  const std::vector<int32_t> pals = {5, -1, 7};
  // The last argument is the highest index to save, not a count: 2 writes three palettes.
  savedefaultpals(4, pals, 2);
  EXPECT_EQ(file("defpal4.bin"), words({5, -1, 7}));
  std::vector<int32_t> read(4, 99);
  load_default_palettes(4, read);
  // The file has three words for four places. The missing one becomes 0 instead of keeping its 99.
  EXPECT_EQ(read, (std::vector<int32_t>{5, -1, 7, 0}));
}

TEST_F(Writers, DistributionSettingsWithAndWithoutTheirDocument) {
  // The same state is loaded twice, first without a document and then with one, so the second load
  // also has to replace the defaults left by the first.
  DistribState state;
  load_distrib_document(state);
  EXPECT_TRUE(logged("distrib doc not found, create it"));
  EXPECT_EQ(state.license, "COPYRIGHT");
  EXPECT_EQ(state.copyright_year.size(), 4u);
  EXPECT_EQ(state.gamename, state.pkgname) << "no title: the package name";

  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "distrib");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode(root, "pkgname", "mygame");
  Reload::appendchildnode(root, "gamename", "My Game");
  Reload::appendchildnode_int(root, "copyright_year", 1999);
  // An option counts as on with a value other than 1, or with no value at all, as "omit_readme"
  // below shows. An option whose node is missing is off.
  Reload::appendchildnode_int(root, "itch_upload_web", 2);
  Reload::appendchildnode(root, "omit_readme");
  Reload::appendchildnode(root, "extra_file", "a.txt");
  Reload::appendchildnode(root, "extra_file", "b.txt");
  Reload::appendchildnode(root, "surprise");
  ASSERT_TRUE(Reload::SerializeBin(dir.at("distrib.reld"), doc));
  Reload::FreeDocument(doc);
  load_distrib_document(state);
  EXPECT_EQ(state.pkgname, "mygame");
  EXPECT_EQ(state.gamename, "My Game");
  EXPECT_EQ(state.copyright_year, "1999");
  EXPECT_TRUE(state.itch_upload_web);
  EXPECT_TRUE(state.omit_readme);
  EXPECT_FALSE(state.omit_license);
  // Repeated nodes add up to a list in document order.
  EXPECT_EQ(state.extra_files, (std::vector<std::string>{"a.txt", "b.txt"}));
  // An unknown node is logged and passed over; the settings around it are still loaded.
  EXPECT_TRUE(logged("loading:5603, in load_distrib_state: unexpected node node:/surprise"));
}

}  // namespace
