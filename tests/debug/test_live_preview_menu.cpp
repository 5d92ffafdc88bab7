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
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/vpages.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

int32_t variable_resolution() { return -1; }

constexpr int kDown = 80, kLeft = 75, kRight = 77;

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

}  // namespace
