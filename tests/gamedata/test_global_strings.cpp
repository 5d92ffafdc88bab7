// The global strings and the names built from them, the element and stat
// nodes of tree documents, tag names and the stored text forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/game_texts.h"
#include "fixtures/lumps.h"
#include "gamedata/general_settings.h"
#include "gamedata/global_strings.h"
#include "gamedata/names.h"
#include "gamedata/record_sizes.h"
#include "game/game_state.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/gamedata_state_hooks.h"

using namespace Reload;

namespace {

// The string table, the settings tree and the record sizes are kept outside the fixture and loaded
// from the current game. Each test gets an own folder, writes the lumps it needs and asks for the
// texts, so what came from an earlier game must be dropped first.
class GameTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made here and not as a plain member so that TearDown can end it at a chosen moment, after
    // the tables are cleared.
    game.emplace(dir.path());
    clear_global_strings();
    close_general_reld();
    clear_record_sizes_cache();
    saved_gen = gen;
  }
  void TearDown() override {
    gen = saved_gen;
    clear_global_strings();
    close_general_reld();
    clear_record_sizes_cache();
    game.reset();
  }
  void write_stt(const std::string& bytes) {
    // A file kept open from an earlier read could otherwise still give the old content.
    really_close_lazy_files();   // the lump is replaced under the same name
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.stt"), bytes));
    loadglobalstrings();
  }
  // Global strings 0..n-1 empty, then the given ones at their numbers.
  void write_strings(const std::vector<std::pair<int, std::string>>& at, int count) {
    std::vector<std::string> texts(static_cast<size_t>(count));
    // Numbers must be below count; the index is not checked.
    for (const auto& [n, text] : at) texts[size_t(n)] = text;
    write_stt(fixtures::global_strings_bytes(texts));
  }
  std::string log() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  bool logged(const std::string& part) const { return log().find(part) != std::string::npos; }

  fixtures::TempDir dir{"qnd_gametexts"};
  std::optional<GameInFolder> game;
  std::vector<int32_t> saved_gen;
};

// ---- The global string table -------------------------------------------------------------

TEST_F(GameTexts, TableReachAndDefaults) {
  EXPECT_EQ(readglobalstring(0, "HP", 10), "HP") << "no table yet";
  // 24 bytes: strings 0 and 1 whole, string 2 has its length byte and one
  // more byte; string 3 would need 35 bytes.
  std::string bytes = fixtures::global_strings_bytes({"Life", "Mana", "A"});
  bytes.resize(24);
  write_stt(bytes);
  EXPECT_EQ(readglobalstring(0, "HP", 10), "Life");
  EXPECT_EQ(readglobalstring(1, "MP", 2), "Ma") << "cut to the limit";
  // The rest of string 2 is cut off, but its length byte and its one character are there, and that
  // is enough.
  EXPECT_EQ(readglobalstring(2, "Atk", 10), "A");
  EXPECT_EQ(readglobalstring(3, "Aim", 10), "Aim");
  EXPECT_EQ(readglobalstring(-1, "none", 10), "none");
}

// A string takes 11 bytes, a length byte and room for 10 characters, but the length byte is
// believed even when it says more. A longer text simply continues over the strings behind it,
// which the game uses for long texts.
TEST_F(GameTexts, LongStringsRunOnButNeverPastTheTable) {
  std::string bytes = fixtures::global_strings_bytes({"", "0123456789", "abcdefghij"});
  bytes[0] = char(200);   // string 0 claims 200 characters
  write_stt(bytes);
  EXPECT_EQ(readglobalstring(0, "x", 10), std::string(10, '\0')) << "limit 10 of 200";
  // The text starts at byte 1. Its character 10 is the length byte of string 1, at byte 11, so
  // character 11 is the "0" that starts that string's text.
  EXPECT_EQ(readglobalstring(0, "x", 14).substr(11), "012") << "runs on into string 1";
  // The table is 33 bytes, so 32 characters are left after the first length byte, fewer than the
  // 200 claimed.
  EXPECT_EQ(readglobalstring(0, "x", 1000).size(), bytes.size() - 1) << "stops at the end";
}

