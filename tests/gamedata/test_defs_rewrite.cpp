// The hero and item definition writers, from outside: enginetool
// defs-rewrite reads every hero and item of a game and writes it back, and
// what it wrote reads back the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/game_data.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/item_lumps.h"
#include "fixtures/lumps.h"
#include "storage/reload.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using namespace Reload;

namespace {

// Joins two bytes, low one first, into a signed word. Callers mask bit words with 0xFFFF, because
// bit 15 makes them negative. There is no range check, so the file size is checked first.
int word_at(const std::string& bytes, size_t record_bytes, int record, int word) {
  const size_t at = size_t(record) * record_bytes + 2 * size_t(word);
  return int16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// Keeps the temporary folder alive for as long as the test reads the rewritten files; work is the
// folder that holds them.
struct RewrittenGame {
  fixtures::TempDir dir{"qnd_defs_rewrite"};
  CommandRun run;
  std::string work;
};

// A game of 4 heroes (".dt0" only) and 6 items (".itm" only) with fix bits
// 15 and 19 applied, rewritten into dir/out.
void rewrite(RewrittenGame& g, fixtures::GameData game, const std::string& dt0,
             const std::string& itm) {
  game.extra.push_back({"game.dt0", dt0});
  game.extra.push_back({"game.itm", itm});
  // A failed ASSERT returns from this helper alone, which is why it returns void and fills g by
  // reference. The run's exit code is left for the test to check.
  ASSERT_TRUE(fixtures::write_game_rpgdir(g.dir.at("g.rpgdir"), game));
  g.run = run_enginetool(g.dir.path(), "defs-rewrite g.rpgdir out");
  g.work = g.dir.at("out/playing.tmp");
}

std::string four_heroes(int record_bytes) {
  std::string bytes;
  // record_bytes is the stored size of one hero, so the same heroes can be laid out at 858 bytes
  // or at the older 600.
  for (int id = 0; id < 4; ++id) bytes += fixtures::hero_dt0_record(fixtures::sample_hero(id), record_bytes);
  return bytes;
}

std::string six_items() {
  std::vector<fixtures::ItmRecord> items(6);
  items[1].name("Sword").set(49, 1);            // oldest single slot (+ 1): the weapon
  items[4].name("Ring").set(49, 3);
  // Word 51 is negative for a text box, here box 7, and positive for an attack plus one. Bit 15 of
  // word 239 marks the slot bits as valid, so this item has no slot at all.
  items[2].name("Scroll").set(51, -7).set(239, int16_t(1 << 15));
  // Slot bits 1 and 3 are set while word 49 is left alone; the rewrite has to fill it with the
  // lowest slot plus one. The 4 in word 51 means attack 3.
  items[3].name("Potion").set(51, 4).set(73, 1).set(239, int16_t((1 << 15) | (1 << 1) | (1 << 3)));
  return fixtures::itm_bytes(items);
}

TEST(DefsRewrite, HeroesAndItemsRoundTripThroughBothForms) {
  fixtures::GameData game = fixtures::current_game_data();
  // Eight elements in use, so the rewritten document should list 8 per hero although a record has
  // room for 64.
  game.gen[89] = 8;
  game.fixbits = fixtures::fixbits_bytes({15, 19}, 5);
  RewrittenGame g;
  const std::string dt0 = four_heroes(858);
  rewrite(g, game, dt0, six_items());
  ASSERT_EQ(g.run.exit_code, 0) << g.run.out;
  // Both loops run from record 0 to the last, heroes before items, with one line for each.
  EXPECT_EQ(g.run.out,
            "hero 0\nhero 1\nhero 2\nhero 3\nitem 0\nitem 1\nitem 2\nitem 3\nitem 4\nitem 5\n");

  // Written back as read: with 8 elements the rest were 1.0 already.
  std::string dt0_after = fixtures::read_file_bytes(g.work + "/game.dt0");
  std::string expected;
  // The expected bytes are built from the sample heroes rather than copied from the input, with
  // elements 8 to 63 set to 1.0 as the writer leaves them.
  for (int id = 0; id < 4; ++id) {
    HeroDef hero = fixtures::sample_hero(id);
    for (int e = 8; e < 64; ++e) hero.elementals[size_t(e)] = 1.0f;
    expected += fixtures::hero_dt0_record(hero, 858);
  }
  EXPECT_EQ(dt0_after, expected);

  Doc* heroes = loaddocument(g.work + "/heroes.reld", optLoadWhole);
  ASSERT_TRUE(heroes);
  Node* hero2 = Ext::DocNodeByPath(heroes, "/hero[2]");
  ASSERT_TRUE(hero2);
  EXPECT_EQ(GetChildString(hero2, "name"), "Hero2");
  EXPECT_EQ(GetChildInteger(Ext::NodeByPath(hero2, "/appearance/portrait"), "pal"), 8);
  Node* spell = Ext::NodeByPath(hero2, "/spell_lists/list[0]/spells/spell[23]");
  ASSERT_TRUE(spell);
  EXPECT_TRUE(HasChild(spell, "itemlearn"));
  EXPECT_EQ(CountChildrenNamed(GetChildByName(hero2, "elements"), "element"), 8)
      << "none past the game's 8";
  FreeDocument(heroes);

  const std::string itm = fixtures::read_file_bytes(g.work + "/game.itm");
  EXPECT_EQ(itm.size(), 6u * 480u);
  // The sword had just the oldest form, word 49 = 1. Rewriting turns that into slot bit 0 and adds
  // bit 15 to mark the bits as valid.
  EXPECT_EQ(word_at(itm, 480, 1, 239) & 0xFFFF, (1 << 15) | 1);
  EXPECT_EQ(word_at(itm, 480, 4, 49), 3);
  // The ring's 3 in word 49 is slot 2 plus one, so bit 2 is set and the old word stays as it was.
  EXPECT_EQ(word_at(itm, 480, 4, 239) & 0xFFFF, (1 << 15) | (1 << 2));
  EXPECT_EQ(word_at(itm, 480, 3, 49), 2) << "the lowest slot bit, plus one";

  Doc* items = loaddocument(g.work + "/items.reld", optLoadWhole);
  ASSERT_TRUE(items);
  Node* scroll = Ext::DocNodeByPath(items, "/item[2]/outside_battle");
  ASSERT_TRUE(scroll);
  // The -7 in word 51 is written as text box 7, and no attack may appear beside it.
  EXPECT_EQ(GetChildInteger(scroll, "text_box", -1), 7);
  EXPECT_FALSE(HasChild(scroll, "oob_attack"));
  Node* sword = Ext::DocNodeByPath(items, "/item[1]");
  EXPECT_TRUE(HasChild(sword, "wep_handles")) << "a weapon (slot 0 from the oldest word 49)";
  // The potion has slots 1 and 3 but not slot 0, so it is not written as a weapon.
  EXPECT_FALSE(HasChild(Ext::DocNodeByPath(items, "/item[3]"), "wep_handles"));
  EXPECT_EQ(GetChildInteger(Ext::DocNodeByPath(items, "/item[3]/outside_battle"), "oob_attack", -1), 3);
  EXPECT_EQ(GetChildInteger(Ext::DocNodeByPath(items, "/item[3]"), "consumed_by_use"), 1);
  FreeDocument(items);
}

TEST(DefsRewrite, ShortStoredRecordsAreNeverWrittenPast) {
  fixtures::GameData game = fixtures::current_game_data();
  game.fixbits = fixtures::fixbits_bytes({15, 19}, 5);
  // Old sizes: heroes of 600 bytes, items of 200.
  std::vector<int16_t> sizes = *game.binsize;
  // Entry 10 of the sizes is for heroes and entry 12 for items, both in bytes. They must match the
  // sizes the lumps below are built with.
  sizes[10] = 600;
  sizes[12] = 200;
  game.binsize = sizes;
  RewrittenGame g;
  std::vector<fixtures::ItmRecord> items(6);
  // Word 46 is at byte 92, inside the 200 stored bytes, whereas the slot bits in word 239 would be
  // at byte 478. A different number per item shows up records that overlap.
  for (int i = 0; i < 6; ++i) items[size_t(i)].name("It" + std::to_string(i)).set(46, int16_t(10 + i));
  const std::string dt0 = four_heroes(600);
  rewrite(g, game, dt0, fixtures::itm_bytes(items, 200));
  ASSERT_EQ(g.run.exit_code, 0) << g.run.out;
  const std::string dt0_after = fixtures::read_file_bytes(g.work + "/game.dt0");
  // The size is checked first: a write past the last hero would lengthen the file, and one past an
  // earlier hero would damage the start of the next.
  ASSERT_EQ(dt0_after.size(), dt0.size());
  EXPECT_EQ(dt0_after, dt0) << "each hero stays inside its own 600 bytes";
  const std::string itm_after = fixtures::read_file_bytes(g.work + "/game.itm");
  ASSERT_EQ(itm_after.size(), 6u * 200u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(word_at(itm_after, 200, i, 46), 10 + i) << i;
}

}  // namespace
