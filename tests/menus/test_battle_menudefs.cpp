// Menus that battles build: the default hero battle menu, a bad record,
// attack lists without repeats, the stable key order, the defaults of a
// battle-menu entry node, and item handles by stack slot.
#include <gtest/gtest.h>

#include "core/needs_gamedata.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "fixtures/menu_lumps.h"
#include "fixtures/records.h"
#include "gamedata/needs_menus.h"
#include "gamedata/record_sizes.h"
#include "menus/battle_menudefs.h"
#include "menus/menu_stack.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace {

using fixtures::MenuRecord;

// Builds menus from a small game written to a temporary folder and checks the resulting
// definitions and handles. SetUp writes the record-size and menu files, then sets the globals the
// menu code reads: gen, menu_files and the menu stack. TearDown empties the stack and puts gen
// back. A test that needs attacks calls write_attacks before it builds items. The sorting and node
// tests work on plain data and need none of this.
class BattleMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_gen = gen;
    gen.assign(gen_length, 0);
    game = std::make_unique<GameInFolder>(dir.path());
    write_file(dir.path() + "/binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    // Record sizes are cached, so the cache is cleared once this folder's binsize.bin is written,
    // and again in TearDown; sizes cached from another folder could otherwise be used.
    clear_record_sizes_cache();
    menu_files = MenuFiles{dir.path() + "/menus.bin", dir.path() + "/menuitem.bin"};
    MenuRecord a{.name = "Fight"}, b{.name = "Other"};
    a.items.push_back({.caption = "Hit"});
    // Placed between two visible items so that ItemHandleBySlot can see it moved behind "Run".
    a.items.push_back({.caption = "Hidden", .enable_tag1 = 7, .hide_disabled = true});
    a.items.push_back({.caption = "Run"});
    b.items.push_back({.caption = "One"});
    fixtures::GameData data;
    data.gen.assign(500, 0);
    fixtures::add_menus(data, {a, b});
    for (const auto& lump : data.extra) write_file(dir.path() + "/" + lump.name, lump.data);
    // add_menus works on data, not on the global gen, so these two slots are carried over by hand.
    gen[80] = data.gen[80];
    gen[81] = data.gen[81];
    // Wider than 320 on purpose: the default layout must give x = 320 / 2 - 8 = 152, where the
    // full 400 would give 192. The height of 150 gives y = 5 - 75 = -70.
    gen[194] = 400;
    gen[195] = 150;
    reset_menu_stack();
  }
  void TearDown() override {
    reset_menu_stack();
    really_close_lazy_files();
    game.reset();
    clear_record_sizes_cache();
    gen = saved_gen;
  }
  // Each record is 40 words: the name's length in word 24, then one character per word from word
  // 26. That leaves room for 14 characters; a longer name would write past the record.
  void write_attacks(const std::vector<std::string>& names) {
    std::vector<std::vector<int16_t>> records;
    for (const std::string& name : names) {
      std::vector<int16_t> r(40, 0);
      r[24] = int16_t(name.size());
      for (size_t i = 0; i < name.size(); ++i) r[26 + i] = name[i];
      records.push_back(r);
    }
    write_file(dir.path() + "/game.dt6", fixtures::record_bytes(40, records));
    // Closes files still held open, so that the next read opens the game.dt6 just written.
    really_close_lazy_files();
  }
  fixtures::TempDir dir{"qnd_battle_menus"};
  std::unique_ptr<GameInFolder> game;
  std::vector<int32_t> saved_gen;
};

TEST_F(BattleMenus, DefaultLayoutForNoRecordAndABadOne) {
  // -1 asks for no record and must stay silent; 5 lies past the two records written and must be
  // logged. Both end in the same default layout.
  for (int32_t record : {-1, 5}) {
    LogCapture log;
    MenuDef menu;
    menu.name = "stale";
    init_battle_menudef(menu, record);
    EXPECT_EQ(log.contains("Bad battle menu 5"), record == 5);
    EXPECT_TRUE(menu.items.empty());
    EXPECT_TRUE(menu.name.empty());
    EXPECT_EQ(menu.offset.x, 320 / 2 - 8) << "the width is taken at most 320";
    EXPECT_EQ(menu.offset.y, 5 - 150 / 2);
    EXPECT_EQ(menu.anchor_horiz, 2);
    EXPECT_EQ(menu.anchor_vert, 0);
    EXPECT_EQ(menu.align_horiz, 1);
    EXPECT_EQ(menu.align_vert, 1);
    EXPECT_EQ(menu.text_align, 0);
    EXPECT_EQ(menu.item_spacing, -2);
    EXPECT_TRUE(menu.highlight_selection);
    EXPECT_EQ(menu.min_chars, 10);
    EXPECT_EQ(menu.max_rows, 23);
    EXPECT_EQ(menu.border, -5);
  }
}

