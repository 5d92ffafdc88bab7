// The team screen's choices: swaps between the active party and the
// reserve, the "REMOVE" row, locked heroes, and a full reserve; and the
// hero picker's caption on a screen larger than its 320x200 page.
#include "menus/team_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "backends/resolution.h"
#include "core/bitarray.h"
#include "core/needs_script.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "menus/menu_state.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "support/game_folder.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/vpages.h"
#include "support/game_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/screen_text.h"
#include "support/test_files.h"

namespace {

class TeamScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    reset_game_state_records();
    hero(0, "Ann");
    hero(1, "Bo");
    hero(5, "Cid");
    state.mode = 1;
    state.active.pt = 0;
    state.reserve.pt = -1;
    team_screen_refresh(state);
  }
  void TearDown() override {
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
  }
  void hero(int slot, const char* name) {
    gam.hero[slot].id = slot;
    gam.hero[slot].name = name;
  }
  void choose_active(int column) {
    state.reserve.pt = -1;
    state.active.pt = column;
    team_screen_choose(state);
  }
  void choose_row(int row) {
    state.reserve.pt = row;
    team_screen_choose(state);
  }
  fixtures::TempDir dir{"qnd_team_screen"};
  std::unique_ptr<GameInFolder> game;
  TeamScreenState state;
};

TEST_F(TeamScreen, SwapsWithTheReserveAndRemove) {
  EXPECT_EQ(state.reserve.last, 1) << "Cid and REMOVE";
  EXPECT_EQ(state.reserve_names[0], "Cid");
  EXPECT_EQ(state.reserve_names[1], "REMOVE");
  EXPECT_EQ(state.reserve_slots[1], 4) << "the lowest empty reserve slot";
  choose_active(1);
  choose_row(0);
  EXPECT_EQ(gam.hero[1].name, "Cid");
  EXPECT_EQ(gam.hero[5].name, "Bo");
  EXPECT_EQ(state.selection, -1);
  choose_active(0);
  choose_active(0);   // the same hero twice: no swap
  EXPECT_EQ(state.selection, -1);
  EXPECT_EQ(gam.hero[0].name, "Ann");
  choose_active(1);
  choose_row(state.remove_row);
  EXPECT_EQ(gam.hero[1].id, -1) << "Cid went to the reserve";
  choose_active(0);
  choose_row(state.remove_row);
  EXPECT_EQ(gam.hero[0].name, "Ann") << "the only active hero stays";
}

TEST_F(TeamScreen, AFullReserveHasNoRemoveRow) {
  for (int s = 4; s < kPartySlots; ++s) hero(s, "R");
  team_screen_refresh(state);
  EXPECT_EQ(state.remove_row, -1);
  EXPECT_EQ(state.reserve.last, 36);
  EXPECT_EQ(state.reserve_names[36], "R");
}

TEST_F(TeamScreen, LockedHeroes) {
  gam.hero[0].locked = -1;
  choose_active(0);
  choose_row(0);
  EXPECT_EQ(gam.hero[0].name, "Ann") << "a locked hero stays in the active party";
  choose_active(1);
  EXPECT_EQ(gam.hero[0].name, "Bo") << "but may change places within it";
  gam.hero[5].locked = -1;
  team_screen_refresh(state);
  EXPECT_EQ(state.reserve_names[0], "REMOVE") << "locked reserve heroes are not listed";
  gam.hero[5].locked = 0;
  set_preference_bit(20, 1);
  state.selection = -1;
  choose_active(1);   // Ann, now in column 1, is locked
  EXPECT_EQ(state.selection, -1);
  choose_active(0);
  choose_active(1);
  EXPECT_EQ(gam.hero[1].name, "Ann") << "with the option a locked hero cannot move at all";
  set_preference_bit(20, 0);
}

