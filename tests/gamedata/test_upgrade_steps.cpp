// The steps before and beside the upgrade proper: record counts brought into
// line with the lumps, the upgrade console, old sprite lumps and backdrop
// pages converted into sprite-set documents, and the old password forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "fixtures/sprite_lumps.h"
#include "gamedata/record_count_fixes.h"
#include "gamedata/upgrade_console.h"
#include "gamedata/upgrade_steps.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/rgfx.h"
#include "gfx/spriteset.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/test_files.h"

namespace {

class UpgradeStep : public ::testing::Test {
 protected:
  // The general data is global and shared with the functions under test, so it is zeroed here and
  // again afterwards. With the console off, upgrade_message only writes to the log, which needs no
  // video page.
  void SetUp() override {
    std::fill(gen.begin(), gen.end(), 0);
    reset_upgrade_console();
    upgrade_console_enabled = false;
  }
  void TearDown() override { std::fill(gen.begin(), gen.end(), 0); }

  std::string lump(const std::string& ext) const { return dir.at("game." + ext); }
  std::string log() const { return read_file(dir.at("g_debug.txt")); }
  bool logged(const std::string& part) const { return log().find(part) != std::string::npos; }

  // The folder is declared before the game because members are built in order and the game takes
  // its path; it is also destroyed last.
  fixtures::TempDir dir{"qnd_upgrade"};
  GameInFolder game{dir.path()};
};

// ---- Record counts ---------------------------------------------------------------------

TEST_F(UpgradeStep, LumpLongerThanItsRecordsIsPaddedAndCounted) {
  write_file(lump("stf"), std::string(70, 'x'));  // 3 records of 20 and 10 bytes
  // The word holds the number of the last record, so 2 claims three records. The lump is padded
  // from 70 to 80 bytes, which makes four records and stores 3, while the log speaks of counts, 3
  // -> 4.
  gen[40] = 2;
  fix_record_count(40, 20, lump("stf"), "Shop Stuff", 0, 0, 5);
  EXPECT_EQ(read_file(lump("stf")), std::string(70, 'x') + std::string(10, '\0'));
  EXPECT_EQ(gen[40], 3);
  EXPECT_TRUE(logged("fix_record_count mismatch for Shop Stuff lump, 70 is not evenly divisible "
                     "by 20 (file long by 10 bytes)"));
  EXPECT_TRUE(logged("Expanded Shop Stuff lump to 80 bytes"));
  EXPECT_TRUE(logged("rpgfix:Adjusting record count for Shop Stuff lump, 3 -> 4 (diff 1)"));
}

TEST_F(UpgradeStep, ShortLumpWithHeaderReportsItsShortfall) {
  write_file(lump("dat"), std::string(7 + 50, 'x'));  // header, 2.5 records of 20
  // The 50 bytes after the header are padded to 60, three records, so the word becomes 2. The
  // shortfall in the log is measured against the claimed count: 5 * 20 = 100 bytes wanted and 50
  // found.
  gen[41] = 4;                                        // 5 records claimed
  fix_record_count(41, 20, lump("dat"), "Things", 7, 0, 5);
  EXPECT_EQ(read_file(lump("dat")).size(), 7u + 60u);
  EXPECT_EQ(gen[41], 2);
  EXPECT_TRUE(logged("(file short by 50 bytes)"));
  EXPECT_TRUE(logged("Things lump, 5 -> 3 (diff -2)"));
}

TEST_F(UpgradeStep, MissingOrEmptyLumpsCountOneRecord) {
  struct Case { int offset; int32_t expected; };
  // The sixth argument shifts what is stored: one assumed record gives 0 with offset 0 and 1 with
  // offset -1. The word is set to 77 in each pass so that a value left by the pass before cannot
  // satisfy the check.
  for (const Case c : {Case{0, 0}, Case{-1, 1}}) {
    gen[42] = 77;
    fix_record_count(42, 20, lump("none"), "Absent", 0, c.offset, 5);
    EXPECT_EQ(gen[42], c.expected) << c.offset;
  }
  EXPECT_TRUE(logged("fix_record_count: Absent lump game.none does not exist."));

  // Seven bytes are the header alone. The lump exists but holds no record, and is counted like a
  // missing one.
  write_file(lump("hdr"), std::string(7, 'h'));
  gen[43] = 9;
  fix_record_count(43, 20, lump("hdr"), "Headed", 7, 0, 5);
  EXPECT_EQ(gen[43], 0);
  EXPECT_TRUE(logged("fix*_record_count: game.hdr (Headed) has no records/doesn't exist"));
  EXPECT_EQ(read_file(lump("hdr")).size(), 7u) << "nothing is added to the lump itself";
}

TEST_F(UpgradeStep, InvalidRecordSizeLeavesTheCount) {
  write_file(lump("bad"), std::string(40, 'x'));
  gen[44] = 6;
  // A size of 0 cannot be divided by and a negative one has no meaning, so both must be turned
  // away before the count or the lump is touched.
  for (int32_t size : {0, -4}) fix_record_count(44, size, lump("bad"), "Broken", 0, 0, 5);
  EXPECT_EQ(gen[44], 6);
  EXPECT_TRUE(logged("Game seems to be corrupt, Broken lump has invalid/no binsize"));
  EXPECT_EQ(read_file(lump("bad")).size(), 40u);
}

TEST_F(UpgradeStep, UnchangedCountIsSilentAndOutOfRangeWordsAreRefused) {
  gen[45] = 3;
  // The second argument is a count, not a last record number: 4 records match the stored 3, so
  // there is nothing to write or log.
  adjust_record_count(45, 4, lump("x"), "Same", 0);
  EXPECT_EQ(gen[45], 3);
  EXPECT_FALSE(logged("Adjusting"));
  // These two indexes lie past the end and before the start of the general data. The missing log
  // line shows that the call gave up before adjusting anything.
  adjust_record_count(gen_length, 4, lump("x"), "Far", 0);
  adjust_record_count(-1, 4, lump("x"), "Far", 0);
  EXPECT_FALSE(logged("Far lump"));
}

TEST_F(UpgradeStep, RecordlessLumpGetsOneEmptyRecord) {
  // A 12-byte record behind a 7-byte header makes the 19 zero bytes expected below; the header is
  // zeroed too.
  fix_recordless_lump(lump("new"), 12, 7);
  EXPECT_EQ(read_file(lump("new")), std::string(19, '\0'));
  EXPECT_TRUE(logged("didn't exist or was length 0"));

  write_file(lump("one"), std::string(19, 'r'));
  fix_recordless_lump(lump("one"), 12, 7);
  EXPECT_EQ(read_file(lump("one")), std::string(19, 'r'));

  // The folder does not exist, so the lump cannot be created. The failure must end up in the log
  // and not stop the program.
  fix_recordless_lump(dir.at("no/such/folder/game.x"), 12, 0);
  EXPECT_TRUE(logged("Error: Error while opening " + dir.at("no/such/folder/game.x")));
}

TEST_F(UpgradeStep, SpriteCountsFromOldLumpsAndDocuments) {
  // Hero records are 32 x 40 x 8 / 2 = 5120 bytes: 2 and a bit.
  write_file(lump("pt0"), std::string(2 * 5120 + 100, '\x11'));
  // 10340 bytes are padded to 15360, three sets, and the word gets the last set's number, 2. The
  // backdrop word below holds the number of pages itself, so two pages also give 2.
  fix_spriteset_record_count(sprTypeHero);
  EXPECT_EQ(read_file(lump("pt0")).size(), 3u * 5120u);
  EXPECT_EQ(gen[26], 2);
  EXPECT_TRUE(logged("Hero sprites lump"));

  // Backdrops: gen(100) is the number of pages.
  write_file(lump("mxs"), std::string(2 * 64000, '\0'));
  fix_spriteset_record_count(sprTypeBackdrop);
  EXPECT_EQ(gen[100], 2);

  // A walkabout document of three sets wins over any lump.
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rgfx");
  Reload::setrootnode(doc, root);
  Reload::appendchildnode_int(root, "version", 1);
  Reload::Node* sets = Reload::appendchildnode(root, "spritesets");
  for (int i = 0; i < 3; ++i) Reload::appendchildnode(sets, "spriteset", int64_t(i));
  ASSERT_TRUE(Reload::SerializeBin(dir.at("walkabouts.rgfx"), doc));
  Reload::FreeDocument(doc);
  // The lump alone would give ten sets and a stored 9. The 2 expected below can only come from the
  // three sets in the document.
  write_file(lump("pt4"), std::string(10 * 1600, '\0'));
  fix_spriteset_record_count(sprTypeWalkabout);
  EXPECT_EQ(gen[30], 2);
}

// Map lumps for maps first..last; `only` keeps just those letters.
void write_maps(const fixtures::TempDir& dir, int first, int last, const std::string& only = "tpelnd") {
  // Names follow the pattern game.t00, with a letter and a two-digit map number. One byte of
  // content is enough, as the tests using this look only at map counts and at reports of missing
  // lumps.
  for (int map = first; map <= last; ++map) {
    for (char letter : only) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", map);
      write_file(dir.at(std::string("game.") + letter + number), "x");
    }
  }
}

