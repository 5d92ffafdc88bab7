// A game's UI colours and box styles (general settings, "uicolors.bin" or
// the defaults), the colours stored data lacks, the built-in look and the
// default palettes of a sprite type.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/needs_gfx.h"
#include "fixtures/battle_records.h"
#include "fixtures/game_data.h"
#include "fixtures/game_texts.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/item_lumps.h"
#include "fixtures/lumps.h"
#include "fixtures/npc_lumps.h"
#include "gamedata/maps/maplumpname.h"
#include "gamedata/general_settings.h"
#include "gamedata/palettes.h"
#include "gamedata/record_sizes.h"
#include "gfx/font.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"

using namespace Reload;

namespace {

// UI colours 18..59 copy these (-1 guessed, -2 box style 0's background).
const int kCopied[60 - 18] = {5,  3,  4,  13, 1,  16, 1,  2,  18, 4,  4,  6,  6,  19,
                              19, 8,  8,  7,  8,  -1, 13, 13, -1, 13, 13, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, 2,  3,  5,  8,  7,  -2};

// Each test runs on a game in its own temporary folder, so what LoadUIColors finds is exactly what
// the test wrote: nothing, "uicolors.bin" records from write_uicolors, "forpalette" nodes from
// for_palette, or a mix. Results land in colours and boxes; messages are read back from the game's
// own log file.
class UIColorsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    game.emplace(dir.path());
    // The settings document and the record sizes are held outside the fixture, so both are dropped
    // here and again in TearDown; otherwise one test's settings or sizes could reach the next.
    close_general_reld();
    clear_record_sizes_cache();
    saved_gen = gen;
    // The highest palette number: 0..3 exist for the loader, whatever number of records the test
    // then writes.
    gen[79] = 3;
    default_master_palette(pal);
    // The global look starts at zero, so a value found in it later was put there by the call under
    // test.
    uilook.fill(0);
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("binsize.bin"),
                                           fixtures::word_bytes(fixtures::current_binsize)));
  }
  // The settings are closed while the game folder still exists; game goes last, and dir outlives
  // it as a member declared earlier.
  void TearDown() override {
    gen = saved_gen;
    close_general_reld();
    clear_record_sizes_cache();
    game.reset();
  }
  // Record p has UI colour i = 100 + 10p + i, box j background 20 + j, edge
  // 40 + j + p, border j.
  void write_uicolors(int records) {
    std::vector<fixtures::UIColorsRecord> recs(static_cast<size_t>(records));
    for (int p = 0; p < records; ++p) {
      for (int i = 0; i < 18; ++i) recs[size_t(p)].ui[i] = int16_t(100 + 10 * p + i);
      // Only the UI colours and the edge depend on p, so those are the values that show which
      // record was read. Record 2 has UI colour 3 = 123 and box 14 edge = 56, while box 14's
      // background is 34 in every record.
      for (int j = 0; j < 15; ++j) {
        recs[size_t(p)].bg[j] = int16_t(20 + j);
        recs[size_t(p)].edge[j] = int16_t(40 + j + p);
        recs[size_t(p)].border[j] = int16_t(j);
      }
    }
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("uicolors.bin"), fixtures::uicolors_bytes(recs)));
  }
  // A "forpalette" node for palnum in the general settings.
  Node* for_palette(int palnum) {
    // The "uicolors" parent is reused but a new "forpalette" is added on each call, so nodes for
    // several palettes stand side by side. The caller fills the returned node with "uilook" and
    // "boxlook" children.
    return appendchildnode(getorcreatechild(get_general_reld(), "uicolors"), "forpalette", palnum);
  }
  // Works out the defaults from the same pal that the tests pass to LoadUIColors. All the UI
  // colours are compared, but only the background of each box.
  void expect_defaults() {
    UIColors expected{};
    BoxStyles expected_boxes{};
    DefaultUIColors(pal, expected, expected_boxes);
    EXPECT_EQ(colours, expected);
    for (int j = 0; j < 15; ++j) EXPECT_EQ(boxes[size_t(j)].bgcol, expected_boxes[size_t(j)].bgcol);
  }
  std::string log() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  int log_count(const std::string& part) const {
    int n = 0;
    const std::string text = log();
    // Reads the whole log afresh, so the count covers everything written since the test began.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  fixtures::TempDir dir{"qnd_uicolors"};
  // Optional so that SetUp can build it once dir exists and TearDown can end it at a chosen point.
  std::optional<GameInFolder> game;
  std::vector<int32_t> saved_gen;
  RGBcolor pal[256];
  UIColors colours{};
  BoxStyles boxes{};
};

