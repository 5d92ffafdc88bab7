// Item definitions: the "items.reld" reader with its bounds and messages,
// the old ".itm" reader as the fallback and as the cross-check, the small
// per-item queries, the items document opener and the tag caches.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/documents.h"
#include "fixtures/game_data.h"
#include "fixtures/item_lumps.h"
#include "fixtures/lumps.h"
#include "gamedata/item_defs.h"
#include "gamedata/item_tags.h"
#include "gamedata/record_sizes.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"

using namespace Reload;
using fixtures::ItmRecord;

namespace {

// Each test gets its own temporary game folder, small limits in gen and an empty items document.
// Helpers put lumps on disk or nodes in the document, and read() then runs the loader on them. The
// code under test works through globals (gen, the record size cache, the stored fix bits, the tag
// caches), so TearDown clears or restores them, or one test would leak into the next.
class ItemDefs : public ::testing::Test {
 protected:
  // gen is saved before anything changes it, and the game is set up in the folder before the
  // limits are written. The document exists in memory alone until save_doc() writes it, so a test
  // that skips that step has to pass doc to the loader.
  void SetUp() override {
    saved_gen = gen;
    game.emplace(dir.path());
    gen[35] = 3;    // heroes 0..3
    gen[82] = 4;    // items 0..4
    gen[89] = 8;
    gen[193] = 99;  // the game's default stack size
    write_binsize(480);
    set_fixbits({19});
    doc = fixtures::new_document("items");
  }
  // The document is checked for null because a SetUp that stopped early leaves it unset. Lazy
  // files are closed and the game released while the folder still exists, since dir is a member
  // and is destroyed after TearDown.
  void TearDown() override {
    if (doc) FreeDocument(doc);
    really_close_lazy_files();
    clear_record_sizes_cache();
    clear_stored_fixbits();
    HeroTagCache.clear();
    ItemTagCache.clear();
    game.reset();
    gen = saved_gen;
  }
  // Lazily opened files are closed first so that a later read opens the new bytes instead of going
  // on with a handle to the old ones. A failed ASSERT here returns from this helper and marks the
  // test failed, but the calling test runs on.
  void write(const std::string& name, const std::string& bytes) {
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at(name), bytes));
  }
  // Entry 12 of the size table is the byte size of an item record. The cached table is dropped
  // after the write, or the next lookup would still use the previous size.
  void write_binsize(int16_t itm_bytes) {
    std::vector<int16_t> sizes = fixtures::current_binsize;
    sizes[12] = itm_bytes;
    write("binsize.bin", fixtures::word_bytes(sizes));
    clear_record_sizes_cache();
  }
  // Replaces the whole set of fix bits, so bits not listed are off. Bit 19, which SetUp turns on,
  // makes the old reader take elemental resistances from the stored floats; without it they are
  // worked out from the bits in words 70 and 71.
  void set_fixbits(const std::vector<int>& bits) {
    write("fixbits.bin", fixtures::fixbits_bytes(bits, 5));
    clear_stored_fixbits();
  }
  // record_bytes has to match the size last given to write_binsize(), because the reader finds
  // record n at n times that size.
  void write_itm(const std::vector<ItmRecord>& records, int record_bytes = 480) {
    write("game.itm", fixtures::itm_bytes(records, record_bytes));
  }
  void save_doc() { ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), doc)); }
  // An item node with a name, the first child as the game's writer puts it.
  Node* item_node(int64_t id, const std::string& name) {
    Node* node = fixtures::add_item_node(doc, id);
    appendchildnode(node, "name", name);
    return node;
  }
  // With a null document the loader opens the items document from the folder itself, so save_doc()
  // must come first if the item is to be found there.
  ItemDef read(int id, Reload::Doc* from) {
    ItemDef item;
    loaditemdata(item, id, from);
    return item;
  }

  fixtures::TempDir dir{"qnd_items"};
  std::optional<GameInFolder> game;
  // The game's debug log, in its folder.
  struct GameLog {
    const fixtures::TempDir& dir;
    std::string text() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
    bool contains(const std::string& part) const { return count(part) > 0; }
    int count(const std::string& part) const {
      const std::string all = text();
      int n = 0;
      // The search resumes one character after the last hit, so overlapping matches would be
      // counted too.
      for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
      return n;
    }
    // The lines holding part.
    std::vector<std::string> lines_with(const std::string& part) const {
      std::vector<std::string> out;
      std::istringstream in(text());
      for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
      return out;
    }
  } log{dir};
  std::vector<int32_t> saved_gen;
  Doc* doc = nullptr;
};

