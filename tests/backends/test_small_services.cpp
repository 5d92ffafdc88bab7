#include <gtest/gtest.h>

#include <map>

#include "backends/heldkeys.h"
#include "backends/input_queries.h"
#include "backends/quit_request.h"
#include "core/needs_backends.h"
#include "core/needs_gamedata.h"

namespace {

TEST(KeyMarkup, WrapsTextAsKeyButton) {
  EXPECT_EQ(bind_key_markup("Esc", 15), "${KB15}Esc${KB-1}");
  EXPECT_EQ(bind_key_markup("", 3), "${KB3}${KB-1}");
  EXPECT_EQ(bind_key_markup_if(57, "Space"), "${KB57}Space${KB-1}");
  // Without text only the opening code, so the caller's text takes the colour.
  EXPECT_EQ(bind_key_markup_if(57, ""), "${KB57}");
  EXPECT_EQ(bind_key_markup_if(-3, ""), "${KB-3}");
}

TEST(ShouldShowError, DebugModeShowsLevelsTwoToFive) {
  const std::vector<int32_t> saved = gen;
  gen.assign(gen_length, 0);
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(should_show_error(level), level >= 6) << "debug mode off, level " << level;
  }
  gen[205] = 7;   // any non-zero value switches debug mode on
  for (int level = 1; level <= 11; ++level) {
    EXPECT_EQ(should_show_error(level), level >= 2) << "debug mode on, level " << level;
  }
  gen = saved;
}

TEST(QuitRequest, RaisedBySignalAndSettable) {
  setquitflag(false);
  EXPECT_FALSE(getquitflag());
  PostTerminateSignal();
  EXPECT_TRUE(getquitflag());
  PostTerminateSignal();   // raising twice keeps it raised
  EXPECT_TRUE(getquitflag());
  setquitflag(false);
  EXPECT_FALSE(getquitflag());
}

TEST(AnimationFramerate, StartsAt55AndClampsTo5Through200) {
  EXPECT_EQ(get_animation_framerate(), 55);
  const std::pair<int, int> cases[] = {{1, 5}, {5, 5}, {33, 33}, {200, 200}, {1000, 200},
                                       {-4, 5}};
  for (auto [ms, expected] : cases) {
    set_animation_framerate(ms);
    EXPECT_EQ(get_animation_framerate(), expected) << ms;
  }
  set_animation_framerate(55);
}

std::map<int, int> chord_keys;
int chord_key_bits(int code) {
  auto it = chord_keys.find(code);
  return it == chord_keys.end() ? 0 : it->second;
}

TEST(CopyKeychord, ThreeChords) {
  struct Case {
    std::map<int, int> keys;
    bool expected;
  };
  const Case cases[] = {
      {{}, false},
      {{{29, 1}, {82, 7}}, true},    // Ctrl held, Insert newly pressed
      {{{29, 1}, {82, 1}}, false},   // Insert only held
      {{{82, 7}}, false},            // Insert without Ctrl
      {{{97, 1}, {83, 1}}, true},    // Shift and Delete both merely held
      {{{97, 1}}, false},
      {{{29, 1}, {46, 3}}, true},    // Ctrl+C, a repeat counts as pressed
      {{{29, 1}, {46, 1}}, false},
      {{{46, 7}}, false},
  };
  for (const Case& c : cases) {
    chord_keys = c.keys;
    EXPECT_EQ(copy_keychord_with(&chord_key_bits), c.expected) << c.keys.size();
  }
}

// accelerated_keyrepeat with the clock and the key state given.
class AcceleratedRepeat : public ::testing::Test {
 protected:
  AcceleratedRepeatState state;
  double now = 100000;
  // One tick of `dt` ms with the key held for `held` ms in total.
  int tick(double dt, int held, int max_step, int min_step, int bits = 0, int slow = 0) {
    now += dt;
    return accelerated_keyrepeat_step(state, now, held, max_step, min_step, bits, slow);
  }
};

TEST_F(AcceleratedRepeat, NormalRepeatDuringTheFirstSeventeenHundredMs) {
  state.last_call_ms = now;
  // With a minimum step the key's own bits decide: pressed or repeating.
  EXPECT_EQ(tick(16, 16, 100, 3, /*bits=*/7), 3);
  EXPECT_EQ(tick(16, 32, 100, 3, /*bits=*/1), 0);
  EXPECT_EQ(tick(16, 48, 100, 3, /*bits=*/3), 3);
  // Without one, the slow 350/180 ms repeat decides and the step is 1.
  EXPECT_EQ(tick(16, 64, 100, 0, 7, /*slow=*/1), 0);
  EXPECT_EQ(tick(16, 80, 100, 0, 1, /*slow=*/3), 1);
}