TEST_F(UIColorsLoad, RecordOfUIColorsBinAndTheCopyRules) {
  write_uicolors(3);
  LoadUIColors(colours, boxes, 2, pal);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(colours[size_t(i)], 120 + i) << i;
  EXPECT_EQ(boxes[0].bgcol, 20);
  EXPECT_EQ(boxes[14].bgcol, 34);
  EXPECT_EQ(boxes[14].edgecol, 56);
  EXPECT_EQ(boxes[7].border, 7);
  UIColors guess{};
  GuessDefaultUIColors(pal, guess);
  for (int k = 18; k < 60; ++k) {
    const int rule = kCopied[k - 18];
    // The table starts at colour 18, hence k - 18. A rule may name a colour that is itself copied:
    // 26 takes 18, which takes 5, so all three are 125 here. Comparing with the loaded colours,
    // not with the record, covers such chains.
    const int expected = rule == -1 ? guess[size_t(k)] : rule == -2 ? 20 : colours[size_t(rule)];
    EXPECT_EQ(colours[size_t(k)], expected) << k;
  }
  EXPECT_EQ(colours[26], colours[18]) << "undroppable item = special menu item";
  EXPECT_EQ(colours[18], colours[5]) << "= selected disabled";
  // The message is for colours 0..17 only, and the record holds all of those; filling 18..59 logs
  // nothing.
  EXPECT_EQ(log_count("FillMissingUIColor"), 0);
}

TEST_F(UIColorsLoad, DefaultsWhenNothingIsStoredForThePalette) {
  write_uicolors(4);
  // Palette 4 is refused because of gen[79], not because the file ends: a palette within gen[79]
  // but past the end of the file reads as zeros instead, as ShortRecordReadsAsZeros checks.
  for (int palnum : {-1, 4 /* gen[79] + 1 */}) {
    // Neither a default run nor a zeroed one leaves 9 everywhere, so colours left untouched would
    // show up.
    colours.fill(9);
    LoadUIColors(colours, boxes, palnum, pal);
    expect_defaults();
  }
  std::remove(dir.at("uicolors.bin").c_str());
  LoadUIColors(colours, boxes, 0, pal);
  expect_defaults();
}

TEST_F(UIColorsLoad, ShortRecordReadsAsZeros) {
  // A record past the end of the file (gen says palette 3 exists).
  write_uicolors(1);
  colours.fill(9);
  LoadUIColors(colours, boxes, 3, pal);
  EXPECT_EQ(colours[5], 0);
  EXPECT_EQ(boxes[3].edgecol, 0);
  // The copy rules still run on a record of zeros, so the derived colours follow it.
  EXPECT_EQ(colours[59], 0) << "box style 0's background";
}

