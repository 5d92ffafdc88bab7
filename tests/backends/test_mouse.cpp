// The per-tick mouse record and the cursor-visibility state, driven through
// the headless back end's mouse and the table's generic io_mousebits.
#include <gtest/gtest.h>

#include "backends/gfxio_defaults.h"
#include "backends/input_update.h"
#include "backends/mouse.h"
#include "core/errors.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// Feeds pointer, button, wheel and focus values to the headless back end and checks what
// UPDATE_MOUSE_STATE makes of them. tick() sets position and buttons and runs one update; the
// results are read through the mouse pointer. Most results depend on earlier ticks, so the order
// of calls within a test matters. Buttons are bits: 1 is left, 2 is right.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    gfxio_default::reset_mousebits_state();
    pending_clicks = 0;
    reset_mouse_state();
    // Fetched once per test: updates show through this same pointer, so it isn't fetched again
    // after a tick.
    mouse = readmousestate();
  }
  void TearDown() override {
    reset_mouse_state();
    headless_backend_uninstall();
  }

  // One tick with the pointer at (x, y) and these buttons held.
  void tick(int x, int y, int buttons) {
    // Wheel, focus and pointer-over are not touched here and keep what the test last gave them.
    headless_mouse.x = x;
    headless_mouse.y = y;
    headless_mouse.buttons = buttons;
    UPDATE_MOUSE_STATE();
  }

  MouseInfo* mouse = nullptr;
};

TEST_F(MouseTest, ClickShorterThanAFrameShowsForOneTickThenReleases) {
  // The polling thread saw the left button go down and up between frames.
  pending_clicks = 1;
  // No button is down any more, yet the pending click is reported as both a click and a held
  // button.
  tick(5, 5, 0);
  EXPECT_EQ(mouse->clicks & 1, 1);
  EXPECT_EQ(mouse->buttons & 1, 1);
  EXPECT_EQ(mouse->release, 0);
  EXPECT_EQ(mouse->left_click_age, 1);

  tick(5, 5, 0);
  EXPECT_EQ(mouse->clicks, 0);
  EXPECT_EQ(mouse->buttons, 0);
  // The release comes one tick after the click, so the two are never reported together.
  // left_click_age runs 1, 2 and then back to 0.
  EXPECT_EQ(mouse->release, 1);
  EXPECT_EQ(mouse->left_click_age, 2);

  tick(5, 5, 0);
  EXPECT_EQ(mouse->release, 0);
  EXPECT_EQ(mouse->left_click_age, 0);
}

TEST_F(MouseTest, ClickThatFocusesTheWindowIsNotSeenUntilAllButtonsAreUp) {
  headless_window_state.focused = 0;
  tick(0, 0, 0);                       // last button-free tick: unfocused
  headless_window_state.focused = 1;   // the click gives the focus
  tick(0, 0, 1);
  EXPECT_EQ(mouse->clicks, 0);
  EXPECT_EQ(mouse->buttons, 0);
  tick(0, 0, 3);                       // another button joins: still ignored
  EXPECT_EQ(mouse->clicks, 0);
  EXPECT_EQ(mouse->buttons, 0);
  tick(0, 0, 0);
  // The press was never reported, so its release isn't either.
  EXPECT_EQ(mouse->release, 0);
  tick(0, 0, 1);                       // now focused at release: seen
  EXPECT_EQ(mouse->clicks, 1);
  EXPECT_EQ(mouse->buttons, 1);
}

TEST_F(MouseTest, RightDragStartsTheTickAfterThePressAndCountsFromThere) {
  tick(100, 50, 0);
  tick(110, 50, 2);   // press
  EXPECT_EQ(mouse->dragging, 0);
  EXPECT_EQ(mouse->clickstart_x, 110);
  EXPECT_EQ(mouse->clickstart_y, 50);
  // The step from 110 to 120 is not counted. Dragging starts here at distance 0, so x = 130 gives
  // 10 and x = 140 gives 20.
  tick(120, 50, 2);
  EXPECT_EQ(mouse->dragging, 2);
  EXPECT_EQ(mouse->drag_dist, 0);
  tick(130, 50, 2);
  EXPECT_EQ(mouse->drag_dist, 10);
  tick(140, 50, 2);
  EXPECT_EQ(mouse->drag_dist, 20);
  // movedist covers this tick alone, 130 to 140, while drag_dist has added up to 20.
  EXPECT_EQ(mouse->movedist, 10);
  EXPECT_EQ(mouse->moved, -1);
  tick(140, 50, 0);   // released: the drag ends
  EXPECT_EQ(mouse->dragging, 0);
  EXPECT_EQ(mouse->release, 2);
  EXPECT_EQ(mouse->moved, 0);
  // The distance outlives the drag on the release tick, so a reader of release can tell a drag
  // from a plain click. The next press clears it.
  EXPECT_EQ(mouse->drag_dist, 20) << "the release of a drag is no click";
  tick(140, 50, 2);   // a new press starts from 0
  EXPECT_EQ(mouse->drag_dist, 0);
}

