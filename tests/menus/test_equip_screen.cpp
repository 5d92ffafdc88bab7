// The equip screen's rules in process: which items each slot offers, the
// preview of stat changes, equipping and taking off, a full inventory, and
// the buy screen's comparison with the weapon worn.
#include "menus/equip_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "menus/buy_screen.h"
#include "slices/slice_context.h"

#include <memory>

#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/equipment.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/item_defs.h"
#include "menus/menu_state.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
#include "support/test_files.h"

namespace {

enum : int32_t { kSword = 0, kDagger = 1, kHelm = 2, kRock = 3 };
constexpr int kAtk = 2;

class EquipScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Reload::Doc* items = fixtures::new_document("items");
    auto item = [&](int id, const char* name, int slot, int atk) {
      ItemDef def;
      def.name = name;
      if (slot >= 0) def.eqslots[slot] = true;
      def.stat_bonuses.sta[kAtk] = atk;
      item_write_equipbit(def, 0, true);
      save_item_as_reload(def, id, items);
    };
    item(kSword, "Sword", 0, 6);
    item(kDagger, "Dagger", 0, 1);
    item(kHelm, "Helm", 1, 0);
    item(kRock, "Rock", -1, 0);
    ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), items));
    Reload::FreeDocument(items);
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef ann = fixtures::sample_hero(2);
    ann.name = "Ann";
    fixtures::append_hero_node(Reload::DocumentRoot(heroes), 0, ann);
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[35] = 0;
    gen[82] = 3;
    gen[85] = 2;   // three inventory slots
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    addhero(0, 0, 1);
    gam.hero[0].def_wep = 0;
    gam.hero[0].equip = {-1, -1, -1, -1, -1};
    getitem(kDagger, 1);
    ASSERT_TRUE(doequip(kDagger, 0, 0));
    getitem(kSword, 1);
    getitem(kRock, 1);
    state.hero = 0;
    equip_screen_refresh(state);
  }
  void TearDown() override {
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  fixtures::TempDir dir{"qnd_equip_screen"};
  std::unique_ptr<GameInFolder> game;
  EquipScreenState state;
};

TEST_F(EquipScreen, TheSwordPreviewsPlusFiveAndSwapsWithTheDagger) {
  ASSERT_EQ(state.candidates[0].size(), 1u) << "only the sword fits the weapon slot";
  EXPECT_TRUE(state.candidates[1].empty());
  EXPECT_EQ(state.captions[0], "Dagger  ");
  EXPECT_EQ(state.captions[5], "-REMOVE-");
  state.slot_cursor = 0;
  equip_use_slot_row(state);
  ASSERT_EQ(state.mode, 1);
  EXPECT_EQ(state.item_list.last, 1) << "the sword and the unequip row";
  EXPECT_EQ(equip_delta_text(state.deltas[kAtk]), "+5");
  const int32_t atk_before = gam.hero[0].max[kAtk];
  equip_use_item_row(state);
  EXPECT_EQ(state.mode, 0);
  EXPECT_EQ(gam.hero[0].equip[0], kSword);
  EXPECT_EQ(gam.hero[0].max[kAtk], atk_before + 5);
  EXPECT_EQ(count_item(kDagger), 1) << "the dagger is back";
  EXPECT_EQ(state.captions[0], "Sword   ");
}

TEST_F(EquipScreen, AnEmptySlotWithoutCandidatesCannotBeEnteredAndRemoveNeedsRoom) {
  state.slot_cursor = 1;
  equip_use_slot_row(state);
  EXPECT_EQ(state.mode, 0);
  // Fill the last free slot: the dagger has nowhere to go.
  getitem(kHelm, 1);
  state.slot_cursor = 5;
  equip_use_slot_row(state);
  EXPECT_EQ(gam.hero[0].equip[0], kDagger);
  EXPECT_EQ(state.description, "No room in inventory");
  state.slot_cursor = 6;
  equip_use_slot_row(state);
  EXPECT_EQ(state.quit, -1);
  EXPECT_EQ(equip_delta_text(-3), "-3");
  EXPECT_EQ(equip_delta_text(0), "");
}

}  // namespace