TEST_F(UpgradeStep, MapCountGrowsFreelyButShrinksByOne) {
  write_maps(dir, 0, 9);
  gen[0] = 5;
  fix_map_count();
  EXPECT_EQ(gen[0], 9);
  EXPECT_TRUE(logged("Fixed number of maps from 6 to 10"));

  fixtures::TempDir few{"qnd_upgrade_few"};
  GameInFolder other{few.path()};
  // Only three maps are present where six are claimed, yet one run lowers the count by a single
  // map, from 6 to 5. The log is read from this second folder because the second GameInFolder is
  // the one in effect.
  write_maps(few, 0, 2);
  gen[0] = 5;
  fix_map_count();
  EXPECT_EQ(gen[0], 4);
  EXPECT_NE(read_file(few.at("g_debug.txt")).find("Fixed number of maps from 6 to 5"),
            std::string::npos);
}

TEST_F(UpgradeStep, PartialMapCountsWithOneScreenPerMissingLump) {
  write_maps(dir, 0, 0);
  // Map 1 has only two of its six lumps and still counts as a map, so the stored last map number
  // rises from 0 to 1.
  write_maps(dir, 1, 1, "tp");
  gen[0] = 0;
  fix_map_count();
  EXPECT_EQ(gen[0], 1);
  const std::string text = log();
  // Each search starts at the previous hit, so the four reports must appear in the order e, l, n,
  // d and not merely be present.
  size_t at = 0;
  for (const char* missing : {"map 1 game.e01 is missing!", "map 1 game.l01 is missing!",
                              "map 1 game.n01 is missing!", "map 1 game.d01 is missing!"}) {
    at = text.find(missing, at);
    EXPECT_NE(at, std::string::npos) << missing;
  }
  EXPECT_EQ(text.find("game.t01 is missing"), std::string::npos);
}