// A failed load leaves the last good table in use instead of going back to the defaults.
TEST_F(GameTexts, MissingOrEmptyLumpKeepsTheTable) {
  write_stt(fixtures::global_strings_bytes({"Life"}));
  write_stt("");
  EXPECT_EQ(readglobalstring(0, "HP", 10), "Life");
  std::remove(dir.at("game.stt").c_str());
  loadglobalstrings();
  EXPECT_EQ(readglobalstring(0, "HP", 10), "Life");
}

TEST_F(GameTexts, StatNames) {
  std::vector<std::string> names{"left over"};
  getstatnames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"HP", "MP", "Atk", "Aim", "Def", "Dodge", "Magic",
                                             "Will", "Speed", "Ctr", "MP~", "Hits"}));
  // The numbers of the strings don't follow the order of the stats: string 29 names stat 6, string
  // 7 stat 9, and string 4 the last one.
  write_strings({{4, "Blows"}, {5, "Armour"}, {7, "Counter"}, {8, "Haste"}, {29, "Mind"},
                 {31, "Focus"}},
                32);
  getstatnames(names);
  // An empty stored string is a name too: only a table too short gives defaults.
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "", "", "Armour", "", "Mind", "", "Haste",
                                             "Counter", "Focus", "Blows"}));
}

TEST_F(GameTexts, ElementNamesDefaults) {
  gen[89] = 20;
  std::vector<std::string> names;
  get_element_names(names);
  ASSERT_EQ(names.size(), 20u);
  for (int e = 0; e < 8; ++e) EXPECT_EQ(names[size_t(e)], "Element" + std::to_string(e + 1));
  // Elements 8 to 15 stand for the old enemy types, whose names are built from the type's number
  // plus "-killer" and cut to 14 characters. With two digits one more letter is lost. Enemy types
  // are numbered from the element itself, the other elements from one more.
  EXPECT_EQ(names[8], "EnemyType8-kil");
  EXPECT_EQ(names[9], "EnemyType9-kil");
  EXPECT_EQ(names[15], "EnemyType15-ki");
  for (int e = 16; e < 20; ++e) EXPECT_EQ(names[size_t(e)], "Element" + std::to_string(e + 1));
}

TEST_F(GameTexts, ElementNamesFromTheGame) {
  gen[89] = 18;
  // Old names (17.. for elements 0..7, 9.. for enemy types) serve as defaults
  // when the game's table stops before the element's own string.
  write_strings({{17, "Fire"}, {10, "Undead"}, {174, "Flame"}}, 176);
  std::vector<std::string> names;
  get_element_names(names);
  EXPECT_EQ(names[0], "Flame") << "its own string";
  EXPECT_EQ(names[1], "") << "string 176 is in the table, empty";
  // With 40 strings the table ends long before string 174, so the elements have no strings of
  // their own and the old names are used. String 10 belongs to the second enemy type, element 9,
  // and gets "-killer" added.
  write_strings({{17, "Fire"}, {18, "Ice"}, {10, "Undead"}}, 40);
  get_element_names(names);
  EXPECT_EQ(names[0], "Fire");
  EXPECT_EQ(names[1], "Ice");
  EXPECT_EQ(names[9], "Undead-killer");
  EXPECT_EQ(names[17], "Element18");
}

// The count comes from game data, so it is held between 0 and 64 before the list is sized by it.
TEST_F(GameTexts, ElementCountFromTheGameIsBounded) {
  std::vector<std::string> names{"x"};
  gen[89] = -5;
  get_element_names(names);
  EXPECT_TRUE(names.empty());
  gen[89] = 30000;
  get_element_names(names);
  EXPECT_EQ(names.size(), 64u);
  EXPECT_EQ(names[63], "Element64");
}

// ---- Elemental texts ---------------------------------------------------------------------

TEST_F(GameTexts, ResistanceLines) {
  struct Case {
    float m;
    std::string text;
  };
  // 1 is normal and gives no line. Above it is weak, between 0 and 1 strong, and below 0 absorbs.
  // A value as close to 0 as 0.000001 counts as immune, not as strong.
  for (const Case& c : {Case{2, "Weak to Fire"}, Case{0.5f, "Strong to Fire"}, Case{1, ""},
                        Case{0, "Immune to Fire"}, Case{0.000001f, "Immune to Fire"},
                        Case{-0.25f, "Absorb Fire"}})
    EXPECT_EQ(elemental_resist_text("Fire", c.m), c.text) << c.m;
}

