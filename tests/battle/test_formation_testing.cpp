// The formation tester on the demo game: the rows of every formation and of
// the set under the leader, the cursor it comes back to, descriptions cut
// short, and the menu answered by keys (leaving, or fighting the choice).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_loop.h"
#include "battle/formation_testing.h"
#include "support/battle_state_hooks.h"
#include "support/game_state_hooks.h"
#include "support/headless_screen.h"
#include "core/debuglog.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "game/caterpillar.h"
#include "game/game_slices.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "gamedata/formation_records.h"
#include "gamedata/formations.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/item_tags.h"
#include "gamedata/maps/map_lumps.h"
#include "script/fibres.h"
#include "storage/folders.h"
#include "support/headless_backend.h"
#include "support/open_game_data.h"

namespace {

// The tests run the tester's menu inside the test process, on a demo game opened afresh by the
// base fixture. The first ones open the menu directly and read its rows, its set number and its
// cursor; leaving it stores the cursor in memory that outlives the menu object, which the next
// opening consults. The key-driven ones queue key presses first and then call the whole menu,
// which uses them up and either returns or fights, leaving its outcome in globals. What ties the
// tests together is the leader's position, which decides the set.
constexpr int kEsc = 1, kEnter = 28, kDown = 80;

struct Row {
  int32_t formation;
  bool disabled;
  std::string caption;
  friend bool operator==(const Row&, const Row&) = default;
};
// Lets a failed comparison print readable rows, such as 1 "1: Ghost" or -1 disabled "Formation
// set: None".
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << r.formation << (r.disabled ? " disabled " : " ") << '"' << r.caption << '"';
}

class FormationTesting : public ::testing::Test {
 protected:
  // The order matters: the temporary folder must exist before the working folder's path is built
  // from it, and the game must be open before its battle data is copied and map 0's formation
  // tiles are loaded.
  void SetUp() override {
    ASSERT_TRUE(fixtures::write_demo_game(dir.path()));
    log_dir = dir.path() + "/";
    debug_in_startup = false;
    tmpdir = create_temp_dir();
    workingdir = tmpdir + "playing.tmp/";
    open_game_data(dir.at("demo.rpgdir"));
    copy_battle_data_to_tmp();
    reset_game_state_records();
    clean_inventory(inventory);
    load_spec_tag_caches();
    setup_game_slices();
    recreate_map_slices(0);
    addhero(0, 0, -1, -1, 0);
    loadmap_foemap(0);
    // The remembered set and row live outside the menu, so without this a cursor left by one test
    // could move the starting row of the next.
    reset_formation_test_memory();
    reseed_random(3);
  }
  void TearDown() override {
    // The hooks a test installs are a local of its body, already destroyed by now, so the pointer
    // must not outlive them.
    battle_hooks = nullptr;
    free_fibre_group();
    delete_game_slices();
    close_general_reld();
    killdir(tmpdir, true);
    tmpdir.clear();
  }
  // Hero positions are in pixels, 20 to a tile: tile -3 becomes -60, which is how a test puts the
  // leader off the map.
  static void stand_on(int x, int y) {
    herox(0) = x * 20;
    heroy(0) = y * 20;
  }
  // Flattens the menu for comparison; the formation id is asked of the tester by row index, while
  // the caption and disabled mark come from the item itself.
  static std::vector<Row> rows(const FormationTestMenu& m) {
    std::vector<Row> out;
    for (int32_t i = 0; i < int32_t(m.menu.items.size()); ++i)
      out.push_back({formation_test_row_formation(m, i), m.menu.items[size_t(i)]->disabled != 0,
                     m.menu.items[size_t(i)]->caption});
    return out;
  }
  fixtures::TempDir dir{"qnd_formation_testing"};
};

TEST_F(FormationTesting, AnyModeListsEveryFormation) {
  FormationTestMenu m;
  open_formation_test_menu(m, true);
  EXPECT_EQ(rows(m), (std::vector<Row>{{0, false, "0: Slime"},
                                       {1, false, "1: Ghost"},
                                       {2, false, "2: Slime*2"},
                                       {3, false, "3: Slime Blocker"},
                                       {4, false, "4: "},
                                       {5, false, "5: Slime*8"},
                                       {6, false, "6: Mage"},
                                       {7, false, "7: Thief"},
                                       {8, false, "8: Slime"}}));
  EXPECT_EQ(m.set, 0);
  EXPECT_EQ(m.state.pt, 0);
  EXPECT_EQ(m.menu.max_rows, 16);
}

TEST_F(FormationTesting, HereModeListsTheSetUnderTheLeader) {
  FormationTestMenu m;
  stand_on(fixtures::demo_battle_tile_x, fixtures::demo_battle_tile_y);
  open_formation_test_menu(m, false);
  EXPECT_EQ(rows(m), (std::vector<Row>{{-1, true, "Formation set: 1 freq=200"}, {1, false, "1: Ghost"}}));
  EXPECT_EQ(m.set, 1);
  EXPECT_EQ(m.state.pt, 1) << "the first formation";

  // Anywhere else, and off the map, there is no set.
  for (auto [x, y] : {std::pair{fixtures::demo_start_x, fixtures::demo_start_y}, std::pair{-3, 2},
                      std::pair{fixtures::demo_map0_wide + 5, 0}}) {
    stand_on(x, y);
    open_formation_test_menu(m, false);
    EXPECT_EQ(rows(m), (std::vector<Row>{{-1, true, "Formation set: None"}})) << x << "," << y;
    EXPECT_EQ(m.state.pt, 0);
  }
}