// Gives nearly every field a value that differs from its default, so a child that is skipped or
// stored in the wrong field shows up. This test writes no old lump, so the values have to come
// from the node.
TEST_F(ItemDefs, ReadsEveryFieldOfItsNode) {
  Node* node = item_node(2, "Sword");
  appendchildnode(node, "info", "Sharp");
  appendchildnode_int(node, "stacksize", 12);
  Node* handles = appendchildnode(node, "wep_handles");
  // An item has two handles, 0 and 1. Handle 7 is there to show that an index past them is dropped
  // without touching the other two, which keep 10,20 and 11,21.
  for (int which : {0, 1, 7}) {
    Node* h = appendchildnode_int(handles, "wep_handle", which);
    appendchildnode_int(h, "x", 10 + which);
    appendchildnode_int(h, "y", 20 + which);
  }
  Node* spr = appendchildnode(node, "wepspr");
  appendchildnode_int(spr, "pic", 4);
  appendchildnode_int(spr, "pal", 6);
  Node* tags = appendchildnode(node, "tags");
  appendchildnode_int(tags, "have", 11);
  appendchildnode_int(tags, "in_inventory", 12);
  appendchildnode_int(tags, "is_equipped", 13);
  appendchildnode_int(tags, "is_actively_equipped", 14);
  Node* slots = appendchildnode(node, "eqslots");
  appendchildnode_int(slots, "slot", 0);
  appendchildnode_int(slots, "slot", 4);
  Node* by = appendchildnode(node, "equip_by");
  appendchildnode_int(by, "hero", 0);
  appendchildnode_int(by, "hero", 3);
  appendchildnode_int(node, "buy_price", 250);
  // One action alone is given, so the other two, teach_spell and text_box, must stay at -1.
  appendchildnode_int(appendchildnode(node, "outside_battle"), "oob_attack", 17);
  Node* stats = appendchildnode(node, "stat_bonuses");
  // The node's own value is the stat's index and its child holds the amount: stat 2 gets a bonus
  // of 5. Elements below follow the same pattern with a float.
  appendchildnode_int(appendchildnode_int(stats, "stat", 2), "value", 5);
  Node* resist = appendchildnode(node, "elemental_resist");
  appendchildnode(appendchildnode_int(resist, "element", 1), "damage", 0.5);
  appendchildnode_int(node, "consumed_by_use", 1);
  appendchildnode_int(node, "cannot_be_sold_or_dropped", 0);
  appendchildnode_int(node, "battle_items_menu_attack", 30);
  appendchildnode_int(node, "battle_weapon_attack", 31);

  const ItemDef item = read(2, doc);
  EXPECT_EQ(item.name, "Sword");
  EXPECT_EQ(item.info, "Sharp");
  EXPECT_EQ(item.stacksize, 12);
  EXPECT_EQ(item.wep_handle[0], (XYPair{10, 20}));
  EXPECT_EQ(item.wep_handle[1], (XYPair{11, 21}));   // handle 7 ignored
  EXPECT_EQ(item.wep_pic, 4);
  EXPECT_EQ(item.wep_pal, 6);
  EXPECT_EQ(item.tags.have_tag, 11);
  EXPECT_EQ(item.tags.in_inventory_tag, 12);
  EXPECT_EQ(item.tags.is_equipped_tag, 13);
  EXPECT_EQ(item.tags.is_actively_equipped_tag, 14);
  EXPECT_EQ(item.eqslots, (std::array<bool, 5>{true, false, false, false, true}));
  EXPECT_TRUE(item_read_equipbit(item, 0));
  EXPECT_FALSE(item_read_equipbit(item, 1));
  EXPECT_TRUE(item_read_equipbit(item, 3));
  EXPECT_EQ(item.buy_price, 250);
  EXPECT_EQ(item.oob_attack, 17);
  EXPECT_EQ(item.teach_spell, -1);
  EXPECT_EQ(item.text_box, -1);
  EXPECT_EQ(item.stat_bonuses.sta[2], 5);
  EXPECT_EQ(item.stat_bonuses.sta[0], 0);
  EXPECT_FLOAT_EQ(item.elemental_resist[1], 0.5f);
  EXPECT_FLOAT_EQ(item.elemental_resist[0], 1.0f);
  EXPECT_TRUE(item.consumed_by_use);
  EXPECT_FALSE(item.cannot_be_sold_or_dropped);
  EXPECT_EQ(item.battle_items_menu_attack, 30);
  EXPECT_EQ(item.battle_weapon_attack, 31);
  // Every child name used above must be known to the loader, ignored handle included, or it would
  // have logged a complaint.
  EXPECT_FALSE(log.contains("unexpected node"));
}

