// Attack and enemy records: the word-to-value correspondence, the defaults
// of older data (fix bits 4, 17, 18, 29), old elemental bits, and reading
// and writing enemies through their lumps.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "gamedata/attack_records.h"
#include "gamedata/enemy_records.h"
#include "gamedata/old_elementals.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "support/log_capture.h"

namespace {

// Bit numbers run on through consecutive words of 16 bits. Bit 19 of a set at word 240 lands in
// word 241 as 1 << 3 = 8.
void set_bit(std::vector<int32_t>& record, int word, int bit) {
  record[size_t(word + bit / 16)] |= 1 << (bit % 16);
}

// A real takes two words, low half first. 0.5f is 0x3F000000, so the first word is 0 and the
// second 0x3F00. A high half from 0x8000 up turns negative through int16_t, as for -3.0f (0xC040).
void put_real(std::vector<int32_t>& record, int word, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  record[size_t(word)] = int16_t(bits & 0xFFFF);
  record[size_t(word + 1)] = int16_t(bits >> 16);
}

// Narrows each value to the 16 bits a stored word has; the numbers used here, up to 2355, fit
// unchanged.
std::vector<int16_t> as_words(const std::vector<int32_t>& record) {
  return std::vector<int16_t>(record.begin(), record.end());
}

// Points the global folders, the lump prefix and gen at a temporary game. Tests write raw lumps
// into it and drop the caches, so the next conversion sees the sizes and fix bits just written.
class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlive the test, so they are saved before the first change and put back in
    // TearDown.
    saved_workingdir = workingdir;
    saved_tmpdir = tmpdir;
    saved_gen = gen;
    workingdir = dir.path() + "/";
    tmpdir = dir.path() + "/tmp/";
    ASSERT_EQ(makedir(tmpdir), 0);
    game_lump_prefix = dir.at("game");
    // gen may still be empty here, and gen[89] must exist before it is set. TearDown restores the
    // whole vector, its old length included.
    if (gen.size() < 120) gen.resize(120, 0);
    // The number of elements the game uses. With 64 every element slot is converted; tests that
    // set 8 check that later slots are left alone.
    gen[89] = 64;
    write("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    // With these four bits set, records are read as current data. The tests of old data clear them
    // again with an empty list.
    set_fixbits({4, 17, 18, 29});
  }
  void TearDown() override {
    // Files are closed and caches dropped while the globals still name this test's folder, so
    // nothing read here carries over into the next test.
    really_close_lazy_files();
    clear_record_sizes_cache();
    clear_stored_fixbits();
    game_lump_prefix.clear();
    workingdir = saved_workingdir;
    tmpdir = saved_tmpdir;
    gen = saved_gen;
  }
  void set_fixbits(const std::vector<int>& bits) {
    write("fixbits.bin", fixtures::fixbits_bytes(bits, 8));
  }
  void write(const std::string& name, const std::string& bytes) {
    // An open handle or a cached size or fix bit would hide the new bytes. Handles are closed
    // before the write, and both caches are cleared after it.
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
    clear_record_sizes_cache();
    clear_stored_fixbits();
  }

  fixtures::TempDir dir{"qnd_attack_enemy"};
  LogCapture log;
  std::string saved_workingdir, saved_tmpdir;
  std::vector<int32_t> saved_gen;
};

// ---- Old elemental bits ------------------------------------------------------

TEST(OldElementals, BackcompatMultiplier) {
  struct Case {
    bool weak, strong, absorb;
    float expected;
  };
  // The factors multiply: weak gives 2, strong 0.12, and absorb turns the sign. All three together
  // make 2 * 0.12 * -1 = -0.24.
  for (const Case& c : {Case{false, false, false, 1.0f}, Case{true, false, false, 2.0f},
                        Case{false, true, false, 0.12f}, Case{true, true, false, 0.24f},
                        Case{true, true, true, -0.24f}, Case{false, false, true, -1.0f}}) {
    EXPECT_FLOAT_EQ(backcompat_multiplier(c.weak, c.strong, c.absorb), c.expected)
        << c.weak << c.strong << c.absorb;
  }
}

