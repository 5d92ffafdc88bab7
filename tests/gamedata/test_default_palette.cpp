// The built-in master palette, the default and guessed UI colours and box
// styles, a game's master palettes and the sprites' default palettes.
#include "gamedata/palettes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "support/game_folder.h"

namespace {

// Alpha is left out, so comparing packed colours says nothing about it; the tests check alpha
// separately.
int32_t packed(const RGBcolor& c) { return (c.r << 16) | (c.g << 8) | c.b; }
// The low byte goes in first: 0x8E6B00 passes 0x00, 0x6B, 0x8E, then alpha 0. This makes
// packed(rgb(v)) give v back.
RGBcolor rgb(int32_t v) {
  return RGBcolor{uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF), uint8_t((v >> 16) & 0xFF), 0};
}
// Low byte first, as the lumps store words: 800 becomes 0x20 0x03, and -1 becomes two 0xFF bytes.
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// The lowest entry holding exactly that colour, -1 when none does.
int exact_index(const RGBcolor pal[256], int32_t colour) {
  for (int i = 0; i < 256; ++i)
    if (packed(pal[i]) == colour) return i;
  return -1;
}

// Palette entries expected for UI colours 0 to 17. They are fixed numbers that do not depend on
// the colours in the palette.
const int kDefaultUI[18] = {0, 144, 80, 110, 240, 102, 144, 244, 215,
                            242, 67, 212, 215, 240, 0, 220, 110, 0};
const int kOldUI[18] = {0, 7, 8, 14, 15, 6, 7, 1, 2, 18, 21, 35, 37, 15, 240, 10, 14, 240};
// Each pair is the background entry, then the edge entry, of one box style.
const int kDefaultBoxes[15][2] = {{242, 40},  {211, 221}, {83, 90},   {182, 173}, {100, 159},
                                  {115, 60},  {132, 156}, {98, 105},  {195, 204}, {70, 66},
                                  {217, 210}, {87, 82},   {108, 232}, {54, 116},  {48, 160}};

TEST(DefaultMasterPalette, EntriesAsListed) {
  RGBcolor pal[256];
  default_master_palette(pal);
  const std::vector<std::pair<int, int32_t>> listed = {
      {0, 0x000000},   {1, 0x232222},   {2, 0x312F2B},   {3, 0x3F3B34},   {13, 0xFDBC3B},
      {15, 0xFA7D53},  {16, 0x0D0F0D},  {17, 0x121111},  {32, 0x1F221E},  {40, 0x8084D0},
      {102, 0x8E6B00}, {110, 0xFFFC62}, {144, 0xA19CB0}, {215, 0x228B22}, {240, 0xFFFFFF},
      {241, 0x000000}, {242, 0x001D48}, {255, 0xEEF9FF}};
  for (const auto& [index, colour] : listed) EXPECT_EQ(packed(pal[index]), colour) << index;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(pal[i].a, 0) << "written as 0xRRGGBB: alpha 0";
}

class UIColours : public ::testing::Test {
 protected:
  void SetUp() override {
    default_master_palette(pal);
    // uilook is global, and guessing reads entry 0 of it as the background colour. Clearing it
    // keeps an earlier test from changing the guesses.
    uilook.fill(0);
  }
  RGBcolor pal[256];
  UIColors colours{};
  BoxStyles boxes{};
};

TEST_F(UIColours, DefaultsOnTheBuiltInPalette) {
  // A border other than 0 is set first, so the check below proves that the defaults reset it.
  for (auto& b : boxes) b.border = 5;
  DefaultUIColors(pal, colours, boxes);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(colours[i], kDefaultUI[i]) << i;
  for (int j = 0; j < 15; ++j) {
    EXPECT_EQ(boxes[j].bgcol, kDefaultBoxes[j][0]) << j;
    EXPECT_EQ(boxes[j].edgecol, kDefaultBoxes[j][1]) << j;
    EXPECT_EQ(boxes[j].border, 0) << j;
  }
  // 18..59 are guessed; where the palette holds the target exactly, that
  // entry is the answer.
  const std::vector<std::pair<int, int>> guessed = {
      {18, 102}, {19, 240}, {20, 110}, {22, 144}, {25, 80},  {33, 215},
      {35, 244}, {43, 0},   {54, 80},  {58, 244}, {59, 242}};
  for (const auto& [ui, index] : guessed) EXPECT_EQ(colours[ui], index) << ui;
}