// The loader has to reset the record before it reads, as a caller may reuse one. Missing numbers
// do not all become 0: palette, spell and attack fall back to -1, and an element to 1.0.
TEST_F(ItemDefs, MissingChildrenGiveANewRecordEvenOverAnOldOne) {
  ItemDef item;
  item.name = "left over";
  item.wep_pal = 9;
  item.teach_spell = 3;
  item.eqslots[1] = true;
  item.elemental_resist[5] = 0.0f;
  load_item_from_reload(item, fixtures::add_item_node(doc, 0), 0);
  EXPECT_EQ(item.name, "");
  EXPECT_EQ(item.wep_pal, -1);
  EXPECT_EQ(item.teach_spell, -1);
  EXPECT_EQ(item.battle_weapon_attack, -1);
  EXPECT_FALSE(item.eqslots[1]);
  EXPECT_FLOAT_EQ(item.elemental_resist[5], 1.0f);
}

TEST_F(ItemDefs, OutOfBoundSlotsAndHeroesAreLoggedAndSkipped) {
  // With the game's limit this high, the set's own capacity of 512 heroes decides. Hero 511 is the
  // last that fits, while 512 and 1000 are refused although 1000 is within the game's limit.
  gen[35] = 1000;   // more heroes than the equip-by set can hold
  Node* node = item_node(1, "Ring");
  Node* slots = appendchildnode(node, "eqslots");
  appendchildnode_int(slots, "slot", 5);
  appendchildnode_int(slots, "slot", -1);
  Node* by = appendchildnode(node, "equip_by");
  for (int hero : {511, 512, 1000, -1}) appendchildnode_int(by, "hero", hero);

  ItemDef item;
  load_item_from_reload(item, node, 1);
  // Slots run from 0 to 4, so 5 and -1 fall just outside on either side and leave the array all
  // false.
  EXPECT_EQ(item.eqslots, (std::array<bool, 5>{}));
  EXPECT_TRUE(log.contains("load_item_from_reload: out of bound equip slot 5 for item 1: Ring"));
  EXPECT_TRUE(log.contains("load_item_from_reload: out of bound equip slot -1 for item 1: Ring"));
  EXPECT_TRUE(item_read_equipbit(item, 511));
  for (int hero : {512, 1000, -1}) {
    EXPECT_TRUE(log.contains("load_item_from_reload: out of bound equip hero id " +
                             std::to_string(hero) + " for item 1: Ring"))
        << hero;
  }

  // With the game's own limit below 511, a hero above gen[35] is refused.
  gen[35] = 3;
  Node* other = item_node(2, "Cap");
  appendchildnode_int(appendchildnode(other, "equip_by"), "hero", 4);
  load_item_from_reload(item, other, 2);
  EXPECT_FALSE(item_read_equipbit(item, 4));
  EXPECT_TRUE(log.contains("out of bound equip hero id 4 for item 2: Cap"));
}