TEST(OldElementals, HeroItemAndEnemyResists) {
  std::vector<int32_t> hero(429, 0);
  set_bit(hero, 240, 3);  // weak to element 3
  // The second word of the set marks absorbing, so element 3 is both weak and absorbing: 2 * -1 =
  // -2.
  set_bit(hero, 240, 3 + 16);
  set_bit(hero, 70, 2);   // a spell list's word, not bits
  EXPECT_FLOAT_EQ(old_hero_elemental_resist(hero, 3), -2.0f);
  EXPECT_FLOAT_EQ(old_hero_elemental_resist(hero, 2), 1.0f);
  EXPECT_FLOAT_EQ(old_hero_elemental_resist(hero, 8), 1.0f) << "later elements";
  // Every bit of the three words is set, so a read from the wrong place would not give 1.0.
  EXPECT_FLOAT_EQ(old_hero_elemental_resist(std::vector<int32_t>(3, -1), 0), 1.0f)
      << "a record too short for the bits reads them clear";
  // An item record's bit set is at word 70.
  EXPECT_FLOAT_EQ(item_resist_from_bits(hero, 2), 2.0f);
  // The bits set at word 240 mean nothing to an item, although the same vector is passed.
  EXPECT_FLOAT_EQ(item_resist_from_bits(hero, 3), 1.0f);

  std::vector<int32_t> enemy(372, 0);
  // For enemies, bit 16 + 9 does not mean absorbing: element 9 gets 1.8. The bit for element 20 is
  // set in the same way but has no effect.
  set_bit(enemy, 74, 9 + 16);
  set_bit(enemy, 74, 20 + 16);
  EXPECT_FLOAT_EQ(old_enemy_elemental_resist(enemy, 9), 1.8f);
  EXPECT_FLOAT_EQ(old_enemy_elemental_resist(enemy, 10), 1.0f);
  EXPECT_FLOAT_EQ(old_enemy_elemental_resist(enemy, 20), 1.0f) << "from element 16";
  EXPECT_FLOAT_EQ(old_enemy_elemental_resist(enemy, -1), 1.0f);
}

// ---- Enemies -----------------------------------------------------------------

std::vector<int32_t> numbered_enemy() {
  std::vector<int32_t> record(372, 0);
  // Each word holds 1000 plus its own index, so a converted value tells which word it came from.
  // Numbering stops before 239, where the two-word reals of the elements begin.
  for (int w = 17; w < 239; ++w) record[size_t(w)] = 1000 + w;
  // Numbers left in these words would switch on arbitrary flags.
  record[74] = record[75] = record[76] = record[77] = record[78] = 0;  // the bit set
  for (int w = 367; w <= 370; ++w) record[size_t(w)] = 1000 + w;
  // Word 0 is the length of the name, and the letters follow one to a word from word 1.
  record[0] = 5;
  std::string name = "Slime";
  for (size_t i = 0; i < name.size(); ++i) record[1 + i] = name[i];
  return record;
}

TEST_F(Records, EnemyValuesFromWords) {
  std::vector<int32_t> record = numbered_enemy();
  // Element e has its real at word 239 + 2 * e: element 5 at 249, element 63 at 365 and 366, just
  // before the numbered word 367.
  put_real(record, 239 + 2 * 5, 0.5f);
  put_real(record, 239 + 2 * 63, -3.0f);
  record[371] = 7;
  // bits 54..68 each go to their own value (65 sits before 63 and 64)
  for (int bit : {54, 62, 65, 63, 68}) set_bit(record, 74, bit);

  EnemyDef enemy;
  convertenemydata(record, enemy);
  EXPECT_EQ(enemy.name, "Slime");
  struct Case {
    int position, word;
  };
  // Positions do not follow word order. Values held per element are split: positions 103 to 110
  // (elements 0 to 7) come from words 83 to 90, while element 8 at position 111 jumps to word 183,
  // and element 63 at 166 ends at word 238.
  for (const Case& c :
       {Case{1, 18},    Case{4, 21},    Case{5, 17},    Case{6, 58},    Case{10, 56},
        Case{12, 22},   Case{13, 23},   Case{14, 369},  Case{15, 370},  Case{16, 24},
        Case{19, 53},   Case{22, 62},   Case{33, 73},   Case{98, 91},   Case{99, 79},
        Case{103, 83},  Case{110, 90},  Case{111, 183}, Case{166, 238}, Case{168, 92},
        Case{182, 106}, Case{183, 107}, Case{191, 127}, Case{246, 182}, Case{247, 368},
        Case{248, 115}, Case{259, 126}, Case{260, 367}}) {
    EXPECT_EQ(enemy.value(c.position), 1000 + c.word) << "position " << c.position;
  }
  EXPECT_FLOAT_EQ(enemy.element_damage[5], 0.5f);
  EXPECT_FLOAT_EQ(enemy.element_damage[63], -3.0f);
  // Word 371 holds 7 but is read as a flag, so it becomes -1.
  EXPECT_EQ(enemy.value(167), -1);
  struct Flag {
    int position, expected;
  };
  // Position 261 is bit 54 and 269 is bit 62. Then 270 takes bit 65, which moves bits 63 and 64 to
  // 271 and 272. Bit 64 is clear, hence the 0 at 272.
  for (const Flag& f : {Flag{261, -1}, Flag{262, 0}, Flag{269, -1}, Flag{270, -1}, Flag{271, -1},
                        Flag{272, 0}, Flag{274, 0}, Flag{275, -1}}) {
    EXPECT_EQ(enemy.value(f.position), f.expected) << "position " << f.position;
  }
}