TEST_F(BattleMenus, ARecordIsReadWithItsItems) {
  MenuDef menu;
  init_battle_menudef(menu, 0);
  EXPECT_EQ(menu.name, "Fight");
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0]->caption, "Hit");
}

TEST_F(BattleMenus, AttackItemsOncePerAttackInFirstOrder) {
  write_attacks({"Zero", "Bolt", "Cure"});
  MenuDef menu;
  // The list holds attack numbers counted from one, and the subtype is the number less one: 3
  // gives record 2, "Cure", and 2 gives record 1, "Bolt". 0 and -1 are empty places, and later
  // repeats are dropped.
  append_attack_menu_items(menu, {0, 3, -1, 2, 3, 2, 0});
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0]->caption, "Cure");
  EXPECT_EQ(menu.items[0]->type, 5);
  EXPECT_EQ(menu.items[0]->subtype, 2);
  EXPECT_EQ(menu.items[1]->caption, "Bolt");
  EXPECT_EQ(menu.items[1]->subtype, 1);
}

TEST(SortIndexByKey, StableAscendingWithStrideAndCount) {
  struct Row { int32_t other, key; };
  const Row rows[] = {{9, 5}, {9, 1}, {9, 5}, {9, -3}, {9, 1}};
  std::vector<int32_t> order;
  // The stride is in bytes and starts from the first key, so the 9s between are passed over. Keys
  // 5, 1, 5, -3, 1 give 3, then 1 and 4, then 0 and 2: equal keys keep their index order.
  sort_index_by_key(order, &rows[0].key, 5, sizeof(Row));
  EXPECT_EQ(order, (std::vector<int32_t>{3, 1, 4, 0, 2}));
  // count 0: as many keys as the index array holds.
  std::vector<int32_t> three(3, 0);
  const int32_t keys[] = {2, 2, 1};
  sort_index_by_key(three, keys, 0);
  EXPECT_EQ(three, (std::vector<int32_t>{2, 0, 1}));
}

TEST(BattleMenuNode, MissingChildrenGetDefaultsAndPresentOnesStay) {
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* node = Reload::createnode(doc, "menu");
  Reload::SetChildInteger(node, "color", 12);
  fill_battle_menu_defaults(node);
  EXPECT_EQ(Reload::GetChildInteger(node, "color"), 12);
  EXPECT_TRUE(Reload::HasChild(node, "caption"));
  // The fallback "x" would come back for a missing caption, so "" proves that an empty one was
  // stored; 99 does the same below.
  EXPECT_EQ(Reload::GetChildString(node, "caption", "x"), "");
  for (const char* name : {"enable_tag1", "enable_tag2", "hide_disabled", "exclude_auto_battle"}) {
    EXPECT_TRUE(Reload::HasChild(node, name)) << name;
    EXPECT_EQ(Reload::GetChildInteger(node, name, 99), 0) << name;
  }
  const int children = Reload::NumChildren(node);
  default_battle_menu_node(node);
  EXPECT_EQ(Reload::NumChildren(node), children) << "nothing added twice";
  default_battle_menu_node(nullptr);
  // The node was never made the document's root, so it is freed by itself.
  Reload::freenode(node);
  Reload::FreeDocument(doc);
}

TEST_F(BattleMenus, ItemHandleBySlot) {
  add_open_menu(0);
  add_open_menu(1);
  ASSERT_EQ(topmenu, 1);
  const MenuDef& fight = *menus[0];
  ASSERT_EQ(fight.items.size(), 3u);
  EXPECT_EQ(fight.items[2]->caption, "Hidden") << "hidden items go last";
  struct Case { int32_t slot, index; bool visible_only; int32_t expected; };
  const Case cases[] = {
      {0, 0, true, fight.items[0]->handle},
      {0, 1, true, fight.items[1]->handle},
      {0, 2, true, 0},                       // hidden
      {0, 2, false, fight.items[2]->handle},
      {0, 3, false, 0},  {0, -1, false, 0},
      {1, 0, true, menus[1]->items[0]->handle},
      {2, 0, false, 0},  {-1, 0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menu_item_handle_by_slot(c.slot, c.index, c.visible_only), c.expected)
        << c.slot << "," << c.index << "," << c.visible_only;
  // 0 is also the answer for "no such item", so the cases above prove something only if real
  // handles differ from it.
  EXPECT_NE(fight.items[0]->handle, 0);
}

}  // namespace