// The actions do not exclude each other in the loader: each one found is stored, and the message
// is the sole sign that there were several.
TEST_F(ItemDefs, SeveralOutsideBattleActionsAreAllReadAndLogged) {
  Node* node = item_node(3, "Scroll");
  Node* oob = appendchildnode(node, "outside_battle");
  appendchildnode_int(oob, "teach_spell", 8);
  appendchildnode_int(oob, "text_box", 40);
  ItemDef item;
  load_item_from_reload(item, node, 3);
  EXPECT_EQ(item.teach_spell, 8);
  EXPECT_EQ(item.text_box, 40);
  EXPECT_EQ(item.oob_attack, -1);
  EXPECT_TRUE(log.contains(
      "load_item_from_reload: more than one outside_battle action node for item 3: Scroll"));

  Node* single = item_node(4, "Potion");
  appendchildnode_int(appendchildnode(single, "outside_battle"), "oob_attack", 2);
  load_item_from_reload(item, single, 4);
  // The count is still 1 from the scroll, which shows that the potion with its single action added
  // no message.
  EXPECT_EQ(log.count("more than one outside_battle"), 1);
}

TEST_F(ItemDefs, UnknownChildrenAreLoggedWhereTheyAre) {
  Node* node = item_node(0, "Odd");
  appendchildnode(node, "colour");
  // Each known subnode is paired with the number expected after "loading:" in its message. The
  // numbers are part of the checked text, so a change to the loader's messages must be made here
  // as well.
  const std::vector<std::pair<std::string, std::string>> subnodes = {
      {"wep_handles", "4355"}, {"wepspr", "4360"},   {"tags", "4367"},
      {"eqslots", "4379"},     {"equip_by", "4391"}, {"outside_battle", "4399"}};
  // The inner call creates the known subnode and the outer one puts the unknown child inside it.
  // Such a child is reported under a different path prefix than one directly below the item.
  for (const auto& [name, line] : subnodes)
    appendchildnode(appendchildnode(node, name), "junk_" + name);
  ItemDef item;
  load_item_from_reload(item, node, 0);
  EXPECT_TRUE(log.contains("loading:4410, in load_item_from_reload: unexpected node node:/colour"));
  for (const auto& [name, line] : subnodes) {
    EXPECT_TRUE(log.contains("loading:" + line +
                             ", in load_item_from_reload: unexpected node _ch1://junk_" + name))
        << name;
  }
}

// Several old words are stored one higher than the index they mean, with 0 for none: word 47 holds
// 5 and gives attack 4, word 48 holds 0 and gives -1. Word 51 is split by sign, so -7 becomes text
// box 7 and leaves the attack at -1.
TEST_F(ItemDefs, AnItemWithoutANodeComesFromTheOldLumpWithoutACrossCheck) {
  ItmRecord rec;
  rec.name("Axe").info("Heavy").set(46, 120).set(47, 5).set(48, 0).set(49, 3).set(50, 0);
  rec.set(51, -7).set(52, 2).set(53, 3).set(54, 1).set(65, 12);
  // Hero bits 0 to 63 are in words 66 to 69, and the rest start at word 211. Bit 0 of word 211 is
  // therefore hero 64, and bit 15 of word 238 is 64 + 27 * 16 + 15 = 511.
  rec.set(66, 0b101).set(211, 1).set(238, int16_t(0x8000));  // heroes 0, 2, 64, 511
  // The handles are stored in reverse order: words 78 and 79 are handle 1, words 80 and 81 are
  // handle 0.
  rec.set(73, 2).set(74, 21).set(77, 24).set(78, 1).set(79, 2).set(80, 3).set(81, 4);
  // A float takes two words, so element 63 starts at word 82 + 126 = 208 and ends right before the
  // stack size in word 210.
  rec.real(82, 0.25f).real(82 + 2 * 63, -1.5f).set(210, 6);
  write_itm({ItmRecord{}, rec});
  // Raised from 3 so that heroes 64 and 511 lie within the game's range.
  gen[35] = 600;
  fixtures::add_item_node(doc, 0);   // another item is in the document

  const ItemDef item = read(1, doc);
  EXPECT_EQ(item.name, "Axe");
  EXPECT_EQ(item.info, "Heavy");
  EXPECT_EQ(item.buy_price, 120);
  EXPECT_EQ(item.battle_items_menu_attack, 4);
  EXPECT_EQ(item.battle_weapon_attack, -1);
  EXPECT_EQ(item.teach_spell, -1);
  EXPECT_EQ(item.text_box, 7);
  EXPECT_EQ(item.oob_attack, -1);
  EXPECT_EQ(item.wep_pic, 2);
  EXPECT_EQ(item.wep_pal, 3);
  EXPECT_EQ(item.stat_bonuses.sta[0], 1);
  EXPECT_EQ(item.stat_bonuses.sta[11], 12);
  for (int hero : {0, 2, 64, 511}) EXPECT_TRUE(item_read_equipbit(item, hero)) << hero;
  EXPECT_FALSE(item_read_equipbit(item, 1));
  EXPECT_FALSE(item.consumed_by_use);
  EXPECT_TRUE(item.cannot_be_sold_or_dropped);
  EXPECT_EQ(item.tags.have_tag, 21);
  EXPECT_EQ(item.tags.is_actively_equipped_tag, 24);
  EXPECT_EQ(item.wep_handle[1], (XYPair{1, 2}));
  EXPECT_EQ(item.wep_handle[0], (XYPair{3, 4}));
  EXPECT_FLOAT_EQ(item.elemental_resist[0], 0.25f);
  EXPECT_FLOAT_EQ(item.elemental_resist[63], -1.5f);
  EXPECT_EQ(item.stacksize, 6);
  // The oldest single slot (word 49 = 3) becomes slot 2.
  EXPECT_EQ(item.eqslots, (std::array<bool, 5>{false, false, true, false, false}));
  EXPECT_FALSE(log.contains("ITEM MISMATCH"));
}

