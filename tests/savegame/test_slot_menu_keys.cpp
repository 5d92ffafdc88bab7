// The slot menu driven by keys and the mouse on the headless back end:
// loading picks a used slot and refuses an empty one, saving over a used
// slot asks first, the title's menu starts a new game or quits, the wheel
// and a drag scroll a long list, the menu sits on the centred 320x200 view
// of a larger screen, and a text box's save and load actions ask through
// the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/quit_request.h"
#include "backends/resolution.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "game/main_loop_requests.h"
#include "menus/menu_state.h"
#include "menus/needs_savegame.h"
#include "support/test_files.h"
#include "savegame/save_slots.h"
#include "savegame/slot_menu.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/screen_text.h"
#include "support_save_game.h"
#include "support_slot_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEsc = 1, kEnter = 28, kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

class SlotMenuKeys : public SaveGameTest {
 protected:
  void SetUp() override {
    SaveGameTest::SetUp();
    screen_.emplace();
    SlotFile f;
    f.heroes = {{0, 0, "Ann", 3}};
    ASSERT_TRUE(write_slot_file(save_slot_file(1), f));
  }
  void TearDown() override {
    engine_screen_count = 0;
    load_request = 0;
    screen_.reset();
    SaveGameTest::TearDown();
  }
  int run(const std::vector<int>& keys, bool loading, bool at_title) {
    headless_queue_step({});
    for (int k : keys) headless_queue_press(k);
    return slot_menu(loading, at_title, false);
  }
  std::optional<test_support::HeadlessScreen> screen_;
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

class SlotMenuMouse : public SlotMenuKeys {
 protected:
  void SetUp() override {
    SlotMenuKeys::SetUp();
    engine_screen_count = 1;   // mouse menus on
    gen[197] = 20;
    lastsaveslot = 1;          // the save menu opens on slot 0
  }
  // The pointer moves there with these buttons held; wheel is the back
  // end's running wheel count. A menu's steps start with one of these, so
  // that no step before it sees the wheel early.
  static void mouse(int x, int y, int buttons, int wheel = -1) {
    if (wheel >= 0) headless_mouse.wheel = wheel;
    headless_queue_mouse(x, y, buttons);
  }
  // The menu decides on the mouse when it opens, from the pointer's last
  // tick: over the window.
  int save_menu() {
    readmousestate()->active = -1;
    return slot_menu(false, false, false);
  }
};

TEST_F(SlotMenuMouse, TheWheelScrollsFourRowsAndTheCursorStaysInView) {
  mouse(160, 5, 0, 0);       // over nothing
  mouse(160, 5, 0, 120);     // one notch down
  headless_queue_press(kEnter);
  EXPECT_EQ(save_menu(), 3) << "rows 3-6 shown: the cursor moved from 0 onto 3";
  mouse(160, 5, 0, 0);
  mouse(160, 5, 0, 120 * 10);   // far past the end: the last four rows
  headless_queue_press(kEnter);
  EXPECT_EQ(save_menu(), 16);
}

TEST_F(SlotMenuMouse, ADragScrollsARowPer44PixelsAndItsReleasePicksNothing) {
  mouse(160, 190, 0, 0);     // over the fourth row shown (slot 3)
  mouse(160, 190, 1);        // press: the cursor goes there
  mouse(160, 190, 1);        // held: the drag begins
  mouse(160, 14, 1);         // 176 pixels up: four rows, the cursor kept in view
  mouse(160, 100, 0);        // released over slot 4: not a click
  headless_queue_press(kEnter);
  EXPECT_EQ(save_menu(), 3) << "the list starts at the button row (-1): four rows on, top row 3";
  // A press and release without moving is a click on that row.
  mouse(160, 150, 0, 0);
  mouse(160, 150, 1);
  mouse(160, 150, 0);
  EXPECT_EQ(save_menu(), 2);
}

int32_t variable_resolution() { return -1; }

// A picture that differs from place to place, so that a copy of it put back
// at another place shows.
int backdrop(int x, int y) { return 16 + (x + 3 * y) % 200; }

// At 320x200 and at 640x400 the menu is drawn on the 320x200 view in the
// screen's middle: its caption and rows sit there, the screen's own picture
// stays around them (beside the rows too, inside the view), and a click on
// a slot as it is drawn picks that slot.
TEST_F(SlotMenuMouse, TheMenuSitsOnTheCentredViewAndTakesClicksWhereItIsDrawn) {
  for (const XYPair size : {XYPair{320, 200}, XYPair{640, 400}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    const int ox = (size.w - 320) / 2, oy = (size.h - 200) / 2;
    gfx_supports_variable_resolution = variable_resolution;
    reset_vpages_for_tests();
    resolution = size;
    Frame* screen = frame_new(size.w, size.h, 1, true);
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) screen->image[size_t(y * screen->pitch + x)] = uint8_t(backdrop(x, y));
    vpage = register_page(screen);
    frame_unload(&screen);
    const test_support::EveryFramePresented every_frame;
    // Slot 2's row, the third shown, is 310 x 42 from the view's (5, 111).
    const XYPair slot2{ox + 160, oy + 23 + 44 * 2 + 20};
    mouse(ox + 160, oy + 5, 0, 0);    // over the caption's row, between the buttons
    mouse(ox + 160, oy + 5, 0);
    mouse(slot2.x, slot2.y, 1);       // press on slot 2
    mouse(slot2.x, slot2.y, 0);       // and let go: a click
    headless_queue_press(kEsc);       // not reached when the click was taken
    EXPECT_EQ(save_menu(), 2) << "the click picked the slot drawn under it";

    const HeadlessPage& shown_page = headless_last_page();
    ASSERT_EQ(shown_page.width, size.w) << "the whole screen is shown";
    ASSERT_EQ(shown_page.height, size.h);
    Picture shown;
    shown.w = shown_page.width;
    shown.h = shown_page.height;
    shown.px = shown_page.pixels8;
    const std::vector<test_support::TextAt> cancel = test_support::find_text(shown, "CANCEL");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].x, ox + 50 - textwidth("CANCEL", 1) / 2 + 1) << "centred on the view's x 50";
    EXPECT_EQ(cancel[0].y, oy + 6 + 1);
    const std::vector<test_support::TextAt> ann = test_support::find_text(shown, "Ann");
    ASSERT_EQ(ann.size(), 1u) << "slot 1's leader";
    EXPECT_EQ(ann[0].x, ox + 14 + 1);
    EXPECT_EQ(ann[0].y, oy + 25 + 44 + 1);
    // The screen's picture where the menu draws nothing: the screen's
    // corners, and inside the view beside the buttons and the rows.
    for (const XYPair at : {XYPair{0, 0}, XYPair{size.w - 1, size.h - 1}, XYPair{ox + 200, oy + 8},
                            XYPair{ox, oy + 100}, XYPair{ox + 318, oy + 150}})
      EXPECT_EQ(headless_pixel_index(at.x, at.y), backdrop(at.x, at.y)) << "at " << at.x << "," << at.y;
    headless_backend_reset();   // the Esc left over
  }
  reset_vpages_for_tests();
  resolution = XYPair{320, 200};
}

TEST_F(SlotMenuKeys, TextBoxActionsThatAskThroughTheMenus) {
  // Save -2 and load -2: the save menu (Down onto slot 0, empty: saved
  // without a question), then the load menu (Down onto slot 1 and Enter):
  // the load is left to the main loop.
  lastsaveslot = 0;
  load_request = 0;
  headless_queue_step({});
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  headless_queue_step({});
  headless_queue_press(kDown);
  headless_queue_press(kEnter);
  delete_save_load_for_textbox(0, -2, -2);
  EXPECT_TRUE(save_slot_used(0, ""));
  EXPECT_EQ(load_request, 2);
  // Cancelling both menus saves and requests nothing.
  fs::remove(save_slot_file(0));
  load_request = 0;
  headless_queue_step({});
  headless_queue_press(kEsc);
  headless_queue_step({});
  headless_queue_press(kEsc);
  delete_save_load_for_textbox(0, -2, -2);
  EXPECT_FALSE(save_slot_used(0, ""));
  EXPECT_EQ(load_request, 0);
}

}  // namespace
