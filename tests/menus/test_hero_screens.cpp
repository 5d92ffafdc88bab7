// The status and naming screens in process: which parts of the status
// collection show for a hero, one stat plank per shown stat, a collection
// that does not load, and names that are confirmed, refused or cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/game_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "fixtures/documents.h"
#include "fixtures/hero_lumps.h"
#include "fixtures/lumps.h"
#include "game/game_state.h"
#include "game/needs_menus.h"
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

// The fixture writes a heroes.reld holding one hero, Ann, opens the folder as a game and puts her
// in party slot 0. The tests then work at two levels: some call the refresh and tick functions
// directly, with input_tick giving the keys of one tick, and others run a whole screen on keys
// queued in the headless backend. The game state, inventory, palette and video pages are globals,
// so TearDown or the test itself has to put back what it changed, or later tests would start from
// it.
constexpr int kEnter = 28, kEsc = 1, kBackspace = 14;

class HeroScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    Reload::Doc* heroes = fixtures::new_document("heroes");
    HeroDef ann = fixtures::sample_hero(2);
    ann.name = "Ann";
    // Zero leaves the length limit to the default, which the renaming test sees as 16.
    ann.max_name_length = 0;
    fixtures::append_hero_node(Reload::DocumentRoot(heroes), 0, ann);
    // The document must be on disk before the game opens the folder and addhero looks up hero 0.
    ASSERT_TRUE(fixtures::write_document(dir.at("heroes.reld"), heroes));
    Reload::FreeDocument(heroes);
    game = std::make_unique<GameInFolder>(dir.path());
    // The vector needs its full length before single entries are set, since indexing past the end
    // would be undefined.
    gen.assign(gen_length, 0);
    gen[35] = 0;
    gen[193] = 99;
    reset_game_state_records();
    clean_inventory(inventory);
    // Only slot 0 is filled; the status test relies on slot 3 staying empty.
    addhero(0, 0, 1);
    input_reset();
  }
  void TearDown() override {
    // The slices are reachable only through the hero records, so they are deleted before the reset
    // below wipes the pointers.
    for (HeroState& h : gam.hero)
      if (h.sl) DeleteSlice(&h.sl, 0);
    reset_game_state_records();
    gen.assign(gen_length, 0);
    game.reset();
    input_reset();
  }
  // Reads the log file afresh on each call, so a message counts whenever it was written during the
  // test.
  bool logged(const std::string& part) {
    return fixtures::read_file_bytes(dir.at("g_debug.txt")).find(part) != std::string::npos;
  }
  // Declared before game, because members are destroyed in reverse order and the folder should
  // outlive the game opened in it.
  fixtures::TempDir dir{"qnd_hero_screens"};
  std::unique_ptr<GameInFolder> game;
};

TEST_F(HeroScreens, StatusHidesWhatDoesNotApplyAndListsStats) {
  Slice* root = NewSlice(nullptr);
  Slice* mp = NewSlice(root);
  // The Lookup code, not the position in the tree, tells the refresh what to do with a slice.
  mp->Lookup = SL_STATUS_HIDE_IF_NO_MP;
  Slice* list = NewSlice(root);
  list->Lookup = SL_STATUS_STATLIST;
  Slice* templ = NewSlice(list);
  // The template is the pattern for the stat planks and stays a child of the list, so it counts in
  // NumChildren: ten stats and one template make 11.
  templ->Template = 1;
  StatusScreenState state;
  state.root = root;
  state.slot = 0;
  // max[1] is the hero's maximum MP: 0 hides the slice and the 5 set further down brings it back.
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
  // Only the template is left, so the planks built for slot 0 were cleared even though slot 3 has
  // no hero to list.
  EXPECT_EQ(list->NumChildren, 1);
  DeleteSlice(&root);
}

TEST_F(HeroScreens, AStatusCollectionThatDoesNotLoad) {
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("slicetree_3_0.reld"), "junk"));
  // No key is queued, so the call can return only because the failed load ends the screen.
  status_screen(0);
  EXPECT_TRUE(logged("STATUS_SCREEN: Couldn't load slices!"));
}