TEST_F(FormationTesting, TheCursorReturnsOnlyToTheSameSet) {
  FormationTestMenu m;
  open_formation_test_menu(m, true);
  // Moving the cursor is not enough: it is leaving the menu that records row 5 together with set
  // 0.
  m.state.pt = 5;
  leave_formation_test_menu(m);
  open_formation_test_menu(m, true);
  EXPECT_EQ(m.state.pt, 5);

  stand_on(fixtures::demo_battle_tile_x, fixtures::demo_battle_tile_y);
  open_formation_test_menu(m, false);
  EXPECT_EQ(m.state.pt, 1) << "another set starts on its first formation";
  // Row 0 is the disabled heading, yet it is remembered like any other row when the same set is
  // opened again.
  m.state.pt = 0;
  leave_formation_test_menu(m);
  open_formation_test_menu(m, false);
  EXPECT_EQ(m.state.pt, 0);

  // Back to any mode (set 0): its first row. Left on its last row, a tile
  // without a set (also set 0) keeps the cursor on its only row.
  open_formation_test_menu(m, true);
  EXPECT_EQ(m.state.pt, 0);
  // Row 7 is remembered for set 0, but the next menu has a single row, so the cursor has to be
  // brought down to 0.
  m.state.pt = 7;
  leave_formation_test_menu(m);
  stand_on(fixtures::demo_start_x, fixtures::demo_start_y);
  open_formation_test_menu(m, false);
  EXPECT_EQ(m.state.pt, 0);
}

TEST_F(FormationTesting, LongDescriptionsAreCutAt35Characters) {
  for (int id = 0; id < 3; ++id) {
    EnemyDef enemy;
    load_enemy_data(enemy, id, 1);
    enemy.name = std::string(16, char('A' + id));
    store_enemy_data(enemy, id, 1);
  }
  Formation form;
  load_formation_tmp(form, 3);
  for (int k = 0; k < 3; ++k) form.slots[size_t(k)].id = k;
  save_formation_tmp(form, 3);
  FormationTestMenu m;
  open_formation_test_menu(m, true);
  // The full text is 16 + 1 + 16 + 1 + 16 = 50 characters; the first 35 end after a single C. The
  // "3: " in front is not counted.
  const std::string full = std::string(16, 'A') + " " + std::string(16, 'B') + " " + std::string(16, 'C');
  EXPECT_EQ(m.menu.items[3]->caption, "3: " + full.substr(0, 35));
  MenuDef menu;
  EnemyNames names;
  // A formation id of -1 adds no row.
  add_formation_test_item(menu, -1, Formation{}, names);
  EXPECT_TRUE(menu.items.empty());
}

class FormationTestingKeys : public FormationTesting {
 protected:
  // Queues one step without keys, then one press per key, before the menu starts. An empty queue
  // afterwards shows that the menu did not close before the last key.
  void run(bool all, const std::vector<int>& keys) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
    battle_formation_testing_menu(all ? -1 : 0);
    EXPECT_EQ(headless_queued_steps(), 0);
  }
  test_support::HeadlessScreen screen;
};

TEST_F(FormationTestingKeys, TheHeaderRowAndCancelLeaveWithoutABattle) {
  // No formation has the id -1, so finding it unchanged after all three visits proves that none
  // was fought.
  last_formation = -1;
  stand_on(fixtures::demo_start_x, fixtures::demo_start_y);
  run(false, {kEnter});
  stand_on(fixtures::demo_battle_tile_x, fixtures::demo_battle_tile_y);
  run(false, {kEsc});
  // The previous visit was to set 1, so this list opens on row 0, and two presses of Down reach
  // row 2.
  run(true, {kDown, kDown, kEsc});
  EXPECT_EQ(last_formation, -1);
  // The row left by cancelling is where the next opening starts.
  FormationTestMenu m;
  open_formation_test_menu(m, true);
  EXPECT_EQ(m.state.pt, 2);
}

TEST_F(FormationTestingKeys, TheChosenFormationIsFoughtAndItsResultKept) {
  BattleHooks hooks;
  hooks.headless = true;
  battle_hooks = &hooks;
  // Cleared first, so that the 1 checked below can only come from this fight.
  gam.last_battle_result = 0;
  stand_on(fixtures::demo_battle_tile_x, fixtures::demo_battle_tile_y);
  // The cursor opens below the heading, on the Ghost, so Enter alone chooses formation 1.
  run(false, {kEnter});
  EXPECT_EQ(last_formation, 1);
  EXPECT_EQ(last_battle_end, BattleEnd::won);
  EXPECT_EQ(gam.last_battle_result, 1);   // won, as every battle path stores it
}

}  // namespace