TEST_F(ItemDefs, OldItemRecordSlotsAndOldestElements) {
  // Slot bits already converted: word 49 is no longer looked at.
  ItmRecord converted;
  // Bit 15 of word 239 marks the slot bits as converted. The low bits 0b10010 then give slots 1
  // and 4, and the 1 in word 49, which would otherwise mean slot 0, has no effect.
  converted.set(49, 1).set(239, int16_t(0x8000 | 0b10010));
  // Elements 0..3: weak, strong, weak and strong, weak and absorb.
  ItmRecord oldest;
  // The low byte of word 70 holds the weak bits, its high byte the strong bits, and word 71 the
  // absorb bits. The factors 2, 0.12 and -1 multiply: weak and strong gives 2 * 0.12 = 0.24, weak
  // and absorb gives 2 * -1 = -2. The float 0.0 stored for element 0 would show if it were used.
  oldest.set(70, int16_t(0b1101 | (0b110 << 8))).set(71, 0b1000).real(82, 0.0f);
  write_itm({converted, oldest});
  set_fixbits({});

  // The buffer is sized by the caller to the full record layout before the raw reader fills it.
  std::vector<int32_t> words(size_t(itm_record_words()), 0);
  loaditemdata_old_itm_format(words, 0);
  // Both sides are cut to 16 bits, so the check does not depend on how the reader widens a word
  // with its top bit set.
  EXPECT_EQ(int16_t(words[239]), int16_t(0x8000 | 0b10010));
  const ItemDef a = read(0, nullptr);
  EXPECT_EQ(a.eqslots, (std::array<bool, 5>{false, true, false, false, true}));

  const ItemDef b = read(1, nullptr);
  EXPECT_FLOAT_EQ(b.elemental_resist[0], 2.0f);
  EXPECT_FLOAT_EQ(b.elemental_resist[1], 0.12f);
  EXPECT_FLOAT_EQ(b.elemental_resist[2], 0.24f);
  EXPECT_FLOAT_EQ(b.elemental_resist[3], -2.0f);
  EXPECT_FLOAT_EQ(b.elemental_resist[4], 1.0f);
  EXPECT_FLOAT_EQ(b.elemental_resist[8], 1.0f);   // the stored floats are not used
}

