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
#include "menus/menu_state.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/game_state_hooks.h"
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

// The mouse over the list of lists ("Magic", "Tech", "EXIT"): holding the
// left button moves the cursor, releasing on the cursor's row or on EXIT is
// use; a click in the spell box gives the grid the focus on the cell under
// the pointer; a click on the name box switches heroes; elsewhere it leaves.
TEST_F(SpellsScreen, TheMouseOverTheListOfLists) {
  write_hero({0, 1}, false);
  start();
  struct Case {
    const char* what;
    int hold_y;   // a tick with the left button held at (20, hold_y) first; 0 none
    int x, y, released, drag;
    int list_cursor, focus, spell_cursor;
    bool quit;
  };
  const Case cases[] = {
      {"held over Tech, released: use", 37, 20, 37, 1, 0, 1, 1, 0, false},
      {"released on Tech without holding: nothing", 0, 20, 37, 1, 0, 0, 0, 0, false},
      {"released on EXIT: leaves", 0, 20, 47, 1, 0, 2, 0, 0, true},
      {"a click on spell cell 9", 0, 100, 116, 1, 0, 0, 1, 9, false},
      {"a right click in the spell box off the cells", 0, 310, 180, 2, 0, 0, 1, 0, false},
      {"a click on the name box (one hero)", 0, 200, 35, 1, 0, 0, 0, 0, false},
      {"a click elsewhere leaves", 0, 300, 10, 1, 0, 0, 0, 0, true},
      {"a right click over Tech moves there", 0, 20, 37, 2, 0, 1, 0, 0, false},
      {"a right click over nothing leaves", 0, 300, 10, 2, 9, 0, 0, 0, true},
      {"a right drag is no click", 0, 300, 10, 2, 10, 0, 0, 0, false},
  };
  engine_screen_count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = SpellsMenuState{};
    state.hero = 0;
    spells_menu_refresh_hero(state);
    ASSERT_EQ(state.list_count, 2);
    input_reset();
    if (c.hold_y) {
      mouse_tick(20, c.hold_y, 1, 0);
      spells_menu_list_controls(state);
    }
    mouse_tick(c.x, c.y, 0, c.released, c.drag);
    spells_menu_list_controls(state);
    EXPECT_EQ(state.list_cursor, c.list_cursor);
    EXPECT_EQ(state.focus, c.focus);
    EXPECT_EQ(state.spell_cursor, c.spell_cursor);
    EXPECT_EQ(state.quit != 0, c.quit);
  }
  engine_screen_count = 0;
  input_reset();
}

// The mouse over the spell grid: a click on a cell moves there, on the
// cancel row it acts as use there (back to the lists); clicks on the list
// box or the name box give the lists the focus; elsewhere it leaves. Right
// clicks move over a cell and go back over none.
TEST_F(SpellsScreen, TheMouseOverTheSpellGrid) {
  write_hero({0}, false);
  start();
  struct Case {
    const char* what;
    int x, y, released, drag;
    int spell_cursor, focus;
    bool quit;
  };
  const Case cases[] = {
      {"a click on cell 4", 12 + 104 + 5, 90 + 8 + 2, 1, 0, 4, 1, false},
      {"a click on the cancel row", 20, 173, 1, 0, 24, 0, false},
      {"a click in the spell box off the cells", 310, 160, 1, 0, 0, 1, false},
      {"a click on the list box", 30, 30, 1, 0, 0, 0, false},
      {"a click on the name box", 200, 35, 1, 0, 0, 0, false},
      {"a click elsewhere leaves", 2, 2, 1, 0, 0, 1, true},
      {"a right click on cell 5", 12 + 208 + 5, 90 + 8 + 2, 2, 0, 5, 1, false},
      {"a right click over no cell", 310, 160, 2, 0, 0, 0, false},
  };
  engine_screen_count = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = SpellsMenuState{};
    state.hero = 0;
    spells_menu_refresh_hero(state);
    state.focus = 1;
    state.spell_cursor = 0;
    input_reset();
    mouse_tick(c.x, c.y, 0, c.released, c.drag);
    spells_menu_controls(state);
    EXPECT_EQ(state.spell_cursor, c.spell_cursor);
    EXPECT_EQ(state.focus, c.focus);
    EXPECT_EQ(state.quit != 0, c.quit);
  }
  // The cells and the cancel row as the pointer finds them.
  const std::pair<XYPair, int32_t> points[] = {
      {{12, 90}, 0}, {{107, 97}, 0}, {{108, 90}, -1}, {{116, 90}, 1}, {{220, 146}, 23},
      {{9, 171}, 24}, {{9, 179}, -1}, {{5, 5}, -1}};
  for (const auto& [at, cell] : points) {
    mouse_tick(at.x, at.y, 0, 0);
    EXPECT_EQ(spells_menu_cell_at_mouse(), cell) << at.x << "," << at.y;
  }
  engine_screen_count = 0;
  input_reset();
}

}  // namespace
