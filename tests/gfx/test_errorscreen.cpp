// The error screen as the player sees it: drawn on a page, presented through
// the back end, ended by a key from the headless back end's queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "backends/resolution.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gfxio.h"
#include "gfx/gfxstate.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "support/backends_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1;
constexpr int kSpace = 57;
constexpr int kCapsLock = 58;
constexpr CallSite kSiteA = 0x1001;
constexpr CallSite kSiteB = 0x1002;

class ErrorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_backend_install();
    reset_gfxstate_for_tests();
    reset_presentation_state();
    resolution = XYPair{320, 200};
    vpage_bitdepth = 8;
    vpage = 0;
    dpage = 1;
    current_master_palette = -1;
    setquitflag(false);
    std::vector<int32_t> bits;
    get_default_game_font(bits);
    setfont(bits);
    set_fallback_font(bits);
    mode_setup();
  }
  void TearDown() override {
    setquitflag(false);
    gfx_entered = false;
    reset_gfxstate_for_tests();
    reset_font_module();
    headless_backend_uninstall();
  }

  // Whether `text`, drawn as the screen draws it (built-in edged font, UI
  // colour "Text"), appears somewhere on the last presented page: every
  // glyph pixel of our own rendering must be at the same place there.
  static bool presented_page_shows(const std::string& text) {
    const HeadlessPage& shown = headless_last_page();
    if (shown.format != 0 || shown.pixels8.empty()) return false;
    const int colour = uilook[13];
    Frame* scratch = frame_new(320, 16, 1, true);
    TextRenderState state;
    state.font = fonts[4];
    state.fgcolor = colour;
    render_text(scratch, state, text, 999999, 0, 0, 999999, false, false);
    palette16_unload(&state.localpal);
    std::vector<XYPair> ink;
    for (int y = 0; y < scratch->h; ++y)
      for (int x = 0; x < scratch->w; ++x)
        if (scratch->image[y * scratch->pitch + x] == colour) ink.push_back(XYPair{x, y});
    frame_unload(&scratch);
    if (ink.empty()) return false;
    for (int dy = -16; dy < shown.height; ++dy) {
      for (int dx = -320; dx < shown.width; ++dx) {
        bool all = true;
        for (const XYPair& p : ink) {
          const int x = p.x + dx, y = p.y + dy;
          if (x < 0 || y < 0 || x >= shown.width || y >= shown.height ||
              shown.pixels8[size_t(y) * shown.width + x] != colour) {
            all = false;
            break;
          }
        }
        if (all) return true;
      }
    }
    return false;
  }

  LogCapture log;
};

TEST_F(ErrorScreen, IsDrawnOnAPageAndPresented) {
  headless_queue_press(kSpace);
  showerror(kSiteA, "Something broke", false, false);
  ASSERT_GE(headless_present_count(), 1);
  EXPECT_EQ(headless_queued_steps(), 0) << "the key ended the screen";
  EXPECT_TRUE(presented_page_shows("--  ERROR  --"));
  EXPECT_TRUE(presented_page_shows("Something broke"));
  EXPECT_TRUE(presented_page_shows("* Press any other key"));
  EXPECT_FALSE(presented_page_shows("(Error repeated)"));
  // The screen's own palette went with the page: the built-in one.
  RGBcolor builtin[256];
  default_master_palette(builtin);
  ASSERT_TRUE(headless_last_page().has_palette);
  EXPECT_EQ(headless_last_page().palette[uilook[13]].r, builtin[uilook[13]].r);
  // Afterwards the screen page is cleared for the game to draw again.
  for (int i = 0; i < 320 * 200; i += 97) ASSERT_EQ(vpages[vpage]->image[i], uilook[0]);
}

TEST_F(ErrorScreen, EscHidesItsCallSiteOnly) {
  headless_queue_press(kEsc);
  showerror(kSiteA, "Something broke", false, false);
  EXPECT_TRUE(log.contains("showerror: hiding this error"));
  const int shown = headless_present_count();

  headless_queue_press(kSpace);
  showerror(kSiteA, "Something broke", false, false);
  EXPECT_EQ(headless_present_count(), shown) << "a hidden call site is not shown";
  EXPECT_EQ(headless_queued_steps(), 1) << "and waits for no key";

  showerror(kSiteB, "Something broke", false, false);
  EXPECT_GT(headless_present_count(), shown) << "another call site still is";
  EXPECT_EQ(headless_queued_steps(), 0);
  EXPECT_TRUE(presented_page_shows("(Error repeated)"));
  EXPECT_EQ(log.count("showerror: hiding this error"), 1) << "space hides nothing";
}

TEST_F(ErrorScreen, BugTitleIsDrawn) {
  headless_queue_press(kSpace);
  showerror(0, "Invariant lost", false, true);
  EXPECT_TRUE(presented_page_shows("--  QUENDARO BUG  --"));
}

TEST_F(ErrorScreen, WithoutTheGraphicsLayerNothingIsPresented) {
  restoremode();
  showerror(kSiteA, "Something broke", false, false);
  EXPECT_TRUE(log.contains("showerror: no display"));
  EXPECT_EQ(headless_present_count(), 0);
}

TEST_F(ErrorScreen, FromInsideABackEndCallOnlyLogs) {
  headless_queue_press(kSpace);
  gfx_entered = true;
  showerror(kSiteA, "Something broke", false, false);
  gfx_entered = false;
  EXPECT_TRUE(log.contains("showerror: avoiding gfx backend rentry"));
  EXPECT_EQ(headless_present_count(), 0);
  EXPECT_EQ(headless_queued_steps(), 1);
}

// ---- The key wait under it -----------------------------------------------------------------

TEST_F(ErrorScreen, KeyWaitIgnoresLockKeysAndReadsOnceMoreWhenAsked) {
  headless_queue_press(kCapsLock);
  headless_queue_idle(1);
  headless_queue_press(kEsc);
  headless_queue_idle(1);
  EXPECT_EQ(wait_for_any_key(false, 4, true), kEsc);
  EXPECT_EQ(headless_queued_steps(), 0) << "update_again took the idle step";
}

TEST_F(ErrorScreen, KeyWaitWithAHeldKeyNeedsANewPress) {
  headless_queue_step({{30, true}});   // A goes down: a new press
  headless_queue_idle(1);              // still held: bit 0 only
  EXPECT_EQ(wait_for_any_key(false, 4, false), 30);
  EXPECT_EQ(headless_queued_steps(), 1);
  headless_queue_press(kSpace);
  EXPECT_EQ(wait_for_any_key(false, 4, false), kSpace) << "holding A does not end the wait";
}

// A pending close request: the wait's first input update sees it, and the
// global keys end the program through the exit routine.
TEST_F(ErrorScreen, KeyWaitEndsOnACloseRequest) {
  setquitflag(true);
  EXPECT_EXIT(wait_for_any_key(false, 4, true), testing::ExitedWithCode(255), "");
  setquitflag(false);
}

TEST_F(ErrorScreen, KeyWaitRepresentsTheLastPage) {
  setvispage(2, false);
  const int before = headless_present_count();
  headless_queue_press(kSpace);
  wait_for_any_key(false, 4, false);
  EXPECT_GT(headless_present_count(), before);
  EXPECT_EQ(use_speed_control, -1);
}

}  // namespace