using UpgradeStepDeath = UpgradeStep;
TEST_F(UpgradeStepDeath, GameWithoutMapsEnds) {
  // This style starts the test program anew for the child process instead of only forking it, so
  // threads already running cannot disturb it. The folder holds no map lumps at all.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  gen[0] = 0;
  EXPECT_DEATH(fix_map_count(), "");
}

// ---- The upgrade console --------------------------------------------------------------

TEST_F(UpgradeStep, MessagesAreLoggedAndTimedOnlyWhenAsked) {
  upgrade_message("first");
  upgrade_message("second");
  EXPECT_TRUE(logged("rpgfix:first"));
  EXPECT_TRUE(logged("rpgfix:second"));
  EXPECT_FALSE(logged("...done in")) << "no timing without it being asked for";

  // Forgets that "second" was the latest message; otherwise "third" could be given the time
  // elapsed since it.
  reset_upgrade_console();
  upgrade_message_timing = true;
  upgrade_message("third");
  upgrade_message("fourth");
  // The flag is global, so it is cleared before the first ASSERT that could leave the test early.
  upgrade_message_timing = false;
  const std::string text = log();
  const size_t third = text.find("rpgfix:third");
  const size_t done = text.find("...done in", third);
  ASSERT_NE(done, std::string::npos);
  // Searching from "second" must find the same spot as searching from "third", which proves there
  // is no timing line between the two.
  EXPECT_EQ(text.find("...done in", text.find("rpgfix:second")), done)
      << "the first timed message has no time before it";
  EXPECT_LT(done, text.find("rpgfix:fourth")) << "the time comes before the message's line";
  const size_t ms = text.find("ms", done);
  // The 11 characters skipped are "...done in " with its trailing space, which leaves the number
  // in front of "ms". It must have a decimal point.
  const std::string value = text.substr(done + 11, ms - done - 11);
  EXPECT_NE(value.find('.'), std::string::npos) << value;
  EXPECT_GE(upgrade_message_seconds(), 0.0);
}

