// The team screen's choices: swaps between the active party and the
// reserve, the "REMOVE" row, locked heroes, and a full reserve.
#include "menus/team_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/bitarray.h"
#include "core/needs_script.h"
#include "core/needs_gamedata.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "slices/slice.h"
#include "support/game_folder.h"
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

}  // namespace