TEST_F(Records, OldEnemyData) {
  set_fixbits({});
  // Eight elements, so position 111, the value of element 8, lies just past those converted.
  gen[89] = 8;
  std::vector<int32_t> record = numbered_enemy();
  // Bits 0 and 8 make element 0 weak and strong, 2 * 0.12 = 0.24. Bits 1, 9 and 17 add absorbing
  // to the same pair for element 1, giving -0.24.
  set_bit(record, 74, 0);
  set_bit(record, 74, 8);
  set_bit(record, 74, 1);
  set_bit(record, 74, 9);
  set_bit(record, 74, 17);
  EnemyDef enemy;
  // A marker set beforehand shows whether the conversion writes past the game's element count.
  enemy.value(111) = 55;
  convertenemydata(record, enemy);
  // The record does hold 1022 and 1023 in words 22 and 23; without fix bit 4 they are ignored and
  // 0 is used.
  EXPECT_EQ(enemy.value(12), 0) << "not stored before fix bit 4";
  EXPECT_EQ(enemy.value(13), 0);
  EXPECT_FLOAT_EQ(enemy.element_damage[0], 0.24f);
  EXPECT_FLOAT_EQ(enemy.element_damage[1], -0.24f);
  EXPECT_FLOAT_EQ(enemy.element_damage[2], 1.0f);
  // elements from the game's count on keep what they held
  EXPECT_FLOAT_EQ(enemy.element_damage[8], 1.0f);
  EXPECT_EQ(enemy.value(111), 55);
  // Element 7 is the last one used, and still comes from word 90.
  EXPECT_EQ(enemy.value(110), 1090);
}

TEST_F(Records, NewEnemyDefaults) {
  EnemyDef enemy;
  EXPECT_EQ(enemy.value(20), -1);
  EXPECT_EQ(enemy.value(98), 1);
  EXPECT_EQ(enemy.value(1), 0);
  EXPECT_FLOAT_EQ(enemy.element_damage[63], 1.0f);
  EXPECT_EQ(enemy.value(0), 0) << "outside 1..275";
  // value() returns a reference even for a position out of range, so the write needs somewhere
  // harmless to land. Position 275, the last real one, must stay 0.
  enemy.value(9999) = 5;  // a spare slot: nothing real changes
  EXPECT_EQ(enemy.value(275), 0);
}