TEST_F(UpgradeStep, ConsoleDrawsBelowItsTopMarginAndScrollsWithinIt) {
  headless_backend_install();
  reset_vpages_for_tests();
  const int saved_vpage = vpage;
  vpage = allocatepage(320, 200, 8);
  Frame* page = vpage_frame(vpage);
  ASSERT_NE(page, nullptr);
  // The clear colour 9 differs from the page fill 200 and the text colour 15, so a pixel's value
  // tells whether it was left alone, cleared or drawn on.
  uilook[0] = 9;
  std::vector<int32_t> bits;
  get_builtin_font(bits);
  setfont(bits);
  textcolor(15, 0);
  for (int y = 0; y < 200; ++y) std::fill_n(page->image + y * page->pitch, 320, uint8_t(200));
  upgrade_console_enabled = true;

  upgrade_message("hello");
  // True when at least one pixel of the row satisfies the test. EXPECT_FALSE with "not this
  // colour" therefore demands that the whole row has that colour.
  auto row_has = [&](int y, auto pred) {
    for (int x = 0; x < 320; ++x) if (pred(page->image[y * page->pitch + x])) return true;
    return false;
  };
  for (int y = 0; y < 20; ++y)
    EXPECT_FALSE(row_has(y, [](uint8_t c) { return c != 200; })) << "above the area, row " << y;
  EXPECT_FALSE(row_has(20, [](uint8_t c) { return c != 9; })) << "cleared in UI colour 0";
  bool drawn = false;
  for (int y = 24; y < 40; ++y) drawn |= row_has(y, [](uint8_t c) { return c != 9; });
  EXPECT_TRUE(drawn) << "text drawn at the cursor";

  // Sixty lines in the 180 rows below the margin would leave three rows a line, so the console has
  // to scroll.
  for (int i = 0; i < 60; ++i) upgrade_message("line " + std::to_string(i));
  for (int y = 0; y < 20; ++y)
    EXPECT_FALSE(row_has(y, [](uint8_t c) { return c != 200; })) << "scrolling stays inside";
  EXPECT_FALSE(row_has(199, [](uint8_t c) { return c != 9; })) << "nothing drawn past the bottom";

  // Drawing is switched off before the pages are reset, so that no later message draws on a page
  // that is gone. The saved page number goes back last.
  upgrade_console_enabled = false;
  reset_vpages_for_tests();
  vpage = saved_vpage;
  headless_backend_uninstall();
}

// ---- Sprite conversion ------------------------------------------------------------------

int32_t num_sets(const std::string& path, int32_t type) {
  // A document that cannot be opened gives -1, which a failing check can tell apart from a
  // document with no sets.
  Reload::Doc* doc = rgfx_open(path, 1);
  if (!doc) return -1;
  const int32_t n = rgfx_num_spritesets(doc, type);
  Reload::FreeDocument(doc);
  return n;
}

