// The on-screen keyboards: taps on the touch keyboard's keys where the
// built-in layout puts them, a press that slides off, the pages, and the
// gamepad keyboard's grid and side column.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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
#include "menus/support_input.h"
#include "support/headless_screen.h"
#include "menus/virtual_keyboards.h"
#include "script/needs_backends.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/slice_layout.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/text_slice.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

// A modal loop that is still waiting when the queued input has run out
// would wait for ever: after a second without queued steps this stops the
// test program with a message instead.
class InputWatchdog {
 public:
  InputWatchdog() : thread_([this] { run(); }) {}
  ~InputWatchdog() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    int idle_ms = 0;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      idle_ms = headless_queued_steps() == 0 ? idle_ms + 10 : 0;
      // The close request would end the whole program inside setkeys.
      if (idle_ms >= 1000) {
        std::fprintf(stderr, "A keyboard waited past its queued input\n");
        std::abort();
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class Keyboards : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    screen = NewSlice(nullptr);
    screen->Width = 320;
    screen->Height = 200;
    slice_tree_root = screen;
  }
  void TearDown() override {
    slice_tree_root = nullptr;
    DeleteSlice(&screen, 0);
  }
  Slice* screen = nullptr;
  LogCapture log;
  InputWatchdog watchdog;
  test_support::HeadlessScreen display;
};

// Key centres by the built-in layout: 50 pixels of prompt, then rows of 37;
// row 0 has ten 32-pixel cells, the other rows nine within 16 pixels of
// side padding. Special buttons sit in the empty end cells of rows 2 and 3.
XYPair key_centre(int row, int cell) {
  const int left = row == 0 ? 0 : 16;
  return XYPair{left + 32 * cell + 16, 50 + 37 * row + 18};
}
const XYPair kH = key_centre(1, 5), kI = key_centre(0, 7), kJ = key_centre(1, 6);
const XYPair kShift = key_centre(2, 0), kDel = key_centre(2, 8);
const XYPair kSymbols = key_centre(3, 0), kEnter = key_centre(3, 8);

void tap(XYPair at) {
  headless_queue_mouse(at.x, at.y, 1);
  headless_queue_mouse(at.x, at.y, 0);
}

TEST_F(Keyboards, TapsTypeAtTheKeysOfTheLayout) {
  for (XYPair at : {kH, kI, kEnter}) tap(at);
  EXPECT_EQ(touch_virtual_keyboard("", -1, "Name?"), "hi");
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(Keyboards, APressThatSlidesOffTypesNothing) {
  headless_queue_mouse(kH.x, kH.y, 1);
  headless_queue_mouse(kJ.x, kJ.y, 1);   // slid onto another key: not pressed either
  headless_queue_mouse(kJ.x, kJ.y, 0);
  tap(kEnter);
  EXPECT_EQ(touch_virtual_keyboard("ab", -1, ""), "ab");
}

TEST_F(Keyboards, MaximumLengthAndDelete) {
  for (XYPair at : {kH, kDel, kDel, kH, kEnter}) tap(at);
  EXPECT_EQ(touch_virtual_keyboard("abcde", 5, ""), "abch");
  for (XYPair at : {kDel, kDel, kDel, kEnter}) tap(at);
  EXPECT_EQ(touch_virtual_keyboard("a", -1, ""), "") << "Del on an empty text does nothing";
}

TEST_F(Keyboards, ShiftAndSymbolPages) {
  // Shift: capitals until Shift again; Symbols clears Shift, and Symbols
  // again goes back to the letters, not the capitals.
  for (XYPair at : {kShift, kH, kH, kShift, kH, kSymbols, kH, kShift, kH, kSymbols, kH,
                    kSymbols, kH, kEnter})
    tap(at);
  EXPECT_EQ(touch_virtual_keyboard("", -1, ""), "HHh-H-h");
}

constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kSpace = 57, kEsc = 1;

std::string pad(const std::vector<int>& keys, const std::string& text = "", int max = -1) {
  for (int k : keys) headless_queue_press(k);
  return gamepad_virtual_keyboard(text, max, -1);
}

TEST_F(Keyboards, GamepadGridAndSideColumn) {
  // A, B; left twice from column 1 is the side column's DEL; down is DONE.
  EXPECT_EQ(pad({kSpace, kRight, kSpace, kLeft, kLeft, kSpace, kDown, kSpace}), "A");
  // Left in the side column goes to column 12 of the same row; up from row
  // 0 wraps to row 6; right from column 12 enters the side column and right
  // again column 0, whose row 6 holds the underscore.
  EXPECT_EQ(pad({kLeft, kLeft, kSpace, kUp, kRight, kRight, kSpace, kLeft, kDown, kSpace}),
            "M_");
  EXPECT_EQ(headless_queued_steps(), 0);
}

TEST_F(Keyboards, GamepadMaximumAndCancel) {
  EXPECT_EQ(pad({kSpace, kEsc, kLeft, kDown, kSpace}, "abcde", 5), "abcd");
  EXPECT_EQ(pad({kEsc, kEsc, kLeft, kDown, kSpace}, "a"), "");
  EXPECT_TRUE(log.contains("gamepad_virtual_keyboard player=-1"));
  for (int k : {kLeft, kDown, kSpace}) headless_queue_press(k);
  EXPECT_EQ(gamepad_virtual_keyboard("x", -1, 9), "x");
  EXPECT_TRUE(log.contains("WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player 9"));
}

}  // namespace