TEST_F(UIColorsLoad, SettingsNodeGivingOneColour) {
  write_uicolors(2);
  // One colour in a node for the right palette is enough to keep the loader away from the file,
  // although record 1 exists there.
  SetChildInteger(appendchildnode(for_palette(1), "uilook", 40), "col", 77);
  for (auto& b : boxes) b = BoxStyle{5, 6, 7};
  LoadUIColors(colours, boxes, 1, pal);
  EXPECT_EQ(colours[40], 77);
  UIColors guess{};
  GuessDefaultUIColors(pal, guess);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(colours[size_t(i)], guess[size_t(i)]) << i;
  // One message for each of the colours 0..17, which no table entry covers and which are therefore
  // guessed from the palette.
  EXPECT_EQ(log_count("! FillMissingUIColor was called for old ui color "), 18);
  EXPECT_EQ(log_count("old ui color 17\r\n"), 1);
  // 26 copies 18 and 18 copies 5, so it ends up as the guessed colour 5.
  EXPECT_EQ(colours[26], colours[5]) << "the others follow the table";
  EXPECT_EQ(colours[37], guess[37]);
  EXPECT_EQ(colours[59], 6) << "box style 0's background, unchanged";
  // Record 1 of the file would have given box 9 the border 9.
  EXPECT_EQ(boxes[9].border, 7) << "box styles not given are kept, not read from the file";
}

TEST_F(UIColorsLoad, SettingsNodeInFull) {
  Node* other = for_palette(0);
  // Must not leak into palette 2, whose own colour 3 is 203.
  SetChildInteger(appendchildnode(other, "uilook", 3), "col", 1);
  appendchildnode(getorcreatechild(get_general_reld(), "uicolors"), "stray");
  Node* node = for_palette(2);
  for (int i = 0; i < 60; ++i) SetChildInteger(appendchildnode(node, "uilook", i), "col", 200 + i % 50);
  Node* box = appendchildnode(node, "boxlook", 14);
  SetChildInteger(box, "bgcol", 11);
  // A "boxlook" node replaces the whole style: the border it lacks becomes 0 and the 4 set below
  // is lost. Boxes without a node keep their old values instead.
  SetChildInteger(box, "edgecol", 12);   // no border: 0
  // From here on come children the loader has to report and pass over, with indices just outside
  // 0..59 and 0..14 and an unknown name; the valid nodes must still take effect.
  appendchildnode(node, "uilook", 60);
  appendchildnode(node, "boxlook", 15);
  appendchildnode(node, "boxlook", -1);
  appendchildnode(node, "color");
  boxes[14].border = 4;
  LoadUIColors(colours, boxes, 2, pal);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(colours[size_t(i)], 200 + i % 50) << i;
  EXPECT_EQ(boxes[14].bgcol, 11);
  EXPECT_EQ(boxes[14].edgecol, 12);
  EXPECT_EQ(boxes[14].border, 0);
  const std::string text = log();
  EXPECT_NE(text.find("uilook out of range (60)"), std::string::npos);
  EXPECT_NE(text.find("boxlook out of range (15)"), std::string::npos);
  EXPECT_NE(text.find("boxlook out of range (-1)"), std::string::npos);
  EXPECT_NE(text.find("loading:2816, in LoadUIColorsNode: unexpected node node:/color"),
            std::string::npos);
  EXPECT_NE(text.find("loading:2756, in LoadUIColors: unexpected node uic:/stray"),
            std::string::npos);
  EXPECT_EQ(text.find("FillMissingUIColor"), std::string::npos);
}

TEST_F(UIColorsLoad, SettingsForAnotherPaletteFallBackToTheFile) {
  write_uicolors(2);
  SetChildInteger(appendchildnode(for_palette(0), "uilook", 3), "col", 1);
  LoadUIColors(colours, boxes, 1, pal);
  // 100 + 10 * 1 + 3 from record 1, not the 1 stored for palette 0.
  EXPECT_EQ(colours[3], 113);
}

TEST_F(UIColorsLoad, FillMissingOutsideTheTable) {
  EXPECT_EQ(FillMissingUIColor(60, colours, boxes, pal), 0);
  EXPECT_EQ(FillMissingUIColor(-1, colours, boxes, pal), 0);
}