namespace {

// The buy screen's info lines compare a weapon with what the preview hero
// wears in the same slot.
TEST_F(EquipScreen, BuyInfoComparesWithTheWornWeapon) {
  EXPECT_EQ(count_equipped_item(kDagger), 1);
  EXPECT_EQ(equipped_in_same_slot(kSword, 0), kDagger);
  EXPECT_EQ(equipped_in_same_slot(kRock, 0), -1) << "the rock fits no slot";
  EXPECT_EQ(equipped_in_same_slot(kSword, 3), -1) << "an empty party slot";
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "stuff_list");
  Reload::setrootnode(doc, root);
  Reload::Node* slot = Reload::appendchildnode(root, "stuff_slot", 0);
  Reload::Node* sword = Reload::appendchildnode_int(slot, "item", kSword);
  Reload::appendchildnode(Reload::appendchildnode(sword, "buy"), "price", 50);
  BuyStuffState buy;
  buy.stuff_root = root;
  buystuff_make_slices(buy);
  buystuff_update_info(buy, sword);
  std::vector<std::string> lines;
  for (const MenuDefItem* item : buy.info_menu.items) lines.push_back(item->caption);
  EXPECT_EQ(buy.preview_hero, 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Equip: Weapon"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Vs equipped Dagger"), lines.end());
  bool plus_five = false;
  for (const std::string& l : lines) plus_five |= l.rfind("+5 ", 0) == 0;
  EXPECT_TRUE(plus_five);
  EXPECT_EQ(get_slice_extra(buy.hero_sprites[0], 0), -1) << "Ann can equip it";
  EXPECT_TRUE(buy.pointer_text->Visible);
  DeleteSlice(&buy.root, 0);
  Reload::FreeDocument(doc);
}

}  // namespace

namespace {

// The mouse in the slot list: a click on a row moves the cursor there, on
// the cursor's row or on "-EXIT-" it acts as use, off the box it leaves;
// a right click leaves over no row and moves over a row.
TEST_F(EquipScreen, TheMouseInTheSlotList) {
  struct Case {
    const char* what;
    int x, y, released, drag;
    bool allow_switch;
    int cursor, mode;
    bool quit;
  };
  const int row_y = 45 + 4;   // inside row 0; row r is 9 pixels lower
  const Case cases[] = {
      {"left on row 2 moves there", 220, row_y + 18, 1, 0, false, 2, 0, false},
      {"left on the cursor's row enters it", 220, row_y, 1, 0, false, 0, 1, false},
      {"left on -EXIT- leaves", 220, row_y + 54, 1, 0, false, 6, 0, true},
      {"left in the box off the rows does nothing", 199, 39, 1, 0, false, 0, 0, false},
      {"left off the box leaves", 10, 190, 1, 0, false, 0, 0, true},
      {"left on the name switches heroes (one hero: stays)", 30, 15, 1, 0, true, 0, 0, false},
      {"left on the name without switching leaves", 30, 15, 1, 0, false, 0, 0, true},
      {"right on row 3 moves there", 220, row_y + 27, 2, 0, false, 3, 0, false},
      {"right over no row leaves", 10, 190, 2, 9, false, 0, 0, true},
      {"a right drag of 10 is no click", 10, 190, 2, 10, false, 0, 0, false},
  };
  engine_screen_count = 1;   // mouse menus on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input_reset();
    state.mode = 0;
    state.quit = 0;
    state.slot_cursor = 0;
    state.allow_switch = c.allow_switch ? -1 : 0;
    mouse_tick(c.x, c.y, 0, c.released, c.drag);
    equip_slot_list_controls(state);
    EXPECT_EQ(state.slot_cursor, c.cursor);
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.quit != 0, c.quit);
    EXPECT_EQ(state.hero, 0);
  }
  engine_screen_count = 0;
  input_reset();
}