TEST_F(ItemDefs, OldRecordReadsStayInsideTheRecordAndTheItemRange) {
  ItmRecord rec;
  rec.name("Long").set(210, 9).set(239, int16_t(0x8000 | 1));
  // A record size larger than this layout, then one that stops at word 99.
  write_binsize(600);
  // The record under test is the second one, so it is found only if the reader steps by 600 bytes
  // instead of by its own layout.
  write_itm({ItmRecord{}, rec}, 600);
  EXPECT_EQ(read(1, nullptr).stacksize, 9);
  EXPECT_EQ(read(1, nullptr).name, "Long");

  write_binsize(200);
  // 200 bytes are 100 words, so the name is inside the record but the stack size in word 210 is
  // not.
  write_itm({ItmRecord{}, rec}, 200);
  const ItemDef cut = read(1, nullptr);
  EXPECT_EQ(cut.name, "Long");
  // A word past the end of the record reads as 0, not as the bytes of whatever follows.
  EXPECT_EQ(cut.stacksize, 0);

  for (int id : {5, -1}) {
    // Filled with 77 so that a refused id must be seen to clear the buffer, not just leave it
    // alone. Item 5 is one past the limit of 4.
    std::vector<int32_t> words(size_t(itm_record_words()), 77);
    loaditemdata_old_itm_format(words, id);
    EXPECT_EQ(words[0], 0) << id;
    EXPECT_TRUE(log.contains("loaditemdata_old_itm_format:" + std::to_string(id) +
                             " out of range"))
        << id;
  }
}

TEST_F(ItemDefs, TheDocumentItemIsCheckedAgainstTheOldLump) {
  ItmRecord rec;
  rec.name("Sword").set(210, 3).set(66, 0b10).set(53, 0).set(239, int16_t(0x8001));
  // A missing element in the document means 1.0, so the lump has to hold 1.0 for all 64. Left at
  // zero, each would be a mismatch of its own.
  for (int e = 0; e < 64; ++e) rec.real(82 + 2 * e, 1.0f);
  write_itm({rec});
  Node* node = item_node(0, "Sword");
  appendchildnode_int(node, "stacksize", 5);
  appendchildnode_int(appendchildnode(node, "eqslots"), "slot", 0);
  appendchildnode_int(appendchildnode(node, "equip_by"), "hero", 1);
  save_doc();   // read with the document opened for the purpose

  const ItemDef item = read(0, nullptr);
  // The document's value wins over the lump's 3; the cross-check reports and does not correct.
  EXPECT_EQ(item.stacksize, 5);
  EXPECT_EQ(item.wep_pal, -1);
  const std::vector<std::string> mismatches = log.lines_with("ITEM MISMATCH");
  // A single line means the other fields agree, among them the palette: 0 in the lump against -1
  // in the document is not reported, while 2 against -1 is, further down. Messages give the lump's
  // value first.
  ASSERT_EQ(mismatches.size(), 1u) << log.text();
  EXPECT_NE(mismatches[0].find("! Error: ITEM MISMATCH 0 Sword:  on stacksize 3<>5"),
            std::string::npos)
      << mismatches[0];

  // Differences in the palette, a tag and an element are each reported.
  rec.set(53, 2).set(75, 8).real(82 + 2 * 4, 0.5f);
  write_itm({rec});
  read(0, nullptr);
  EXPECT_TRUE(log.contains("ITEM MISMATCH 0 Sword:  on wep_pal 2<>-1"));
  EXPECT_TRUE(log.contains("ITEM MISMATCH 0 Sword:  on tags.in_inventory_tag 8<>0"));
  EXPECT_TRUE(log.contains("ITEM MISMATCH 0 Sword:  on elemental_resist(4) 0.5<>1"));
}