TEST_F(UIColorsLoad, MasterAndUIColorsTogether) {
  std::string bytes = fixtures::word_bytes({4, 768});
  // Each palette is 256 colours of three bytes, the 768 in the header. Red tells the palettes
  // apart (0 or 100) and green is the colour's index, so colour 7 of palette 1 is red 100, green
  // 7.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 256; ++i) bytes += std::string{char(p * 100), char(i), char(0)};
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("palettes.bin"), bytes));
  write_uicolors(2);
  load_master_and_uicolors(1);
  EXPECT_EQ(master_palette[7].r, 100);
  EXPECT_EQ(master_palette[7].g, 7);
  EXPECT_EQ(uilook[2], 112);
  EXPECT_EQ(boxlook[1].edgecol, 42);
}

// ---- The built-in look ---------------------------------------------------------------------

TEST_F(UIColorsLoad, ResetDefaultGfx) {
  // Values unlike the built-in ones, so that the checks below fail if the reset leaves the palette
  // or the font alone.
  for (auto& c : master_palette) c = RGBcolor{1, 2, 3, 255};
  game_font_bits.assign(1024, 0);
  reset_default_gfx();
  RGBcolor builtin[256];
  default_master_palette(builtin);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(master_palette[i].r, builtin[i].r) << i;
  EXPECT_EQ(uilook[13], 240);
  EXPECT_EQ(boxlook[0].bgcol, 242);
  std::vector<int32_t> font;
  get_default_game_font(font);
  EXPECT_EQ(game_font_bits, font);
  EXPECT_NE(fonts[0], nullptr) << "installed";
}

// ---- Default palettes of a sprite type ------------------------------------------------------

TEST_F(UIColorsLoad, DefaultPalettesFromTheFile) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("defpal4.bin"),
                                         fixtures::word_bytes({3, -1, 250, 0, 12})));   // 10 bytes
  // The array's size decides how many palettes are wanted. The file has five words, so the other
  // 15 entries become 0 rather than keep 9; an array of two takes just the first two words.
  std::vector<int32_t> pals(20, 9);
  load_default_palettes(4, pals);
  EXPECT_EQ(pals, (std::vector<int32_t>{3, -1, 250, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0}));
  std::vector<int32_t> two(2, 9);
  load_default_palettes(4, two);
  EXPECT_EQ(two, (std::vector<int32_t>{3, -1}));
}

