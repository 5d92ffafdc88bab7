// The live preview menu's loop on the headless back end: the cursor, the
// policy items edited in place within their range, and leaving it.
#include <gtest/gtest.h>

#include "backends/input_state.h"
#include "backends/presentation.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "debug/editor_link.h"
#include "game/commandline.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/debug_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

int32_t variable_resolution() { return -1; }

constexpr int kDown = 80, kUp = 72, kLeft = 75, kRight = 77;
constexpr int kTwo = 3, kSeven = 8, kMinus = 12, kBackspace = 14;

class LivePreviewMenu : public ::testing::Test {
 protected:
  LogCapture log;
  void SetUp() override {
    headless_backend_install();
    gfx_supports_variable_resolution = variable_resolution;
    reset_gfxstate_for_tests();
    reset_presentation_state();
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    default_master_palette(master_palette);
    setpal(master_palette);
    DefaultUIColors(master_palette, uilook, boxlook);
    mode_setup();
    std::vector<int32_t> font;
    get_default_game_font(font);
    setfont(font);
    reset_editor_link();
    reset_lump_reload_states();
    cmdline.spawned_from_vantor = true;
    editor_link.handshake_done = true;
    // No channel: the reader must not run (it would end the program).
    editor_link.reading = true;
    // The menu's first tick only takes the keys already held.
    headless_queue_idle(1);
  }
  void TearDown() override {
    cmdline.spawned_from_vantor = false;
    reset_editor_link();
    reset_lump_reload_states();
    reset_gfxstate_for_tests();
    reset_vpages_for_tests();
    headless_backend_uninstall();
  }
  void press(int scancode, int times = 1) {
    for (int i = 0; i < times; ++i) {
      headless_queue_press(scancode);
      headless_queue_idle(1);
    }
  }
};

TEST_F(LivePreviewMenu, PoliciesChangeInPlaceWithinTheirRangeAndCancelLeaves) {
  // Item 5 is the foe map's policy (0 to 1), item 7 the NPC instances' (-1 to 1).
  press(kDown, 5);
  press(kRight);
  press(kLeft, 2);
  press(kDown, 2);
  press(kLeft, 3);
  press(scEsc);
  live_preview_menu();
  EXPECT_EQ(lump_reloading.foemap.mode, 0);
  EXPECT_EQ(lump_reloading.passmap.mode, 1);
  EXPECT_EQ(lump_reloading.npcl.mode, -1);
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_GT(headless_present_count(), 10);
}

TEST_F(LivePreviewMenu, ExitLeavesAndDisabledItemsDoNothing) {
  press(kDown, 11);   // "Force reload of general map data": no changes, disabled
  press(57);          // space
  press(kDown, 20);   // the cursor stops at the last item
  press(72, 40);      // up, back to "Exit"
  press(28);          // enter on "Exit"
  live_preview_menu();
  EXPECT_FALSE(log.contains("RELOADMAP_GMAP_NO_TILESETS"));
  EXPECT_EQ(headless_queued_steps(), 0);
}

// The policy items take the integer editor's keys: typed digits, minus
// and Backspace, each kept within the item's range.
TEST_F(LivePreviewMenu, PoliciesTakeTypedDigitsMinusAndBackspace) {
  lump_reloading.gmap.mode = 0;
  lump_reloading.maptiles.mode = 1;
  lump_reloading.zonemap.mode = 2;
  press(kDown, 2);   // "Reload gen. map data" (0 to 2)
  press(kTwo);
  press(kDown);      // "Reload tilemap" (-1 to 2)
  press(kMinus);
  press(kDown, 3);   // "Reload zonemap" (0 to 2)
  press(kBackspace);
  press(kDown, 3);   // "Reload scripts" (0 to 1): 7 is beyond it
  press(kSeven);
  press(scEsc);
  live_preview_menu();
  EXPECT_EQ(lump_reloading.gmap.mode, 2);
  EXPECT_EQ(lump_reloading.maptiles.mode, -1);
  EXPECT_EQ(lump_reloading.zonemap.mode, 0);
  EXPECT_EQ(lump_reload_scripts.mode, 1);
  EXPECT_EQ(headless_queued_steps(), 0);
}

// Space, and a left click on the row under the cursor, activate it.
TEST_F(LivePreviewMenu, SpaceOrAClickOnTheRowActivates) {
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    headless_queue_idle(1);
    if (way == 0) {
      press(57);
    } else {
      headless_queue_mouse(10, 8, 0);   // over "Exit", the cursor's row
      headless_queue_idle(1);
      headless_queue_mouse(10, 8, 1);
      headless_queue_mouse(10, 8, 0);
      headless_queue_idle(1);
    }
    headless_queue_idle(3);
    press(scEsc);   // not reached when the row was activated
    live_preview_menu();
    EXPECT_GT(headless_queued_steps(), 0) << "left before the Esc";
    headless_backend_reset();
  }
}

// The screen behind the menu is its background, and a help line is gone
// once the cursor moves on to an item without one.
TEST_F(LivePreviewMenu, TheScreenStaysBehindAndNoHelpLineLingers) {
  Frame* page = vpage_frame(vpage);
  ASSERT_NE(page, nullptr);
  for (int y = 150; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page->image[y * page->pitch + x] = 44;
  lump_reloading.passmap.changed = true;   // "Force reload of wallmap": a help line
  headless_queue_idle(1);
  press(kDown, 13);   // its help line shows...
  press(kUp, 4);      // ...and the global NPC definitions' policy has none
  headless_queue_idle(2);
  press(scEsc);
  live_preview_menu();
  const HeadlessPage& last = headless_last_page();
  ASSERT_EQ(last.width, 320);
  const uint32_t behind = master_palette[44].r << 16 | master_palette[44].g << 8 | master_palette[44].b;
  int kept = 0;
  for (int y = 190; y < 200; ++y)   // below the menu's box
    for (int x = 0; x < 320; ++x) kept += headless_pixel_rgb(x, y) == behind;
  EXPECT_EQ(kept, 10 * 320) << "the screen behind, with no help box over it";
}

}  // namespace
