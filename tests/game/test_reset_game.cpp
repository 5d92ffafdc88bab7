// Starting again: what the wipe of a game in progress empties and keeps,
// and the per-game start values it ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_script.h"
#include "fixtures/game_data.h"
#include "fixtures/lumps.h"
#include "game/game_flow.h"
#include "game/game_state.h"
#include "game/main_loop_requests.h"
#include "menus/needs_game.h"
#include "gamedata/maps/doors.h"
#include "gamedata/needs_game.h"
#include "slices/slice_handles.h"
#include "game/game_slices.h"
#include "game/hero_pathing.h"
#include "game/virtual_gamepad_layout.h"
#include "game/walkabouts.h"
#include "gfx/gfxio.h"
#include "gamedata/general_settings.h"
#include "script/script_timers.h"
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_state_hooks.h"
#include "support/log_capture.h"
#include "support/game_folder.h"

namespace {

class ResetGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<int16_t> words(500, 0);
    words[104] = 1;   // the starting map
    words[97] = 2;    // highest shop
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.gen"), fixtures::bsave_bytes(words)));
    reset_game_state_records();
  }
  void TearDown() override { reset_game_state_records(); }
  fixtures::TempDir dir{"qnd_reset_game"};
  GameInFolder game{dir.path()};
};

// Only a slot that held a hero gets "(deleted)": an empty slot's name was
// marked when its hero left and must not grow again at every reset.
TEST_F(ResetGame, EmptiesEveryPartySlotAndMarksOnlyTheHeroesThatWereThere) {
  HeroState& bob = gam.hero[0];
  bob.id = 3;
  bob.name = "Bob";
  bob.lev = 7;
  bob.cur[0] = 30;
  bob.equip = {2, 3, 4, 5, 6};
  bob.learnmask = {1, 2, 3, 4, 5, 6};
  bob.exp_mult = 1.5;
  bob.portrait_pic = 4;
  bob.portrait_pal = 5;
  bob.auto_battle = -1;
  HeroState& gone = gam.hero[5];
  gone.id = -1;
  gone.name = "Ann(deleted)";

  gold = 500;
  tag_bits[3] = 1;
  global_variables[10] = 9;
  plotslices_reuse_count = 12;
  resetgame();
  resetgame();

  EXPECT_EQ(bob.id, -1);
  EXPECT_EQ(bob.name, "Bob(deleted)");
  EXPECT_EQ(gone.name, "Ann(deleted)");
  EXPECT_EQ(bob.lev, 0);
  EXPECT_EQ(bob.cur[0], 0);
  EXPECT_EQ(bob.equip, (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
  // What a hero added later sets itself stays until then.
  EXPECT_EQ(bob.learnmask, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(bob.exp_mult, 1.5);
  EXPECT_EQ(bob.portrait_pic, 4);
  EXPECT_EQ(bob.portrait_pal, 5);
  EXPECT_EQ(bob.auto_battle, -1);
  EXPECT_EQ(party_hero_count(), 0);

  EXPECT_EQ(gold, 0);
  EXPECT_EQ(tag_bits[3], 0);
  EXPECT_EQ(global_variables[10], 0);
  EXPECT_EQ(plotslices_reuse_count, 0);
  // The start values of a new game: the starting map, a shop table per shop.
  EXPECT_EQ(gam.map, 1);
  EXPECT_EQ(doors_current_map, 1);
  EXPECT_EQ(gam.shop_stock.size(), 3u);
}

// A mouse walk leaves its destination marker in the map overlay. The reset
// cancels the pathing before it deletes the slice tree, so nothing points
// at the freed marker: a second reset (as after a game over, a load or a
// quit) and the next cancel find nothing to delete again (ASan would report
// the second delete). The script timers start afresh.
TEST_F(ResetGame, ResetsCancelMousePathingBeforeTheSliceTreeGoesAndStartTheTimersAfresh) {
  setup_game_slices();
  HeroPathing& leader = hero_paths[0];
  leader.mode = 2;
  leader.by_mouse = 1;
  leader.marker = NewSliceByType(slEllipse, SliceTable.MapOverlay, 0);
  resize_timers(40);
  timers[3].speed = 18;
  timers[3].count = 9;
  resetgame();
  EXPECT_EQ(leader.marker, nullptr);
  EXPECT_EQ(leader.mode, 0);
  resetgame();
  cancel_hero_pathfinding(0, false);
  EXPECT_EQ(timer_count(), script_timer_count);
  EXPECT_EQ(timers[3].speed, 0);
  EXPECT_EQ(timers[3].count, 0);
  delete_game_slices();
}

// The per-game start values read general.reld's gamepads: players named
// outside 1..3 and stray nodes are logged, the on-screen buttons get their
// node (made with buttons 28 and 1 when missing), and the on-screen gamepad
// is shown again on the next tick when it should be.
TEST_F(ResetGame, TheStartValuesReadTheGamepadsAndOnScreenButtonsOfGeneralReld) {
  const LogCapture log;
  Reload::Node* root = get_general_reld();
  Reload::Node* players = Reload::getorcreatechild(root, "multiplayer_gamepads");
  Reload::appendchildnode_int(players, "player", 2);
  Reload::appendchildnode_int(players, "player", 5);
  Reload::appendchildnode(players, "stray");
  virtual_gamepad_shown = true;
  reset_game_state();
  EXPECT_TRUE(log.contains("Ignore invalid multiplayer_gamepads.player id of 5")) << log.text();
  EXPECT_TRUE(log.contains("moresubs:1600, in reset_game_state: unexpected node root:/multiplayer_gamepads/stray"));
  EXPECT_FALSE(log.contains("multiplayer_gamepads.player id of 2"));
  Reload::Node* buttons = Reload::Ext::NodeByPath(root, "/mobile_options/virtual_gamepad");
  ASSERT_NE(buttons, nullptr);
  ASSERT_EQ(Reload::CountChildrenNamed(buttons, "button"), 2);
  EXPECT_EQ(Reload::GetInteger(Reload::FirstChild(buttons, "button")), 28);
  EXPECT_FALSE(virtual_gamepad_shown);
  close_general_reld();
}

// The start values forget the mouse's click bookkeeping: no drag of a click
// from the last game re-aims the leader, and a menu key's cancel left over
// while the leader was still walking does not open the new game's menu.
TEST_F(ResetGame, TheStartValuesForgetTheMouseClickAndTheMenuCancelOfThePathing) {
  map_click_seconds = 12.5;
  for (HeroPathing& p : hero_paths) p.menu_cancelled = -1;
  resetgame();
  EXPECT_EQ(map_click_seconds, 0);
  for (const HeroPathing& p : hero_paths) EXPECT_EQ(p.menu_cancelled, 0);
  delete_game_slices();
  close_general_reld();
}

// The battle's layout switch and the start values read the same node: the
// buttons given, then 0 up to button 5.
TEST_F(ResetGame, TheOnScreenButtonsComeFromTheLayoutNodeWhicheverCallerAsks) {
  static std::vector<std::pair<int32_t, int32_t>> remapped;
  auto* saved = io_remap_touchscreen_button;
  io_remap_touchscreen_button = [](int32_t button, int32_t scancode) { remapped.emplace_back(button, scancode); };
  Reload::Node* options = Reload::getorcreatechild(get_general_reld(), "mobile_options");
  Reload::Node* layout = Reload::appendchildnode(options, "virtual_gamepad");
  for (int scancode : {57, 29}) Reload::appendchildnode_int(layout, "button", scancode);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 57}, {1, 29}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  remapped.clear();
  reset_game_state();
  EXPECT_EQ(remapped, expected);
  remapped.clear();
  set_virtual_gamepad_layout("virtual_gamepad");
  EXPECT_EQ(remapped, expected);
  io_remap_touchscreen_button = saved;
  close_general_reld();
}

// The menus' money and requests are the game's own.
TEST(GameRequests, TheMenusAndTextBoxesChangeTheGamesOwnState) {
  party_money = 40;
  EXPECT_EQ(gold, 40);
  quit_game_request = true;
  EXPECT_TRUE(leave_game_request);
  load_game_request = 3;
  EXPECT_EQ(load_request, 3);
  usedoor(int32_t{4});
  EXPECT_EQ(door_request, 5);
  party_money = 0;
  quit_game_request = false;
  load_game_request = 0;
  door_request = 0;
}

}  // namespace