TEST_F(UIColours, GuessesFollowThePaletteTheFixedColumnDoesNot) {
  RGBcolor reversed[256];
  // Every colour moves to 255 minus its index. 0x8E6B00 goes from 102 to 153, so a guess that
  // merely repeated a fixed number would miss it.
  for (int i = 0; i < 256; ++i) reversed[255 - i] = pal[i];
  DefaultUIColors(reversed, colours, boxes);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(colours[i], kDefaultUI[i]) << i;
  EXPECT_EQ(colours[18], exact_index(reversed, 0x8E6B00));
  EXPECT_EQ(colours[19], exact_index(reversed, 0xFFFFFF));
  // Black is in the built-in palette at both 0 and 241, which become 255 and 14 here. The guess
  // has to agree with the lowest match.
  EXPECT_EQ(colours[43], exact_index(reversed, 0x000000));
  EXPECT_EQ(colours[59], exact_index(reversed, 0x001D48));
  EXPECT_EQ(boxes[0].bgcol, 242) << "box styles take the fixed column too";
}

TEST_F(UIColours, OldDefaults) {
  OldDefaultUIColors(pal, colours, boxes);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(colours[i], kOldUI[i]) << i;
  EXPECT_EQ(boxes[0].bgcol, 18);
  EXPECT_EQ(boxes[0].edgecol, 28);
  // Both ends of the list fit a step of 16 entries per style: 18 + 14 * 16 = 242 and 28 + 14 * 16
  // = 252.
  EXPECT_EQ(boxes[14].bgcol, 242);
  EXPECT_EQ(boxes[14].edgecol, 252);
  EXPECT_EQ(colours[19], 240);
}

TEST_F(UIColours, VehicleShadowIsNeverIndexZero) {
  GuessDefaultUIColors(pal, colours);
  // Entries 0 and 241 are both black. UI colour 14 takes the lower one, while 17 has to pass over
  // index 0.
  EXPECT_EQ(colours[14], 0);
  EXPECT_EQ(colours[17], 241) << "the other black entry";
}

TEST_F(UIColours, MenuColoursAvoidTheBackground) {
  RGBcolor p[256];
  // With white everywhere else, the near match at entry 9 is the best choice once entry 0 is ruled
  // out.
  for (auto& c : p) c = rgb(0xFFFFFF);
  p[0] = rgb(0xA19CB0);   // the background holds the menu item's target colour
  // One step of red away from the target, so it loses to entry 0 wherever the background is
  // allowed.
  p[9] = rgb(0xA09CB0);
  // Names palette entry 0 as the background that the menu colours must avoid.
  uilook[0] = 0;
  GuessDefaultUIColors(p, colours);
  EXPECT_EQ(colours[1], 9) << "UI colour 1 may not match the background";
  EXPECT_EQ(colours[6], 9);
  EXPECT_EQ(colours[22], 0) << "outside 1..8 the background may be matched";
}

TEST_F(UIColours, GuessedBoxStylesKeepBordersOnlyWhenAsked) {
  for (auto& b : boxes) b.border = 3;
  // The last argument keeps the borders already there; with false, further down, the same call
  // sets them to 0.
  GuessDefaultBoxStyles(pal, boxes, true);
  EXPECT_EQ(boxes[1].border, 3);
  EXPECT_EQ(boxes[0].bgcol, 242);   // 001D48
  EXPECT_EQ(boxes[0].edgecol, 40);  // 8084D0
  GuessDefaultBoxStyles(pal, boxes, false);
  EXPECT_EQ(boxes[1].border, 0);
}

// ---- A game's palettes ---------------------------------------------------------------------