TEST_F(UpgradeStep, BackdropPagesRoundToTheNearestWholePage) {
  const fixtures::Pixels pattern = fixtures::pattern_pixels(320, 200, 3, 256);
  const std::string page = fixtures::planar_page_bytes(pattern);
  struct Case { std::string bytes; int32_t sets; };
  // A page is 64000 bytes. 96000 bytes are one and a half pages and round up to 2, while one byte
  // less rounds down to 1. 20000 bytes would round to 0, but at least one set is made, even from
  // an empty lump.
  const std::vector<Case> cases = {
      {page + std::string(32000, '\0'), 2}, {std::string(20000, '\0'), 1}, {"", 1},
      {page + std::string(31999, '\0'), 1}};
  for (size_t i = 0; i < cases.size(); ++i) {
    write_file(lump("mxs"), cases[i].bytes);
    // Each case writes its own document, so the first one is still there for the pixel check after
    // the loop.
    const std::string out = dir.at("backdrops" + std::to_string(i) + ".rgfx");
    convert_mxs_to_rgfx(lump("mxs"), out, sprTypeBackdrop);
    EXPECT_EQ(num_sets(out, sprTypeBackdrop), cases[i].sets) << i;
  }
  EXPECT_TRUE(logged("Read and converted " + lump("mxs") + " in "));

  Reload::Doc* doc = rgfx_open(dir.at("backdrops0.rgfx"), 1);
  ASSERT_NE(doc, nullptr);
  Frame* first = rgfx_load_spriteset(doc, sprTypeBackdrop, 0);
  ASSERT_NE(first, nullptr);
  // The source pixels are packed 320 to a row, while the loaded frame is stepped by its pitch, so
  // the two indexes differ in form but name the same pixel, x 7 and y 5.
  EXPECT_EQ(first->image[5 * first->pitch + 7], pattern[5 * 320 + 7]);
  EXPECT_FALSE(Reload::HasChild(rgfx_find_spriteset(doc, sprTypeBackdrop, 0), "defpal"));
  frame_unload(&first);
  Reload::FreeDocument(doc);
}

TEST_F(UpgradeStep, OldSpriteLumpBecomesADocumentWithDefaultPalettes) {
  const SpriteTypeInfo& info = sprite_type_info(sprTypeWeapon);
  std::vector<fixtures::Pixels> frames;
  for (int f = 0; f < info.frames; ++f)
    frames.push_back(fixtures::pattern_pixels(info.width, info.height, f, 16));
  // The second record is blank and as long as the first. Two pixels share a byte, hence the
  // division by 2. Together they match the last set number 1 stored below.
  write_file(lump("pt5"), fixtures::pt_record_bytes(frames, info.width, info.height) +
                              std::string(size_t(info.width * info.height * info.frames / 2), '\0'));
  write_file(dir.at("defpal5.bin"), fixtures::defpal_bytes({3, 7}));
  gen[31] = 1;

  convert_pt_to_rgfx(sprTypeWeapon);
  Reload::Doc* doc = rgfx_open(dir.at("weapons.rgfx"), 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeWeapon), 2);
  EXPECT_EQ(Reload::GetChildInteger(rgfx_find_spriteset(doc, sprTypeWeapon, 1), "defpal", -1), 7);
  Frame* loaded = rgfx_load_spriteset(doc, sprTypeWeapon, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded[1].image[2 * loaded[1].pitch + 3], frames[1][2 * info.width + 3]);
  frame_unload(&loaded);
  Reload::FreeDocument(doc);
  EXPECT_TRUE(logged("Read and converted .pt5-.pt5 in "));

  const std::string before = read_file(dir.at("weapons.rgfx"));
  // The document from the first call is still there, so the second call must log its refusal and
  // leave the bytes as they are.
  convert_pt_to_rgfx(sprTypeWeapon);
  EXPECT_TRUE(logged("Can't convert PT5: already done"));
  EXPECT_EQ(read_file(dir.at("weapons.rgfx")), before);
}