TEST_F(Records, EnemyStoreAndLoadThroughLumps) {
  gen[89] = 8;
  EnemyDef enemy;
  convertenemydata(numbered_enemy(), enemy);
  enemy.name = "A very long enemy name";
  enemy.element_damage[3] = 2.5f;
  // Element 9 is past the game's 8, so this value must not reach the stored record.
  enemy.element_damage[9] = 7.0f;  // unused element
  enemy.value(167) = -1;
  enemy.value(270) = -1;
  // The last argument picks the file: 0 for the game's own lump, 1 for the play-time copy used
  // further down.
  store_enemy_data(enemy, 2, 0);

  std::vector<int32_t> stored(372, 0);
  // The raw words are checked before loading back. A store and a load that shared the same wrong
  // word would otherwise agree with each other.
  read_enemy_record(stored, 2, false);
  EXPECT_EQ(stored[0], 16) << "name cut to 16";
  // The flag is -1 in memory but 1 in the record.
  EXPECT_EQ(stored[371], 1);
  EXPECT_EQ(stored[83 + 3], 1086);
  for (int e = 8; e < 64; ++e) {
    // Unused elements are stored as 1.0f, which is 0x3F800000: low word 0, high word 0x3F80. The
    // 7.0 given to element 9 is gone.
    EXPECT_EQ(stored[size_t(239 + 2 * e)], 0) << e;
    EXPECT_EQ(stored[size_t(240 + 2 * e)], 0x3F80) << e;
    EXPECT_EQ(stored[size_t(175 + e)], 0) << "per-element values of unused elements";
    EXPECT_EQ(stored[size_t(119 + e)], 0);
  }
  // Bit 65 is bit 1 of the fifth word (65 = 4 * 16 + 1), hence the mask 2. It was set through
  // position 270.
  EXPECT_EQ(stored[74 + 4] & 2, 2) << "bit 65 of the bit set";

  EnemyDef back;
  load_enemy_data(back, 2, 0);
  EXPECT_EQ(back.name, "A very long enem");
  EXPECT_FLOAT_EQ(back.element_damage[3], 2.5f);
  for (int p = 1; p <= 275; ++p) {
    // These 64 positions are left out of the comparison, since the store resets the damage of
    // unused elements; element_damage[3] is checked on its own above.
    if (p >= 34 && p <= 97) continue;
    EXPECT_EQ(back.value(p), enemy.value(p)) << "position " << p;
  }
  EXPECT_EQ(enemy_name(2, false), "A very long enem");

  // the play-time copy is a file of its own
  store_enemy_data(enemy, 0, 1);
  EXPECT_TRUE(isfile(tmpdir + "dt1.tmp"));
  EXPECT_EQ(enemy_name(0, true), "A very long enem");
  // The store to the play-time copy left record 0 of the game's lump without a name.
  EXPECT_EQ(enemy_name(0, false), "");
  EXPECT_EQ(enemy_name(-1, false), "");
}

// ---- Attacks -----------------------------------------------------------------

std::vector<int32_t> numbered_attack() {
  std::vector<int32_t> record(356, 0);
  // As for enemies, a value of 2000 plus the index names its source word. The bit sets and some
  // other words are then cleared so that numbering does not set flags, a name length or a target.
  for (int w = 0; w < 356; ++w) record[size_t(w)] = 2000 + w;
  for (int w = 20; w <= 23; ++w) record[size_t(w)] = 0;  // bit set 1
  for (int w = 65; w <= 72; ++w) record[size_t(w)] = 0;  // bit set 2
  for (int w : {24, 37, 73, 104, 110, 116, 313}) record[size_t(w)] = 0;
  // Each of the 64 elements has three words, a kind and a two-word real. They fill words 121 to
  // 312 and end right before word 313.
  for (int w = 121; w < 121 + 3 * 64; ++w) record[size_t(w)] = 0;
  return record;
}

TEST_F(Records, AttackValuesFromWords) {
  std::vector<int32_t> record = numbered_attack();
  // Letters start at word 26, so trusting a length of 12 would run into words 36 and 37, and word
  // 36 belongs to position 32.
  record[24] = 12;  // longer than the 10 a name may have
  std::string name = "Fireball!!";
  for (size_t i = 0; i < name.size(); ++i) record[26 + i] = name[i];
  // Word 313 holds an index plus one, with 0 for none. The 4 gives a set flag at position 5 and
  // index 3 at position 6.
  record[313] = 4;
  // The five lowest bits become the five chain flags, lowest first, each as -1 or 0.
  record[104] = 0b10101;
  put_real(record, 325, 0.25f);
  put_real(record, 335, 3.0f);
  AttackData attack;
  attack.id = 17;
  convertattackdata(record, attack);
  EXPECT_EQ(attack.id, 17) << "position 0 is not written";
  EXPECT_EQ(attack.name, "Fireball!!");
  EXPECT_EQ(attack.value(5), -1);
  EXPECT_EQ(attack.value(6), 3);
  struct Case {
    int position, word;
  };
  for (const Case& c :
       {Case{3, 0},     Case{4, 1},     Case{7, 314},   Case{11, 318},  Case{12, 2},
        Case{17, 7},    Case{18, 58},   Case{19, 8},    Case{23, 14},   Case{26, 319},
        Case{28, 17},   Case{31, 100},  Case{32, 36},   Case{34, 57},   Case{35, 59},
        Case{41, 93},   Case{46, 98},   Case{175, 99},  Case{206, 117}, Case{208, 119},
        Case{210, 339}, Case{211, 323}, Case{218, 337}, Case{220, 338}, Case{221, 344},
        Case{232, 355}, Case{357, 340}}) {
    EXPECT_EQ(attack.value(c.position), 2000 + c.word) << "position " << c.position;
  }
  // Position 207 reads word 117 as well, the same word as position 206 in the table.
  EXPECT_EQ(attack.value(207), 2117);
  EXPECT_EQ(attack.chain.attack, 2012);
  EXPECT_EQ(attack.chain.rate, 2013);
  EXPECT_EQ(attack.chain.value2, 2103);
  EXPECT_EQ(attack.chain.flags, (std::array<int32_t, 5>{-1, 0, -1, 0, -1}));
  EXPECT_EQ(attack.else_chain.rate, 2107) << "chain 2 reads word 107 before 106";
  EXPECT_EQ(attack.else_chain.mode, 2106);
  EXPECT_EQ(attack.instead_chain.attack, 2111);
  EXPECT_EQ(attack.instead_chain.rate, 2113);
  EXPECT_FLOAT_EQ(attack.multipliers[0], 0.25f);
  EXPECT_FLOAT_EQ(attack.extra_multiplier, 3.0f);
}