TEST_F(AcceleratedRepeat, StepGrowsTowardsTheMaximum) {
  // A key held continuously from the first call on: the accelerated time
  // follows the hold time, so the step reaches the maximum at 5000 ms.
  state.last_call_ms = now;
  int held = 0;
  int last = 0;
  bool grew = false;
  for (int i = 0; i < 320; ++i) {   // 320 ticks of 16 ms = 5120 ms
    held += 16;
    const int step = tick(16, held, 100, 1);
    if (held > 1699) {
      EXPECT_GE(step, 1);
      EXPECT_LE(step, 100);
      EXPECT_GE(step, last) << "held " << held;   // never slows while held
      if (step > last && last > 0) grew = true;
      last = step;
    }
  }
  EXPECT_TRUE(grew);
  EXPECT_EQ(state.hold_ms, 5000);   // clamped
  EXPECT_EQ(last, 100);
  // Halfway: accelerated 3350 ms gives 10^1.5 - 1 = 30.6 of 999 parts.
  AcceleratedRepeatState half{now, 3334};
  EXPECT_EQ(accelerated_keyrepeat_step(half, now + 16, 3350, 999, 1, 0, 0), 31);
}

TEST_F(AcceleratedRepeat, MinimumStepIsAFloorOnceAccelerating) {
  state.last_call_ms = now;
  state.hold_ms = 1700;   // f = 0: m = 1, r = 0
  EXPECT_EQ(tick(0, 1800, 100, 4), 4);
  state.hold_ms = 1700;
  EXPECT_EQ(tick(0, 1800, 100, 0), 1);   // a minimum of 0 counts as 1
}

TEST_F(AcceleratedRepeat, ReleasingTheKeyDecaysTheAcceleration) {
  state.last_call_ms = now;
  state.hold_ms = 4000;
  // 100 ms with the key held for only the last 40: 3 x 60 is taken off, then
  // half of the 40 held ms is added, the key being held for less than the
  // accelerated time.
  tick(100, 40, 100, 1);
  EXPECT_EQ(state.hold_ms, 4000 - 180 + 20);
  // A pause of more than 750 ms takes 1000 more off.
  state.hold_ms = 4000;
  tick(1000, 0, 100, 1);
  EXPECT_EQ(state.hold_ms, 0);
  state.hold_ms = 4000;
  tick(700, 0, 100, 1);
  EXPECT_EQ(state.hold_ms, 4000 - 2100);
}

TEST_F(AcceleratedRepeat, FirstCallAfterStartDoesNotAccelerate) {
  // The very first call sees a huge interval since "time 0": the key counts
  // as up for all of it, so a key already held 2 s starts from the bottom.
  AcceleratedRepeatState fresh;
  EXPECT_EQ(accelerated_keyrepeat_step(fresh, 5e6, 2000, 100, 1, 0, 0), 1);
  EXPECT_EQ(fresh.hold_ms, 0);
}

}  // namespace

// The screen's rules for the on-screen gamepad, once no script, countdown or
// battle decided: a click-advanced box needs buttons only for its choices or
// a menu with controls; otherwise only a suspended player (with the game's
// hide option) loses them, unless a menu with controls or a box is up.
TEST(VirtualGamepad, TheScreensRulesDecideWhenNothingElseDid) {
  struct Case {
    bool box, choices, click, menu, suspended, hide, wanted;
  };
  const Case cases[] = {
      {true, true, true, false, false, false, true},
      {true, false, true, true, false, false, true},
      {true, false, true, false, false, false, false},
      {false, false, true, false, false, false, true},    // no box: the second rule
      {false, false, false, false, false, true, true},    // not suspended
      {false, false, false, false, true, false, true},    // suspended, kept by the game
      {false, false, false, true, true, true, true},      // a menu with controls
      {true, false, false, false, true, true, true},      // a box that waits for a key
      {false, false, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    VirtualGamepadScreen screen;
    screen.textbox_showing = c.box;
    screen.textbox_has_choices = c.choices;
    screen.click_advances_textboxes = c.click;
    screen.menu_with_controls_open = c.menu;
    screen.player_suspended = c.suspended;
    screen.hide_when_suspended = c.hide;
    EXPECT_EQ(virtual_gamepad_wanted_by_screen(screen), c.wanted)
        << c.box << c.choices << c.click << c.menu << c.suspended << c.hide;
  }
}