TEST_F(ItemDefs, StackSizeElementalsNameAndDescription) {
  item_node(0, "Herb");
  Node* gem = item_node(1, "Gem");
  appendchildnode(gem, "info", "Shiny");
  appendchildnode_int(gem, "stacksize", 7);
  appendchildnode(appendchildnode_int(appendchildnode(gem, "elemental_resist"), "element", 2),
                  "damage", 3.0);
  save_doc();
  // Item 0 has no stack size of its own and gets the game's default from gen[193].
  EXPECT_EQ(get_item_stack_size(0), 99);
  EXPECT_EQ(get_item_stack_size(1), 7);
  EXPECT_EQ(readitemname(1), "Gem");
  EXPECT_EQ(readitemdescription(1), "Shiny");

  // Starts at 40 entries to show that the list is resized to the game's element count, here 8, and
  // that elements without a node become 1.0.
  std::vector<float> floats(40, 0.0f);
  get_item_elementals(1, floats);
  ASSERT_EQ(floats.size(), 8u);
  EXPECT_FLOAT_EQ(floats[2], 3.0f);
  EXPECT_FLOAT_EQ(floats[7], 1.0f);
  gen[89] = 500;   // a damaged count keeps to the 64 elements an item has
  get_item_elementals(1, floats);
  EXPECT_EQ(floats.size(), 64u);
}

TEST_F(ItemDefs, OpenItemsDocMakesOneWhenMissingAndGivesItARoot) {
  // The caller owns the returned document, whether it was made or loaded, and has to free it.
  Doc* made = open_items_doc();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(log.contains("items doc not found, create it"));
  EXPECT_EQ(NodeName(DocumentRoot(made)), "items");
  FreeDocument(made);

  item_node(3, "Kept");
  save_doc();
  Doc* loaded = open_items_doc();
  // The number in the path matches the item's id, not its position: this item is the first and
  // only one.
  EXPECT_EQ(GetChildString(Ext::DocNodeByPath(loaded, "/item[3]"), "name"), "Kept");
  FreeDocument(loaded);
}

TEST_F(ItemDefs, TagCachesHoldEveryHeroAndItem) {
  Node* node = item_node(2, "Badge");
  Node* tags = appendchildnode(node, "tags");
  appendchildnode_int(tags, "have", 30);
  appendchildnode_int(tags, "is_equipped", 31);
  save_doc();

  Doc* heroes = fixtures::new_document("heroes");
  Node* hero = appendchildnode_int(DocumentRoot(heroes), "hero", 1);
  appendchildnode(hero, "name", "Ann");
  Node* htags = appendchildnode(hero, "tags");
  appendchildnode_int(htags, "have_hero", 5);
  appendchildnode_int(htags, "is_active", 8);
  Node* range = appendchildnode(appendchildnode(htags, "checks"), "range");
  appendchildnode(range, "kind", "level");
  appendchildnode_int(range, "tag", 9);
  appendchildnode_int(range, "min", 2);
  appendchildnode_int(range, "max", 4);
  ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
  FreeDocument(heroes);

  // Stale entries, more than the game has items, must be replaced and not merely overwritten in
  // part. The new size is gen[82] + 1 = 5, and item 0, which has no node, must read 0 instead of
  // 77.
  ItemTagCache.assign(50, ItemTags{77, 77, 77, 77});
  load_spec_tag_caches();
  ASSERT_EQ(HeroTagCache.size(), 4u);
  EXPECT_EQ(HeroTagCache[1].have_tag, 5);
  EXPECT_EQ(HeroTagCache[1].active_tag, 8);
  ASSERT_EQ(HeroTagCache[1].checks.size(), 1u);
  EXPECT_EQ(HeroTagCache[1].checks[0].tag, 9);
  EXPECT_EQ(HeroTagCache[1].checks[0].max, 4);
  EXPECT_EQ(HeroTagCache[0].have_tag, 0);
  ASSERT_EQ(ItemTagCache.size(), 5u);
  EXPECT_EQ(ItemTagCache[2].have_tag, 30);
  EXPECT_EQ(ItemTagCache[2].is_equipped_tag, 31);
  EXPECT_EQ(ItemTagCache[0].have_tag, 0);

  // The size is the limit plus one, so -1 gives 0 entries and -5 would give -4. Both must end as
  // empty caches, without the entries of the previous load.
  gen[35] = -1;
  gen[82] = -5;
  load_spec_tag_caches();
  EXPECT_TRUE(HeroTagCache.empty());
  EXPECT_TRUE(ItemTagCache.empty());
}

}  // namespace