class GamePalettes : public ::testing::Test {
 protected:
  // The game opens on the temporary folder, and TearDown closes it while that folder still exists.
  void SetUp() override { game.emplace(dir.path()); }
  void TearDown() override { game.reset(); }
  bool logged(const std::string& part) const {
    // The log is read afresh on each call and keeps its earlier lines, so a check that something
    // was not logged must come before the call that logs it.
    return fixtures::read_file_bytes(dir.at("g_debug.txt")).find(part) != std::string::npos;
  }
  fixtures::TempDir dir{"qnd_gamepal"};
  std::optional<GameInFolder> game;
};

TEST_F(GamePalettes, PalettesBinRecords) {
  // Header of 6 bytes (2 beyond the two lengths), records of 800 bytes.
  std::string bytes = le16(6) + le16(800) + "xx";
  for (int p = 0; p < 3; ++p) {
    std::string rec;
    // Red tells the palette and green the entry: in palette 2, entry 200 is 100, 200, 55, or
    // 0x64C837.
    for (int i = 0; i < 256; ++i) rec += std::string{char(p * 50), char(i), char(255 - i)};
    // The 32 filler bytes per record would show up as colours if records were taken to be 768
    // bytes apart.
    bytes += rec + std::string(800 - 768, '\x55');
  }
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("palettes.bin"), bytes));
  RGBcolor pal[256];
  loadpalette(pal, 2);
  EXPECT_EQ(packed(pal[0]), 0x6400FF);
  EXPECT_EQ(packed(pal[200]), 0x64C837);
  EXPECT_EQ(pal[200].a, 255) << "a game's colours are opaque";
  EXPECT_FALSE(logged("loadpalette"));

  loadpalette(pal, -3);
  EXPECT_TRUE(logged("loadpalette: invalid palnum -3"));
  // After logging, an invalid number falls back to palette 0, where entry 1 is 0, 1, 254.
  EXPECT_EQ(packed(pal[1]), 0x0001FE);
}

TEST_F(GamePalettes, OldMasLump) {
  std::vector<int32_t> words;
  for (int i = 0; i < 256; ++i) {
    words.push_back(i % 64);   // red 0..63
    words.push_back(63);
    words.push_back(0);
  }
  // The older lump holds 768 words, three per colour in the order red, green, blue, each from 0 to
  // 63.
  bsave_array(dir.at("game.mas"), words, 768 * 2);
  RGBcolor pal[256];
  loadpalette(pal, 0);
  EXPECT_EQ(packed(pal[0]), 0x00FF00) << "0 stays 0, 63 becomes 255";
  // 1 becomes 1 * 4 + 3 = 7 and 63 becomes 252 + 3 = 255, but 0 does not get the 3 added.
  EXPECT_EQ(pal[1].r, 7);
  EXPECT_EQ(pal[63].r, 255);
  EXPECT_EQ(pal[5].a, 255);
}

TEST_F(GamePalettes, DefaultPaletteOfASprite) {
  // The digit in the file name is the fileset, the first argument of getdefaultpal. Each record is
  // one signed word, so -1 and 300 both fit.
  ASSERT_TRUE(fixtures::write_file_bytes(
      dir.at("defpal2.bin"), le16(4) + le16(-1) + le16(300) + le16(0) + le16(12)));   // 10 bytes
  EXPECT_EQ(getdefaultpal(2, 0), 4);
  EXPECT_EQ(getdefaultpal(2, 1), -1);
  EXPECT_EQ(getdefaultpal(2, 2), 300);
  EXPECT_EQ(getdefaultpal(2, 4), 12);
  // Record 7 would start at byte 14 of 10. That gives 0, whereas a file that does not exist gives
  // -1.
  EXPECT_EQ(getdefaultpal(2, 7), 0) << "a record past the end reads as 0";
  EXPECT_EQ(getdefaultpal(3, 0), -1) << "no file";
  // Checked before the call with fileset 9: a missing file is normal and is not logged, unlike a
  // bad fileset.
  EXPECT_FALSE(logged("bad fileset"));
  EXPECT_EQ(getdefaultpal(9, 0), -1);
  EXPECT_TRUE(logged("(BUG) getdefaultpal: bad fileset 9"));
}

}  // namespace
