// The status and naming screens in process: which parts of the status
// collection show for a hero, one stat plank per shown stat, a collection
// that does not load, and names that are confirmed, refused or cancelled.
#include <gtest/gtest.h>

#include <memory>

#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/party_changes.h"
#include "menus/plank_menus.h"
#include "menus/rename_hero.h"
#include "menus/status_screen.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "storage/reload.h"
#include "support/game_folder.h"
#include "support/test_files.h"

namespace {

constexpr int kEnter = 28, kEsc = 1, kBackspace = 14;

class HeroScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef ann = fixtures::sample_hero(2);
    ann.name = "Ann";
    ann.max_name_length = 0;
    fixtures::append_hero_node(Reload::DocumentRoot(heroes), 0, ann);
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);
    game = std::make_unique<GameInFolder>(dir.path());
    gen.assign(gen_length, 0);
    gen[35] = 0;
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    addhero(0, 0, 1);
    input_reset();
  }
  void TearDown() override {
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
    input_reset();
  }
  bool logged(const std::string& part) {
    return fixtures::read_file_bytes(dir.at("g_debug.txt")).find(part) != std::string::npos;
  }
  fixtures::TempDir dir{"qnd_hero_screens"};
  std::unique_ptr<GameInFolder> game;
};

TEST_F(HeroScreens, StatusHidesWhatDoesNotApplyAndListsStats) {
  Slice* root = NewSlice(nullptr);
  Slice* mp = NewSlice(root);
  mp->Lookup = SL_STATUS_HIDE_IF_NO_MP;
  Slice* list = NewSlice(root);
  list->Lookup = SL_STATUS_STATLIST;
  Slice* templ = NewSlice(list);
  templ->Template = 1;
  StatusScreenState state;
  state.root = root;
  state.slot = 0;
  gam.hero[0].max[1] = 0;
  status_screen_refresh(state);
  EXPECT_FALSE(mp->Visible);
  EXPECT_EQ(list->NumChildren, 11) << "stats 2 to 11 and the template";
  gam.hero[0].max[1] = 5;
  status_screen_refresh(state);
  EXPECT_TRUE(mp->Visible);
  EXPECT_EQ(list->NumChildren, 11) << "rebuilt, not added to";
  state.slot = 3;   // an empty slot: nothing changes, no planks
  status_screen_refresh(state);
  EXPECT_EQ(list->NumChildren, 1);
  DeleteSlice(&root);
}

TEST_F(HeroScreens, AStatusCollectionThatDoesNotLoad) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("slicetree_3_0.reld"), "junk"));
  status_screen(0);
  EXPECT_TRUE(logged("STATUS_SCREEN: Couldn't load slices!"));
}

TEST_F(HeroScreens, RenamingConfirmsRefusesEmptyAndCancels) {
  RenameHeroState state = rename_hero_begin(0, true);
  EXPECT_EQ(state.max_length, 16) << "0 means 16";
  for (int i = 0; i < 3; ++i) {
    input_tick({kBackspace});
    EXPECT_EQ(rename_hero_tick(state), 0);
  }
  EXPECT_EQ(gam.hero[0].name, "");
  input_tick({kEnter});
  EXPECT_EQ(rename_hero_tick(state), 0) << "an empty name is not taken";
  input_tick({}, "Bob");
  rename_hero_tick(state);
  input_tick({kEnter});
  EXPECT_EQ(rename_hero_tick(state), 1);
  EXPECT_EQ(gam.hero[0].name, "Bob");

  state = rename_hero_begin(0, true);
  input_tick({}, "x");
  rename_hero_tick(state);
  input_tick({kEsc});
  EXPECT_EQ(rename_hero_tick(state), -1);
  EXPECT_EQ(gam.hero[0].name, "Bob") << "cancel puts the old name back";
}

}  // namespace