TEST_F(HeroScreens, RenamingConfirmsRefusesEmptyAndCancels) {
  RenameHeroState state = rename_hero_begin(0, true);
  EXPECT_EQ(state.max_length, 16) << "0 means 16";
  // "Ann" has three letters, so three backspaces empty it. The tick returns 0 while editing goes
  // on, 1 when the name is confirmed and -1 when it is cancelled.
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

  // Beginning again makes "Bob" the name to restore. Typing changes the hero's record at once, so
  // cancelling has to write the old name back.
  state = rename_hero_begin(0, true);
  input_tick({}, "x");
  rename_hero_tick(state);
  input_tick({kEsc});
  EXPECT_EQ(rename_hero_tick(state), -1);
  EXPECT_EQ(gam.hero[0].name, "Bob") << "cancel puts the old name back";
}

// Time moves only when the code sleeps, so a 500 ms fade finishes without real waiting:
// fake_sleep(500) takes the clock from 10.0 to 10.5.
double fake_now = 10.0;
double fake_clock() { return fake_now; }
void fake_sleep(int ms) { fake_now += ms / 1000.0; }

// Naming a hero while the screen is faded out shows it (a fade in) and
// leaves it faded out to "Fadeout: new game" afterwards; on a normal screen
// nothing fades.
TEST_F(HeroScreens, NamingWhileFadedOutFadesInAndOutAgain) {
  headless_backend_install();
  set_pacing_clock(fake_clock, fake_sleep);
  reset_vpages_for_tests();
  Frame* screen = frame_new(320, 200, 1, true);
  vpage = register_page(screen);
  frame_unload(&screen);
  RGBcolor saved[256];
  std::copy(master_palette, master_palette + 256, saved);
  const int32_t saved_fade = uilook[43];
  // A grey ramp makes each entry differ from the fade colour, so entry 7 can match it at the end
  // only if the fade really reached it.
  for (int i = 0; i < 256; ++i) master_palette[i] = RGBcolor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
  master_palette[43] = RGBcolor{30, 200, 10, 255};   // b, g, r
  uilook[43] = 43;   // "Fadeout: new game"

  struct Case {
    bool faded;
    int min_palettes, max_palettes;
  };
  for (const Case& c : {Case{true, 40, 1000}, Case{false, 0, 3}}) {
    SCOPED_TRACE(c.faded ? "faded out" : "normal");
    palette_normal = c.faded ? 0 : -1;
    // The counter runs on across both cases, so each one is measured as a difference.
    const int before = headless_setpal_count();
    headless_queue_idle(1);
    headless_queue_press(kEnter);
    EXPECT_TRUE(rename_hero_screen(0, 1));
    // Nothing left in the queue shows that the screen took both the idle step and Enter.
    EXPECT_EQ(headless_queued_steps(), 0);
    const int palettes = headless_setpal_count() - before;
    EXPECT_GE(palettes, c.min_palettes) << "two fades of 500 ms, a palette a step";
    EXPECT_LE(palettes, c.max_palettes);
    EXPECT_EQ(palette_normal, c.faded ? 0 : -1);
    if (c.faded) {
      ASSERT_NE(headless_last_setpal(), nullptr);
      const RGBcolor last = headless_last_setpal()[7];
      // With b, g, r order the colour {30, 200, 10} has red 10, green 200 and blue 30, which gives
      // the packed value compared here.
      EXPECT_EQ(int(last.r) << 16 | int(last.g) << 8 | last.b, 10 << 16 | 200 << 8 | 30)
          << "faded to the new-game colour";
    }
  }
  EXPECT_EQ(gam.hero[0].name, "Ann");
  palette_normal = -1;
  std::copy(saved, saved + 256, master_palette);
  uilook[43] = saved_fade;
  reset_pacing_state();
  reset_vpages_for_tests();
  headless_backend_uninstall();
}

}  // namespace