// The mouse in the item list of the weapon slot (the Sword, then the
// unequip row): a click on the cursor's row equips, on another row moves
// there, off the box goes back to the slots; a right click over no row goes
// back, over a row moves.
TEST_F(EquipScreen, TheMouseInTheItemList) {
  struct Case {
    const char* what;
    int x, y, released, drag;
    int pt, mode;
    int32_t weapon;
    bool on_row;
  };
  const Case cases[] = {
      {"left on the unequip row moves there", 220, 19 + 8 + 3, 1, 0, 1, 1, kDagger, true},
      {"left on the Sword under the cursor equips it", 220, 19 + 3, 1, 0, 0, 0, kSword, true},
      {"left off the box goes back", 10, 190, 1, 0, 0, 0, kDagger, false},
      {"a left drag of 10 off the box stays", 10, 190, 1, 10, 0, 1, kDagger, false},
      {"right on the unequip row moves there", 220, 19 + 8 + 3, 2, 0, 1, 1, kDagger, true},
      {"right in the box below the rows goes back", 220, 150, 2, 0, 0, 0, kDagger, false},
  };
  engine_screen_count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (gam.hero[0].equip[0] != kDagger) {
      ASSERT_TRUE(doequip(kDagger, 0, 0));
    }
    equip_screen_refresh(state);
    input_reset();
    state.mode = 0;
    state.slot_cursor = 0;
    equip_use_slot_row(state);
    ASSERT_EQ(state.mode, 1);
    mouse_tick(c.x, c.y, 0, c.released, c.drag);
    equip_item_list_controls(state);
    EXPECT_EQ(state.mode, c.mode);
    if (c.mode == 1) {
      EXPECT_EQ(state.item_list.pt, c.pt);
      EXPECT_EQ(state.item_list.hover, c.on_row ? c.pt : -1) << "the row under the pointer";
    }
    EXPECT_EQ(gam.hero[0].equip[0], c.weapon);
  }
  // The unequip row under the cursor previews the default weapon (none
  // here): the Dagger's bonus goes.
  input_reset();
  mouse_tick(220, 19 + 8 + 3, 0, 1);
  equip_item_list_controls(state);
  ASSERT_EQ(state.item_list.pt, 1);
  EXPECT_EQ(equip_delta_text(state.deltas[kAtk]), "-1");
  engine_screen_count = 0;
  input_reset();
}

}  // namespace

namespace {

// A hero for hire shows its HP with the bonus of its default weapon, which
// the definition holds as an item id.
TEST_F(EquipScreen, HireInfoAddsTheDefaultWeaponsHP) {
  Reload::Doc* items = fixtures::new_document("items");
  ItemDef charm;
  charm.name = "Charm";
  charm.eqslots[0] = true;
  charm.stat_bonuses.sta[0] = 7;
  save_item_as_reload(charm, kRock, items);
  ASSERT_TRUE(fixtures::write_document(dir.at("items.reld"), items));
  Reload::FreeDocument(items);
  auto hire_hp = [&](int32_t weapon) {
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef cid = fixtures::sample_hero(2);
    cid.name = "Cid";
    cid.default_weapon = weapon;
    fixtures::append_hero_node(Reload::DocumentRoot(heroes), 0, cid);
    EXPECT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);
    Reload::Doc* doc = Reload::CreateDocument();
    Reload::Node* root = Reload::createnode(doc, "stuff_list");
    Reload::setrootnode(doc, root);
    Reload::Node* hero = Reload::appendchildnode_int(Reload::appendchildnode(root, "stuff_slot", 0), "hero", 0);
    BuyStuffState buy;
    buy.stuff_root = root;
    buystuff_make_slices(buy);
    buystuff_update_info(buy, hero);
    const int hp = buy.info_menu.items.size() > 1 ? std::atoi(buy.info_menu.items[1]->caption.c_str()) : -1;
    DeleteSlice(&buy.root, 0);
    Reload::FreeDocument(doc);
    return hp;
  };
  const int bare = hire_hp(-1);
  ASSERT_GT(bare, 0);
  EXPECT_EQ(hire_hp(kRock), bare + 7);
  EXPECT_EQ(hire_hp(kSword), bare) << "no HP bonus";
  EXPECT_EQ(hire_hp(99), bare) << "no such item";
}

}  // namespace
