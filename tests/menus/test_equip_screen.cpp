// The equip screen's rules in process: which items each slot offers, the
// preview of stat changes, equipping and taking off, a full inventory, and
// the buy screen's comparison with the weapon worn.
#include "menus/equip_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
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
