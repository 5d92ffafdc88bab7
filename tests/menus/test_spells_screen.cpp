// The spells screen's rules: which spell lists a hero shows, what a spell
// costs (with the MP reduction stat and level MP), when it can be cast and
// what casting takes.
#include "menus/spells_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/attack_records.h"
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/test_files.h"

namespace {

constexpr int kMpCost = 19;

class SpellsScreen : public ::testing::Test {
 protected:
  void write_hero(const std::vector<int>& menu_lists, bool hide_empty) {
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef ann = fixtures::sample_hero(2);
    ann.name = "Ann";
    ann.list_names = {"Magic", "Tech", "", "Odd"};
    ann.list_types = {0, 1, 0, 2};
    ann.bits[1] = hide_empty ? (1 << (26 - 16)) : 0;
    Reload::Node* hero = fixtures::append_hero_node(Reload::DocumentRoot(heroes), 0, ann);
    Reload::Node* menus = Reload::GetChildByName(hero, "battle_menus");
    if (!menus) menus = Reload::appendchildnode(hero, "battle_menus");
    Reload::freechildren(menus);
    for (int list : menu_lists) {
      Reload::Node* menu = Reload::appendchildnode(menus, "menu");
      Reload::appendchildnode(Reload::appendchildnode(menu, "kind"), "spells", list);
    }
    Reload::appendchildnode(menus, "oddity");
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);
  }
  void start() {
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[35] = 0;
    reset_game_state_records();
    clean_inventory(inventory);
    addhero(0, 0, 1);
    state.hero = 0;
  }
  void TearDown() override {
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  std::string log() { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  fixtures::TempDir dir{"qnd_spells_screen"};
  std::unique_ptr<GameInFolder> game;
  SpellsMenuState state;
};

TEST_F(SpellsScreen, ListsAreShownOnceSkippingNamelessAndOtherKinds) {
  write_hero({0, 0, 2, 3, 1}, false);
  start();
  spells_menu_refresh_hero(state);
  ASSERT_EQ(state.list_count, 2);
  EXPECT_EQ(state.lists[0].caption, "Magic     ");
  EXPECT_EQ(state.lists[1].caption, "Tech      ");
  EXPECT_EQ(state.lists[1].type, 1);
  EXPECT_EQ(state.lists[2].caption, "EXIT      ");
  EXPECT_NE(log().find("in spells_menu_refresh_hero: unexpected node hero_node:/battle_menus/oddity"),
            std::string::npos);
}

TEST_F(SpellsScreen, HiddenEmptyListsAndAnInvalidListNumber) {
  write_hero({0, 5, 1}, true);
  start();
  gam.hero[0].spells[0][0] = 0;
  spells_menu_refresh_hero(state);
  EXPECT_EQ(state.list_count, 0) << "the empty list is hidden and the walk ends at list 5";
  EXPECT_NE(log().find("Invalid spell list 5"), std::string::npos);
}

TEST_F(SpellsScreen, CostsReductionAndLevelMp) {
  write_hero({0}, false);
  start();
  HeroState& h = gam.hero[0];
  AttackData attack;
  attack.value(kMpCost) = 10;
  h.cur[10] = 25;
  h.cur[1] = 8;
  h.max[1] = 20;
  h.cur[0] = 5;
  EXPECT_TRUE(can_cast_from_spells_menu(attack, 0, 0, 0)) << "10 less a quarter is 8";
  EXPECT_EQ(spell_cost_text(attack, 0, 0, 0), "8 MP 8/20");
  set_preference_bit(52, 1);
  EXPECT_FALSE(can_cast_from_spells_menu(attack, 0, 0, 0)) << "the reduction ignored: 10";
  set_preference_bit(52, 0);
  h.cur[1] = 0;
  h.levelmp[2] = 1;
  EXPECT_TRUE(can_cast_from_spells_menu(attack, 0, 1, 2)) << "level MP lists ignore MP";
  EXPECT_EQ(spell_cost_text(attack, 0, 1, 2), "8 MP 0/20 Level MP 3: 1");
  pay_spells_menu_cost(attack, 0, 1, 2);
  EXPECT_EQ(h.cur[1], 0);
  EXPECT_EQ(h.levelmp[2], 0);
  EXPECT_FALSE(can_cast_from_spells_menu(attack, 0, 1, 2));
  h.cur[1] = 10;
  h.cur[0] = 0;
  EXPECT_FALSE(can_cast_from_spells_menu(attack, 0, 0, 0)) << "a fallen caster";
}

}  // namespace