TEST_F(UpgradeStep, EnemySizesAreNumberedInTheOrderConverted) {
  for (int type = 1; type <= 3; ++type) {
    const SpriteTypeInfo& info = sprite_type_info(type);
    write_file(lump("pt" + std::to_string(type)),
               std::string(size_t(info.width * info.height / 2) * (type == 1 ? 2 : 1), '\0'));
  }
  gen[27] = 1;  // two small enemies, one medium, one large
  // A deliberately wrong value: the conversion must replace it with the last number of the four
  // sets, 3.
  gen[220] = 40;
  convert_pt_to_rgfx(sprTypeEnemy);
  EXPECT_EQ(gen[220], 3);
  Reload::Doc* doc = rgfx_open(dir.at("enemies.rgfx"), 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeEnemy), 4);
  // Sets are looked up by size and by index within that size, but the node's own value is the
  // number across all sizes: small enemies take 0 and 1, so the first medium one is 2 and the
  // large one 3.
  EXPECT_EQ(Reload::GetInteger(rgfx_find_spriteset(doc, sprTypeMediumEnemy, 0)), 2);
  EXPECT_EQ(Reload::GetInteger(rgfx_find_spriteset(doc, sprTypeLargeEnemy, 0)), 3);
  Reload::FreeDocument(doc);
  EXPECT_TRUE(logged("Read and converted .pt1-.pt3 in "));
}

// ---- Old password forms ------------------------------------------------------------------

TEST_F(UpgradeStep, PasswordForm1ShiftsBackAndSkipsBadWords) {
  gen[99] = 4;
  // The high byte, 3, must be ignored; using the whole word as the shift would spoil every
  // character.
  gen[98] = 0x0305;  // shift 5 in the low byte
  gen[5] = 'a' + 5;
  gen[6] = 300;      // not a character
  gen[7] = 'b' + 5;
  // 2 - 5 is -3, which as a byte is 253. With the word 300 skipped, the four stored words give
  // three characters.
  gen[8] = 2;        // wraps below 0
  EXPECT_EQ(read_password_v1(), std::string("ab") + char(253));
  // Words after the password are read as further characters here, so only the first three are
  // compared.
  gen[99] = 30000;   // a length past the general data reads only what is there
  EXPECT_EQ(read_password_v1().substr(0, 3), std::string("ab") + char(253));
}

TEST_F(UpgradeStep, PasswordForm2GathersScatteredBits) {
  const std::string stored = "Kl";  // "Hi" rotated by 3
  gen[93] = 3;
  // This is the number of the last bit, so 15 means 16 bits, two characters.
  gen[94] = 15;
  for (int i = 0; i < 16; ++i) {
    // Bit 0 sits at position 640, which is word 199 + 40 = 239, bit 0; bit 6 sits at 658, word
    // 240, bit 2. The list of positions fills words 200 to 215 and so does not overlap the bits.
    const int position = 16 * 40 + 3 * i;  // scattered over words 239.. of the field
    gen[200 + i] = position;
    // Each character is stored lowest bit first.
    const int bit = (stored[i / 8] >> (i % 8)) & 1;
    if (bit) gen[199 + position / 16] |= 1 << (position % 16);
  }
  EXPECT_EQ(read_password_v2(), "Hi");
  gen[94] = 9999;  // more bits than the positions the general data can hold
  EXPECT_EQ(read_password_v2().substr(0, 2), "Hi");
}

TEST_F(UpgradeStep, PasswordForm3DropsControlCharacters) {
  // The literal is split because the "c" after it would otherwise be taken as another hex digit of
  // the escape.
  const std::string plain = "se\x1f" "cret";  // 0x1f is dropped after rotating back
  std::string stored(17, char(0 + 4));       // padding rotates back to 0
  for (size_t i = 0; i < plain.size(); ++i) stored[i] = char(plain[i] + 4);
  gen[6] = 4;
  for (size_t i = 0; i < stored.size(); ++i) {
    const size_t byte = 14 + i;
    // Two characters share a word, the even byte in the low half. Byte 14 is the low half of word
    // 7, directly after the rotation in word 6.
    gen[byte / 2] |= (uint8_t(stored[i]) << (byte % 2 ? 8 : 0));
  }
  EXPECT_EQ(read_password_v3(), "secret");
}

}  // namespace
