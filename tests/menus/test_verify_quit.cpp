// The quit confirmation: the leader walks with Left and Right held; walking
// past a quarter of the box decides, Use decides once past a tenth, Esc
// leaves without quitting, and a leader without a walkabout still gets a
// working prompt.
#include <gtest/gtest.h>

#include <vector>

#include "backends/presentation.h"
#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "gamedata/needs_game.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "menus/menu_activate.h"
#include "menus/needs_game.h"
#include "menus/support_input.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"
#include "support/headless_screen.h"
#include "support/log_capture.h"

namespace {

constexpr int kEsc = 1, kEnter = 28, kLeft = 75, kRight = 77;

class VerifyQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    input_reset();
    saved_gen_ = gen;
    if (gen.size() < 500) gen.resize(500, 0);
    saved_walker_ = herow[0];
    quit_game_request = false;
    walkabout_ = NewSlice();
    walkabout_->Width = walkabout_->Height = 20;
    sprite_ = NewSlice(walkabout_);
    sprite_->Lookup = SL_SPRITE;
    sprite_->Width = sprite_->Height = 20;
    herow[0].sl = walkabout_;
    herow[0].speed = 4;
  }
  void TearDown() override {
    herow[0] = saved_walker_;
    DeleteSlice(&walkabout_, 0);
    quit_game_request = false;
    gen = saved_gen_;
  }

  // Holds key for `frames` ticks, lets go, then presses `then` (Esc ends
  // any prompt that is still open).
  static void hold_then(int key, int frames, int then) {
    headless_queue_step({{key, true}});
    headless_queue_idle(frames - 1);
    headless_queue_step({{key, false}});
    if (then != kEsc) headless_queue_press(then);
    headless_queue_press(kEsc);
  }

  Slice* walkabout_ = nullptr;
  Slice* sprite_ = nullptr;
  HeroWalker saved_walker_;
  std::vector<int32_t> saved_gen_;
  test_support::HeadlessScreen screen_;
};

// On a 320-wide screen the box is 200 wide: limit 50, threshold 20.
TEST_F(VerifyQuit, WalkingAndConfirmingDecide) {
  struct Case {
    const char* what;
    int key, speed, frames, then;
    bool quits;
  };
  const Case cases[] = {
      {"13 steps of 4 reach -52, past the limit at the 14th check", kLeft, 4, 13, kEsc, true},
      {"12 steps stop at -48, inside the limit", kLeft, 4, 12, kEsc, false},
      {"Use at -24, past the threshold", kLeft, 4, 6, kEnter, true},
      {"Use at -20 is not past the threshold", kLeft, 4, 5, kEnter, false},
      {"a tap of Left is one step: Use at -4 does not quit", kLeft, 4, 1, kEnter, false},
      {"walking out on the No side", kRight, 4, 13, kEnter, false},
      {"speed 1 walks 2 a tick: -50 after 25 ticks is inside", kLeft, 1, 25, kEsc, false},
      {"speed 1: -52 after 26 ticks", kLeft, 1, 26, kEsc, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quit_game_request = false;
    herow[0].speed = c.speed;
    headless_backend_reset();
    input_reset();
    hold_then(c.key, c.frames, c.then);
    verify_quit();
    EXPECT_EQ(quit_game_request, c.quits);
  }
}

TEST_F(VerifyQuit, OnTheNoSideThePromptEndsWithoutAnotherKey) {
  // Esc is never queued: only walking past the limit can end the prompt.
  headless_queue_step({{kRight, true}});
  headless_queue_idle(12);
  headless_queue_step({{kRight, false}});
  headless_queue_idle(3);
  verify_quit();
  EXPECT_FALSE(quit_game_request);
  EXPECT_GT(headless_queued_steps(), 0) << "it ended at the 14th check";
}

TEST_F(VerifyQuit, EscLeavesAtOnceEvenPastTheLimit) {
  headless_queue_step({{kLeft, true}});
  headless_queue_idle(12);
  headless_queue_step({{kLeft, false}, {kEsc, true}});
  verify_quit();
  EXPECT_FALSE(quit_game_request) << "cancel is looked at before the walk";
}

TEST_F(VerifyQuit, BoxHeightFollowsTheLeadersSprite) {
  // The box (style 14) is centred at y 95; its top edge is where its
  // edge colour starts.
  struct Case {
    const char* what;
    int sprite_height;
    bool has_sprite;
    int top;
    const char* bug;
  };
  const Case cases[] = {
      {"a short sprite: 42 high", 19, true, 95 - 21, nullptr},
      {"a 24-pixel sprite: 46 high", 24, true, 95 - 23, nullptr},
      {"a 32-pixel sprite: 54 high", 32, true, 95 - 27, nullptr},
      {"no sprite: reported, 42 high", 0, false, 95 - 21, "verify_quit: null slice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.has_sprite) sprite_->Height = c.sprite_height;
    else herow[0].sl = nullptr;
    LogCapture log;
    headless_backend_reset();
    reset_presentation_state();
    input_reset();
    // The bug report takes keys of its own.
    for (int i = 0; i < 2; ++i) {
      headless_queue_idle(3);
      headless_queue_press(kEsc);
    }
    verify_quit();
    herow[0].sl = walkabout_;
    EXPECT_FALSE(quit_game_request);
    if (c.bug) EXPECT_TRUE(log.contains(c.bug));
    else EXPECT_FALSE(log.contains("null slice"));
    const int edge = boxlook[14].edgecol;
    EXPECT_EQ(headless_pixel_index(160, c.top), edge);
    EXPECT_NE(headless_pixel_index(160, c.top - 1), edge);
  }
}

}  // namespace
