// The slot menu driven by keys on the headless back end: loading picks a
// used slot and refuses an empty one, saving over a used slot asks first,
// and the title's menu starts a new game or quits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "savegame/save_slots.h"
#include "savegame/slot_menu.h"
#include "support/headless_backend.h"
#include "support_save_game.h"
#include "support_slot_files.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

class SlotMenuKeys : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    headless_backend_install();
    reset_gfxstate_for_tests();
    reset_presentation_state();
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    dpage = 1;
    setquitflag(false);
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
    set_fallback_font(font);
    mode_setup();
    saved_speed = use_speed_control;
    use_speed_control = 0;
    saved_uilook = uilook;
    default_master_palette(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    reset_input_state();
    reset_mouse_state();
    for (int p = 0; p < 4; ++p) default_keybinds(real_input.keybinds[p], p + 1);
    SlotFile f;
    f.heroes = {{0, 0, "Ann", 3}};
    ASSERT_TRUE(write_slot_file(save_slot_file(1), f));
  }
  void TearDown() override {
    uilook = saved_uilook;
    use_speed_control = saved_speed;
    gfx_entered = false;
    reset_gfxstate_for_tests();
    reset_font_module();
    headless_backend_uninstall();
    SaveGameTest::TearDown();
  }
  int run(const std::vector<int>& keys, bool loading, bool at_title) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
    return slot_menu(loading, at_title, false);
  }
  int32_t saved_speed = 0;
  UIColors saved_uilook{};
};

TEST_F(SlotMenuKeys, LoadingPicksAUsedSlotOnly) {
  EXPECT_EQ(run({kDown, kEnter}, true, true), 1);
  EXPECT_EQ(run({kEnter, kEsc}, true, false), -2) << "slot 1 is empty: the menu stays, Esc cancels";
  EXPECT_EQ(run({kUp, kEnter}, true, true), -1) << "NEW GAME";
  EXPECT_EQ(run({kUp, kRight, kEnter}, true, true), -2) << "EXIT";
  EXPECT_EQ(run({kUp, kRight, kLeft, kEnter}, true, true), -1);
  EXPECT_EQ(run({kEsc}, true, true), -2);
}

TEST_F(SlotMenuKeys, SavingOverAUsedSlotAsksFirst) {
  lastsaveslot = 2;   // the cursor starts on slot 1, which is used
  // Enter opens the box on "No": Enter answers no and the menu stays; then
  // Up to "Yes" and Enter saves.
  EXPECT_EQ(run({kEnter, kEnter, kEnter, kUp, kEnter}, false, false), 1);
  EXPECT_EQ(run({kDown, kEnter}, false, false), 2) << "an empty slot needs no question";
  EXPECT_EQ(run({kEnter, kEsc, kEsc}, false, false), -2) << "Esc in the box is no";
  lastsaveslot = 0;
  EXPECT_EQ(run({kEnter}, false, false), -2) << "on CANCEL";
}

}  // namespace