TEST_F(GameTexts, ResistanceLinePercentCodes) {
  // 172 strings, so that 171, the template for absorbing, is still inside the table.
  std::vector<std::string> texts(172);
  write_stt(fixtures::global_strings_bytes(texts));
  std::string bytes = fixtures::global_strings_bytes(texts);
  // String 162 gets a template longer than 10 characters; it runs on.
  const std::string weak = "$E $D $X $R";
  // String n starts at byte n * 11. The template has 11 characters for 10 places, so its last one
  // lands on the length byte of string 163.
  bytes[162 * 11] = char(weak.size());
  bytes.replace(162 * 11 + 1, weak.size(), weak);
  const std::string absorb = "$E $A";
  bytes[171 * 11] = char(absorb.size());
  bytes.replace(171 * 11 + 1, absorb.size(), absorb);
  write_stt(bytes);
  // For a multiplier of 1.5, $D is the damage taken, $X what goes beyond 100% and $R what is
  // missing to 100%, hence 150%, 50% and -50%. $A is the absorbed part with its sign removed.
  EXPECT_EQ(elemental_resist_text("Ice", 1.5f), "Ice 150% 50% -50%");
  EXPECT_EQ(elemental_resist_text("Ice", -0.3f), "Ice 30%") << "single precision, no 30.0000001";
}

TEST_F(GameTexts, HeroEffectsWithoutAnyLine) {
  gen[89] = 0;
  EXPECT_EQ(hero_elemental_effects_text(0), "No Elemental Effects");
  gen[89] = 8;
  // A hero of normal multipliers everywhere who carries nothing.
  reset_game_state_records();
  gam.hero[0].id = 0;
  gam.hero[0].elementals.fill(1.0f);
  EXPECT_EQ(hero_elemental_effects_text(0), "No Elemental Effects")
      << "every multiplier is 1 while the hero carries no equipment";
  reset_game_state_records();
}

// ---- Element and stat nodes --------------------------------------------------------------

TEST_F(GameTexts, NonElementalElements) {
  // Five nodes: a set flag, a cleared one, an element without the flag, a number beyond the last
  // element and a misspelt name. Just the first may set anything.
  Node* elementals = appendchildnode(get_general_reld(), "elementals");
  SetChildInteger(appendchildnode(elementals, "element", 3), "non_elemental", 1);
  SetChildInteger(appendchildnode(elementals, "element", 4), "non_elemental", 0);
  Node* bare = appendchildnode(elementals, "element", 5);
  appendchildnode(elementals, "element", 64);
  appendchildnode(elementals, "elemnt", 1);
  std::array<int32_t, max_elements> flags;
  // Neither 0 nor -1, so the check below proves that each entry was written.
  flags.fill(7);
  load_non_elemental_elements(flags);
  for (int e = 0; e < max_elements; ++e) EXPECT_EQ(flags[size_t(e)], e == 3 ? -1 : 0) << e;
  // Reading adds the missing flag node to the loaded tree.
  EXPECT_TRUE(HasChild(bare, "non_elemental")) << "made in memory";
  EXPECT_TRUE(logged("loading:6142, in load_non_elemental_elements: unexpected node "
                     "elementals:/elemnt"));
}

TEST_F(GameTexts, NonElementalNodesMadeWhenMissing) {
  std::array<int32_t, max_elements> flags;
  load_non_elemental_elements(flags);
  EXPECT_EQ(flags[0], 0);
  EXPECT_TRUE(HasChild(get_general_reld(), "elementals"));
}