TEST_F(UIColorsLoad, DefaultPalettesGuessedFromAttacks) {
  // Attack records: word 0 the picture, word 1 its palette. Attack 2 names
  // the same picture as attack 0 and wins; attack 3's picture is beyond the
  // array; attack 4 is above gen[34].
  std::vector<int16_t> dt6;
  // Traced in order: sprite 1 gets 10, sprite 3 gets 11, sprite 1 is overwritten with 12, picture
  // 50 is skipped, and the last record would have put 14 on sprite 0.
  for (auto [pic, palnum] : std::vector<std::pair<int16_t, int16_t>>{
           {1, 10}, {3, 11}, {1, 12}, {50, 13}, {0, 14}}) {
    std::vector<int16_t> rec(40, 0);
    rec[0] = pic;
    rec[1] = palnum;
    dt6.insert(dt6.end(), rec.begin(), rec.end());
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt6"), fixtures::word_bytes(dt6)));
  gen[34] = 3;
  std::vector<int32_t> pals(5, 9);
  load_default_palettes(6, pals);
  EXPECT_EQ(pals, (std::vector<int32_t>{-1, 12, -1, 11, -1}));
  // The array still holds 12 and 11 from the load, so this also shows that guessing clears it to
  // -1 first.
  guess_default_palettes(12, pals);
  EXPECT_EQ(pals, (std::vector<int32_t>(5, -1))) << "an unknown type names nothing";
}

// Each sprite type's guess from its own definitions, over five sprites: the
// last definition naming a sprite wins, definitions past the game's highest
// record and sprites past the array are skipped, and a map without NPC
// definitions names nothing (its reader would make up a default one).
TEST_F(UIColorsLoad, DefaultPalettesGuessedFromEveryKindOfDefinition) {
  gen[35] = 1;   // heroes 0, 1 (hero 2 is past it)
  std::string dt0;
  for (auto [battle_pic, battle_pal, walk_pic, walk_pal] :
       std::vector<std::array<int, 4>>{{1, 20, 0, 30}, {1, 21, 2, 31}, {3, 22, 3, 32}}) {
    HeroDef hero;
    hero.battle_pic = battle_pic, hero.battle_pal = battle_pal;
    hero.walk_pic = walk_pic, hero.walk_pal = walk_pal;
    dt0 += fixtures::hero_dt0_record(hero);
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt0"), dt0));

  gen[36] = 2;   // enemies 0..2; enemy 3 is past it
  std::vector<int16_t> dt1;
  // The size selects the sprite type, so enemies 0 and 1 both use picture 1 without clashing: 40
  // goes to type 1 and 41 to type 2.
  for (auto [size, pic, palnum] : std::vector<std::array<int16_t, 3>>{{0, 1, 40}, {1, 1, 41}, {2, 0, 42}, {0, 2, 43}}) {
    fixtures::EnemySpec e;
    e.size = size, e.picture = pic, e.palette = palnum;
    const std::vector<int16_t> rec = fixtures::enemy_record(e);
    dt1.insert(dt1.end(), rec.begin(), rec.end());
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt1"), fixtures::word_bytes(dt1)));

  // Maps 0..2: map 0's second NPC draws sprite 2 after hero 1's walkabout,
  // map 1 has no definitions, map 3 is past gen[0].
  gen[0] = 2;
  auto npc = [](int16_t pic, int16_t palnum) {
    fixtures::NPCDefWords w = fixtures::new_npc_def_words();
    w[0] = pic, w[1] = palnum;
    return w;
  };
  // Picture 9 is past the five sprites. Map 3's NPC would put 53 on sprite 3, which must stay -1.
  for (auto& [map, defs] : std::vector<std::pair<int, std::vector<fixtures::NPCDefWords>>>{
           {0, {npc(9, 50), npc(2, 51)}}, {2, {npc(4, 52)}}, {3, {npc(3, 53)}}}) {
    ASSERT_TRUE(fixtures::write_file_bytes(maplumpname(map, "n"), fixtures::npc_def_bytes(defs)));
  }

  // Items 0..2: weapons (equip slot 1) and an armour; item 3 is past gen[82].
  gen[82] = 2;
  std::vector<fixtures::ItmRecord> items;
  // Words 49, 52 and 53 hold slot, picture and palette. The armour leaves sprite 2 at -1, and item
  // 3 would have given sprite 4 the palette 63.
  for (auto [slot, pic, palnum] : std::vector<std::array<int16_t, 3>>{{1, 1, 60}, {2, 2, 61}, {1, 3, 62}, {1, 4, 63}})
    items.push_back(fixtures::ItmRecord().name("It").set(49, slot).set(52, pic).set(53, palnum));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.itm"), fixtures::itm_bytes(items)));

  // The check after the loop picks the walkabout row as cases[4], so that row has to stay fifth.
  const struct {
    int type;
    std::vector<int32_t> pals;
  } cases[] = {
      {0, {-1, 21, -1, -1, -1}},   // heroes' battle sprites
      {1, {-1, 40, -1, -1, -1}},   // small enemies
      {2, {-1, 41, -1, -1, -1}},   // medium
      {3, {42, -1, -1, -1, -1}},   // large
      {4, {30, -1, 51, -1, 52}},   // hero walkabouts, then every map's NPCs
      {5, {-1, 60, -1, 62, -1}},   // weapons only
      {7, {-1, -1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> pals(5, 9);
    guess_default_palettes(c.type, pals);
    EXPECT_EQ(pals, c.pals) << "sprite type " << c.type;
  }
  // With no "defpal" file the loader guesses the same.
  std::vector<int32_t> pals(5, 9);
  load_default_palettes(4, pals);
  EXPECT_EQ(pals, cases[4].pals);
  EXPECT_EQ(log().find("not available yet"), std::string::npos);
}

}  // namespace