// The mouse on the team screen (Ann and Bo active; the reserve Cid and
// REMOVE): a click on the active cursor's cell chooses, on another cell moves
// there (and chooses only with a first choice); the same on reserve rows; a
// click elsewhere leaves; a right click leaves, or drops a first choice.
TEST_F(TeamScreen, TheMouseMovesChoosesAndLeaves) {
  const XYPair res = get_resolution();
  const int cx = res.x / 2, cy = res.y / 2, h = state.row_height;
  ASSERT_EQ(h, 20);
  auto cell = [&](int i) { return XYPair{cx - 55 + 30 * i + 5, cy - 20 - h + 5}; };
  auto row = [&](int r) { return XYPair{cx, cy + 10 * r + 3}; };
  struct Case {
    const char* what;
    int selection;   // the first choice before the click
    XYPair at;
    int released, drag;
    int active, reserve;
    bool choose, quit;
    int selection_after;
  };
  const Case cases[] = {
      {"the cursor's cell chooses", -1, cell(0), 1, 0, 0, -1, true, false, -1},
      {"another cell moves there", -1, cell(2), 1, 0, 2, -1, false, false, -1},
      {"another cell with a first choice chooses", 0, cell(1), 1, 0, 1, -1, true, false, 0},
      {"a reserve row moves there", -1, row(1), 1, 0, 0, 1, false, false, -1},
      {"a reserve row with a first choice chooses", 0, row(0), 1, 0, 0, 0, true, false, 0},
      {"a drag on a reserve row is no click", 0, row(0), 1, 10, 0, -1, false, false, 0},
      {"a click elsewhere leaves", -1, XYPair{5, 5}, 1, 0, 0, -1, false, true, -1},
      {"a right click leaves", -1, cell(1), 2, 0, 0, -1, false, true, -1},
      {"a right click drops the first choice", 1, cell(1), 2, 0, 0, -1, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    input_reset();
    state.active.pt = 0;
    state.reserve.pt = -1;
    state.selection = c.selection;
    mouse_tick(c.at.x, c.at.y, 0, c.released, c.drag);
    team_screen_mouse(state);
    EXPECT_EQ(state.active.pt, c.active);
    EXPECT_EQ(state.reserve.pt, c.reserve);
    EXPECT_EQ(state.choose_pending, c.choose);
    EXPECT_EQ(state.quit_pending, c.quit);
    EXPECT_EQ(state.selection, c.selection_after);
  }
  // A swap made with two clicks, as the screen's tick runs them: Bo, then
  // Cid's row.
  for (XYPair at : {cell(1), cell(1), row(0)}) {
    mouse_tick(at.x, at.y, 0, 1);
    team_screen_mouse(state);
    if (state.choose_pending) team_screen_choose(state);
  }
  EXPECT_EQ(gam.hero[1].name, "Cid");
  EXPECT_EQ(gam.hero[5].name, "Bo");
  input_reset();
}

int32_t variable_resolution() { return -1; }

// On a 640x400 screen the picker's page is the 320x200 view in its middle,
// and a caption too long for one line wraps to that page's width, not the
// screen's: each line shows whole inside the view.
TEST(PickActiveHero, ALongCaptionWrapsToTheViewOnALargerScreen) {
  test_support::HeadlessScreen screen;
  gfx_supports_variable_resolution = variable_resolution;   // a back end that shows 640x400 pages
  reset_game_state_records();
  for (int slot : {0, 1}) gam.hero[size_t(slot)].id = slot;
  reset_vpages_for_tests();
  resolution = XYPair{640, 400};
  Frame* big = frame_new(640, 400, 1, true);
  vpage = register_page(big);
  frame_unload(&big);
  const test_support::EveryFramePresented every_frame;
  headless_queue_idle(2);
  headless_queue_press(1);   // Esc: nobody picked
  EXPECT_EQ(pick_active_hero("Which of you will carry the lantern into the cellar?", false), -1);
  Picture shown;
  shown.w = headless_last_page().width;
  shown.h = headless_last_page().height;
  shown.px = headless_last_page().pixels8;
  ASSERT_EQ(shown.w, 640);
  const std::vector<test_support::TextAt> first = test_support::find_text(shown, "Which of you will carry the");
  const std::vector<test_support::TextAt> second = test_support::find_text(shown, "cellar?");
  ASSERT_EQ(first.size(), 1u) << "the first line";
  ASSERT_EQ(second.size(), 1u) << "the rest on the next";
  EXPECT_GT(second[0].y, first[0].y);
  for (const test_support::TextAt& line : {first[0], second[0]}) {
    EXPECT_GE(line.x, 160);
    EXPECT_LE(line.end_x, 160 + 320);
  }
  reset_vpages_for_tests();
  resolution = XYPair{320, 200};
  reset_game_state_records();
}

}  // namespace