TEST_F(MouseTest, WheelIsNegatedAndCountedInNotches) {
  headless_mouse.wheel = 120;
  UPDATE_MOUSE_STATE();
  EXPECT_EQ(mouse->wheel, -120);
  EXPECT_EQ(mouse->wheel_delta, -120);
  EXPECT_EQ(mouse->wheel_clicks, -1);
  // The back end's wheel value is a running total. Going from 120 to 180 gives a negated change of
  // -60, less than a full notch of 120, so no wheel click is counted.
  headless_mouse.wheel = 180;   // half a notch more
  UPDATE_MOUSE_STATE();
  EXPECT_EQ(mouse->wheel_delta, -60);
  EXPECT_EQ(mouse->wheel_clicks, 0);
  UPDATE_MOUSE_STATE();
  EXPECT_EQ(mouse->wheel_delta, 0);
}

TEST_F(MouseTest, ActiveNeedsPointerOverAndFocus) {
  tick(1, 1, 0);
  EXPECT_NE(mouse->active, 0);
  headless_window_state.mouse_over = 0;
  tick(1, 1, 0);
  EXPECT_EQ(mouse->active, 0);
  // Put back before the focus is taken away, so that each condition is shown to clear active by
  // itself.
  headless_window_state.mouse_over = 1;
  headless_window_state.focused = 0;
  tick(1, 1, 0);
  EXPECT_EQ(mouse->active, 0);
}

TEST_F(MouseTest, ClickReconfinesAfterTheLastFree) {
  mouse_confine_rect(10, 100, 20, 80);
  mouse_rect.active = false;   // freed by the global keys, twice
  mouse_reconfine = {true, true, 2};
  // The first click only takes one free off the count, 2 to 1, and uses up the flag; the rectangle
  // stays inactive.
  tick(0, 0, 1);
  EXPECT_FALSE(mouse_reconfine.reconfine_on_next_click);
  EXPECT_EQ(mouse_reconfine.free_count, 1);
  EXPECT_FALSE(mouse_rect.active);
  // With the button up for a tick, the next press counts as a new click.
  tick(0, 0, 0);
  // Set again because the first click cleared it. This click brings the count from 1 to 0, and the
  // confinement returns.
  mouse_reconfine.reconfine_on_next_click = true;
  tick(0, 0, 1);
  EXPECT_EQ(mouse_reconfine.free_count, 0);
  EXPECT_TRUE(mouse_rect.active);
  mouse_confine_rect(-1, -1, -1, -1);
}

TEST_F(MouseTest, CursorVisibilityStoresValidStatesAndRejectsOthers) {
  EXPECT_EQ(getcursorvisibility(), -2);
  setcursorvisibility(0);
  EXPECT_EQ(getcursorvisibility(), 0);
  EXPECT_EQ(headless_mouse_visibility, 0);
  {
    LogCapture log;
    setcursorvisibility(1);
    EXPECT_TRUE(log.contains("Bad setcursorvisibility(1) call"));
  }
  // The refused value 1 changed neither the stored state nor the back end's.
  EXPECT_EQ(getcursorvisibility(), 0);
  EXPECT_EQ(headless_mouse_visibility, 0);
  show_cursor_now();
  EXPECT_EQ(getcursorvisibility(), -1);
  EXPECT_EQ(headless_mouse_visibility, -1);
  hide_cursor_now();
  EXPECT_EQ(headless_mouse_visibility, 0);
  defaultcursorstate();
  EXPECT_EQ(getcursorvisibility(), -2);
  // Changes only the back end's value, so the -2 afterwards must come from the stored state being
  // applied again.
  headless_mouse_visibility = 99;
  reapply_mouse_visibility();
  EXPECT_EQ(headless_mouse_visibility, -2);
}

}  // namespace