TEST_F(Records, AttackWithoutTarget) {
  AttackData attack;
  // With word 313 at 0, position 7 becomes -1 even though word 314 holds 2314, and position 8 is
  // not written at all. The 42 shows the latter.
  attack.value(8) = 42;
  convertattackdata(numbered_attack(), attack);
  EXPECT_EQ(attack.value(5), 0);
  EXPECT_EQ(attack.value(6), -1);
  EXPECT_EQ(attack.value(7), -1);
  EXPECT_EQ(attack.value(8), 42) << "kept";
}

TEST_F(Records, AttackBits) {
  std::vector<int32_t> record = numbered_attack();
  struct Case {
    int bitset, bit, position;
  };
  // bitset is the first word of the set, 20 or 65. Positions change between the sets in runs: 233
  // to 253 are bits 0 to 20 of the first, 254 to 301 are bits 80 to 127 of the second, and 302
  // returns to bit 37 of the first.
  const Case cases[] = {{20, 0, 233},   {20, 4, 237},  {20, 5, 238},  {20, 20, 253}, {65, 80, 254},
                        {65, 127, 301}, {20, 37, 302}, {20, 52, 317}, {65, 35, 318}, {20, 56, 322},
                        {65, 27, 324},  {20, 59, 327}, {20, 62, 331}, {65, 34, 332}, {20, 63, 333},
                        {65, 22, 335},  {65, 0, 336},  {65, 20, 356}, {65, 24, 359}, {65, 33, 365}};
  for (const Case& c : cases) set_bit(record, c.bitset, c.bit);
  AttackData attack;
  convertattackdata(record, attack);
  for (const Case& c : cases) EXPECT_EQ(attack.value(c.position), -1) << "position " << c.position;
  // Neighbours whose bits are clear must stay 0, which catches a run that is shifted by one.
  for (int p : {234, 239, 303, 334, 355}) EXPECT_EQ(attack.value(p), 0) << "position " << p;
  // This flag is stored inverted: a clear bit reads as -1 and a set bit as 0.
  EXPECT_EQ(attack.value(328), -1) << "bit 25 of bit set 2 clear";
  set_bit(record, 65, 25);
  convertattackdata(record, attack);
  EXPECT_EQ(attack.value(328), 0);
}