TEST_F(GameTexts, ElementalFloatsNode) {
  Doc* doc = CreateDocument();
  Node* node = createnode(doc, "elements");
  setrootnode(doc, node);
  SetChildFloat(appendchildnode(node, "element", 2), "damage", 0.25);
  appendchildnode(node, "element", 5);                    // no damage: 1
  SetChildFloat(appendchildnode(node, "element", 70), "damage", 9);
  appendchildnode(node, "other");
  std::array<float, max_elements> m;
  // A start value other than 1 separates an element the document doesn't name, which stays 3, from
  // one named without damage, which becomes 1.
  m.fill(3);
  ReadElementalFloatsNode(node, m, "attack 4");
  EXPECT_FLOAT_EQ(m[2], 0.25f);
  EXPECT_FLOAT_EQ(m[5], 1.0f);
  EXPECT_FLOAT_EQ(m[0], 3.0f) << "elements not named keep their value";
  EXPECT_TRUE(logged("! out-of-bounds elemental 70 for attack 4"));
  EXPECT_TRUE(logged("loading:2224, in ReadElementalFloatsNode: unexpected node "
                     "elements_node:/other"));
  appendchildnode(node, "element", -1);
  ReadElementalFloatsNode(node, m, "");
  // The line break is part of the searched text, so this fails if anything follows the number.
  EXPECT_TRUE(logged("out-of-bounds elemental -1\r\n")) << "no \" for \" without a description";
  // A missing node is allowed and must not crash; the same holds for ReadStatsNode.
  ReadElementalFloatsNode(nullptr, m, "x");
  FreeDocument(doc);
}

TEST_F(GameTexts, StatsNode) {
  Doc* doc = CreateDocument();
  Node* node = createnode(doc, "stats");
  setrootnode(doc, node);
  SetChildInteger(appendchildnode(node, "stat", 0), "value", 250);
  SetChildInteger(appendchildnode(node, "stat", 11), "value", -3);
  SetChildInteger(appendchildnode(node, "stat", 12), "value", 9);
  appendchildnode(node, "stats");
  // There are twelve stats, so id 11 is the last valid one, and id 12 must be logged and skipped
  // instead of written past the end.
  std::array<int32_t, 12> stats{};
  stats[5] = 8;
  ReadStatsNode(node, stats);
  EXPECT_EQ(stats[0], 250);
  EXPECT_EQ(stats[11], -3);
  EXPECT_EQ(stats[5], 8);
  EXPECT_TRUE(logged("ReadStatsNode: unknown stat id 12"));
  EXPECT_FALSE(logged("! ReadStatsNode")) << "a debug line, not an error";
  EXPECT_TRUE(logged("loading:2181, in ReadStatsNode: unexpected node stats:/stats"));
  ReadStatsNode(nullptr, stats);
  FreeDocument(doc);
}

// ---- Tag names and stored texts ------------------------------------------------------------

TEST_F(GameTexts, TagNames) {
  ASSERT_TRUE(fixtures::write_file_bytes(
      dir.at("game.tmn"),
      fixtures::tag_names_bytes({"", "", "", "", "Has key", "Met the king of the hills"})));
  // The highest tag in use. Tag 7 is below it but has no record in the file, and gets an empty
  // name like tag 11 above it.
  gen[56] = 10;
  struct Case {
    int tag;
    std::string name;
  };
  // Tags 1 and -1 have fixed names. For the others the sign is ignored when looking up the name,
  // and a stored name is cut to 20 characters.
  for (const Case& c : {Case{0, ""}, Case{1, "Never"}, Case{-1, "Always"}, Case{4, "Has key"},
                        Case{-4, "Has key"}, Case{5, "Met the king of the "}, Case{7, ""},
                        Case{11, ""}, Case{-11, ""}})
    EXPECT_EQ(load_tag_name(c.tag), c.name) << c.tag;
  gen[56] = 3;
  // Tag 4 still has its name in the file, but the highest tag now hides it.
  EXPECT_EQ(load_tag_name(4), "") << "above the highest tag";
  EXPECT_EQ(load_tag_name(-1), "Always");
}

