// A screen and keyboard for modal screens in tests: the headless back end,
// a 320 x 200 8-bit page, the default font, palette and UI colours, no keys
// down, the mouse reset and the player's default key bindings. Keys are
// queued with headless_queue_press (support/headless_backend.h). The UI
// colours, box styles and speed control are put back when it goes.
//
//   test_support::HeadlessScreen screen;
//   headless_queue_press(28);
//   EXPECT_EQ(menu_under_test(), 1);
#pragma once

namespace test_support {

class HeadlessScreen {
 public:
  HeadlessScreen();
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;
};

// While one lives, pacing reads a clock that moves on a tenth of a second at
// every look and never sleeps, so that every page a screen shows reaches the
// back end (none is dropped as too soon after the one before); the real
// clock is back when it goes.
class EveryFramePresented {
 public:
  EveryFramePresented();
  ~EveryFramePresented();
  EveryFramePresented(const EveryFramePresented&) = delete;
  EveryFramePresented& operator=(const EveryFramePresented&) = delete;
};

}  // namespace test_support