TEST_F(Records, AttackElementsOfOldData) {
  set_fixbits({});
  std::vector<int32_t> record = numbered_attack();
  // Without the fix bits, the condition of element e comes from bit 21 + e of the first set. A set
  // bit gives kind 3 for element 1 but kind 5 for element 9.
  set_bit(record, 20, 22);      // element 1: fails
  set_bit(record, 20, 21 + 9);  // element 9: kind 5
  put_real(record, 122, 9.0f);  // a stored condition that old data does not use
  record[121] = 4;
  AttackData attack;
  convertattackdata(record, attack);
  EXPECT_EQ(attack.element_fail[1].kind, 3);
  EXPECT_FLOAT_EQ(attack.element_fail[1].value, 1.0f);
  EXPECT_EQ(attack.element_fail[9].kind, 5);
  EXPECT_EQ(attack.element_fail[0].kind, 0);
  EXPECT_EQ(attack.element_fail[20].kind, 0);
  // old data's defaults (fix bit 29 clear)
  EXPECT_FLOAT_EQ(attack.multipliers[0], 1.0f);
  EXPECT_FLOAT_EQ(attack.multipliers[3], 1.0f);
  // The stored real is used here, even though its two words are just the numbers 2333 and 2334.
  EXPECT_FLOAT_EQ(attack.multipliers[4], record_real(record, 333)) << "position 217 has no default";
  EXPECT_FLOAT_EQ(attack.extra_multiplier, 1.0f);
  // Word 337 holds 2337, but old data takes a default instead: 20, or 0 once bit 61 is set.
  EXPECT_EQ(attack.value(218), 20);
  set_bit(record, 20, 61);
  convertattackdata(record, attack);
  EXPECT_EQ(attack.value(218), 0);
}

TEST_F(Records, AttackElementsStoredAndGameElementCount) {
  gen[89] = 8;
  std::vector<int32_t> record = numbered_attack();
  // Element 7 is the last one used; its kind is at word 142 and its real at 143 and 144. The kind
  // for element 8, at word 145, must be ignored.
  record[121 + 3 * 7] = 2;
  put_real(record, 122 + 3 * 7, 0.75f);
  record[121 + 3 * 8] = 6;
  // Bits 5 + e give positions 238 + e, so these two would set 245 and 246. Only 245 is within the
  // 8 elements.
  set_bit(record, 20, 5 + 7);
  set_bit(record, 20, 5 + 8);
  AttackData attack;
  attack.element_fail[8] = {9, 9.0f};
  attack.value(246) = 33;
  convertattackdata(record, attack);
  EXPECT_EQ(attack.element_fail[7].kind, 2);
  EXPECT_FLOAT_EQ(attack.element_fail[7].value, 0.75f);
  EXPECT_EQ(attack.element_fail[8].kind, 9) << "elements from 8 keep their values";
  EXPECT_EQ(attack.value(245), -1);
  EXPECT_EQ(attack.value(246), 33);
}

TEST_F(Records, ShortRecordsReadAsZero) {
  std::vector<int32_t> record(30, -1);
  AttackData attack;
  convertattackdata(record, attack);
  EXPECT_EQ(attack.value(221), 0);
  EXPECT_EQ(attack.chain.attack, -1) << "word 12 is there";
  EXPECT_EQ(attack.else_chain.attack, 0);
  EnemyDef enemy;
  // The length word claims 300 letters while four words follow. Each is cut to a char, 300 - 256 =
  // 44, a comma.
  convertenemydata(std::vector<int32_t>(5, 300), enemy);
  EXPECT_EQ(enemy.name, std::string(4, char(300))) << "only the words there are";
  EXPECT_EQ(enemy.value(1), 0);
}

TEST_F(Records, LoadAttackFromLumps) {
  std::vector<int32_t> record = numbered_attack();
  record[24] = 3;
  record[26] = 'Z';
  record[27] = 'a';
  record[28] = 'p';
  record[313] = 1;
  std::vector<int16_t> words = as_words(record);
  // An attack is stored in two parts: words 0 to 39 in one lump and the other 316 in attack.bin.
  // The empty first record puts this attack at id 1.
  write("game.dt6",
        fixtures::record_bytes(40, {{}, std::vector<int16_t>(words.begin(), words.begin() + 40)}));
  write("attack.bin",
        fixtures::record_bytes(316, {{}, std::vector<int16_t>(words.begin() + 40, words.end())}));
  AttackData attack;
  load_attack_data(attack, 1);
  // The conversion leaves the id alone, so the loader itself has to set it.
  EXPECT_EQ(attack.id, 1);
  EXPECT_EQ(attack.name, "Zap");
  // Word 313 comes from the second lump, so this also checks that the two halves are joined at
  // word 40.
  EXPECT_EQ(attack.value(6), 0);
  EXPECT_EQ(attack.value(221), 2344);

  // Filled with 7 so that a read past the end has to clear the buffer, not merely leave it as it
  // was.
  std::vector<int32_t> dt6(40, 7);
  read_attack_dt6(dt6, 5);  // past the end of the lump
  EXPECT_EQ(dt6, std::vector<int32_t>(40, 0));
}

}  // namespace