TEST_F(GameTexts, CountedStringsInWordArrays) {
  // A length word followed by one character per word. Values that are no character, such as 300
  // and -4, are dropped, but they still count towards the length: 3 words give "ab".
  const std::vector<int32_t> words = {3, 'a', 300, 'b', 'c', 99, -4, 'x'};
  EXPECT_EQ(readbinstring(words, 0, 10, 0), "ab") << "300 is dropped";
  EXPECT_EQ(readbinstring(words, 0, 1, 0), "a");
  // Word 0 is the length, and a gap of 2 moves the first character to word 3. The three words
  // there are b, c and 99, which is the code of c.
  EXPECT_EQ(readbinstring(words, 0, 10, 2), "bcc") << "gap of 2 words";
  EXPECT_EQ(readbinstring(words, 5, 200, 0), "x")
      << "-4 dropped; length 99 stops at the end of the array";
  EXPECT_EQ(readbinstring(words, 6, 10, 0), "") << "a negative length";
  // Index 8 is just past the last word and -1 lies before the first; both give an empty text.
  EXPECT_EQ(readbinstring(words, 8, 10, 0), "");
  EXPECT_EQ(readbinstring(words, -1, 10, 0), "");
}

TEST_F(GameTexts, RecordStrings) {
  // Records of 6 words: the length word at 1, characters from 1 + 1 + gap 1.
  const std::string bytes = fixtures::word_bytes({0, 2, 0, 'h', 'i', 'x', 0, 1, 0, 'z', 0, 0});
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("rec.bin"), bytes));
  EXPECT_EQ(read_record_string(0, dir.at("rec.bin"), 6, 1, 5, 1, false), "hi");
  EXPECT_EQ(read_record_string(-1, dir.at("rec.bin"), 6, 1, 5, 1, false), "");
  // Record 1 starts at word 6, so its length is word 7 and its one character word 9.
  EXPECT_EQ(read_record_string(1, dir.at("rec.bin"), 6, 1, 5, 1, false), "z");
  EXPECT_EQ(read_record_string(5, dir.at("rec.bin"), 6, 1, 5, 1, false), "") << "past the end";
  EXPECT_EQ(read_record_string(0, dir.at("none.bin"), 6, 1, 5, 1, false), "");
}

TEST_F(GameTexts, CountedStringsInFiles) {
  // Three fields follow each other: a length of 3 with 6 bytes of room, a length of 2 with three
  // characters of one word each, and a length of 16 with just two bytes behind it.
  std::string bytes = std::string("\3\0abcdef", 8) + std::string("\2\0h\0i\0j\0", 8) +
                      std::string("\x10\0xy", 4);
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("c.bin"), bytes));
  int fh = 0;
  ASSERT_EQ(OPENFILE(dir.at("c.bin"), FOR_BINARY | ACCESS_READ, fh), FILE_OK);
  EXPECT_EQ(readcountedstring(fh, 6), "abc");
  // Positions count from 1: 2 length bytes and 6 characters leave the file at position 9. The
  // unused characters have to be skipped as well, or the next field would be read from the middle
  // of this one.
  EXPECT_EQ(file_tell(fh), 9) << "all 6 bytes consumed";
  EXPECT_EQ(read_counted_word_string(fh, 3), "hi");
  EXPECT_EQ(file_tell(fh), 17);
  EXPECT_EQ(readcountedstring(fh, 4), std::string("xy\0\0", 4))
      << "length 16 clamped to 4; bytes past the end of the file read as 0";
  file_close(fh);
}

TEST_F(GameTexts, AttackCaption) {
  // 40 words of ".dt6", then "attack.bin" records of 632 bytes (316 words);
  // the caption's length word is word 73 of the whole record, word 33 of
  // its "attack.bin" half.
  std::string dt6(2 * 80, '\0');
  std::string bin(2 * 632, '\0');
  const std::string caption = "Fire!";
  // 40 words of the record are in ".dt6", so word 73 is word 33 here. For record 1 that is byte
  // 632 + 66 = 698, and the characters follow the length word one byte each.
  const size_t at = 632 + 33 * 2;   // record 1
  bin[at] = char(caption.size());
  bin.replace(at + 2, caption.size(), caption);
  // Tells the reader that an "attack.bin" record is 632 bytes; the start of record 1 depends on
  // it.
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("binsize.bin"),
                                         fixtures::word_bytes(fixtures::current_binsize)));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.dt6"), dt6));
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("attack.bin"), bin));
  EXPECT_EQ(readattackcaption(1), "Fire!");
  EXPECT_EQ(readattackcaption(0), "");
  EXPECT_EQ(readattackcaption(9), "") << "past the end of both lumps";
  EXPECT_EQ(readattackcaption(-2), "");
}

}  // namespace
