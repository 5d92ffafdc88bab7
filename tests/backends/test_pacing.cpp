// Frame pacing on a clock the test advances: sleeping moves the clock, so
// dowait's loop runs exactly as it would in real time, without any timing.
#include <gtest/gtest.h>

#include <vector>

#include "backends/pacing.h"
#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"
#include "support/backends_state_hooks.h"

namespace {

double fake_now = 0;
std::vector<int> sleeps;
double fake_clock() { return fake_now; }
void fake_sleep(int ms) {
  sleeps.push_back(ms);
  fake_now += ms / 1000.0;
}

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_pacing_state();
    reset_presentation_state();
    set_gfxio_defaults();
    fake_now = 100.0;
    sleeps.clear();
    set_pacing_clock(fake_clock, fake_sleep);
  }
  void TearDown() override {
    reset_pacing_state();
    reset_presentation_state();
    set_gfxio_defaults();
  }
};

int32_t directx_flag() { return -1; }

TEST_F(Pacing, SpeedControlClampsAndMapsCommonRates) {
  struct Case {
    double ms;
    double expected;
  };
  const Case sdl_cases[] = {{3, 5},       {250, 200},     {16, 16.666}, {8, 8.333},
                            {11, 11.111}, {33, 33.333},   {55, 55},     {5, 5},
                            {200, 200},   {17, 17},       {-10, 5}};
  for (const Case& c : sdl_cases) {
    set_speedcontrol(c.ms);
    EXPECT_DOUBLE_EQ(speedcontrol, c.expected) << c.ms;
  }
  // A back end that keeps whole milliseconds.
  gfx_slot_directx_flag = directx_flag;
  for (double ms : {8.0, 11.0, 16.0, 33.0}) {
    set_speedcontrol(ms);
    EXPECT_DOUBLE_EQ(speedcontrol, ms);
  }
  set_speedcontrol(3);
  EXPECT_DOUBLE_EQ(speedcontrol, 5);
}

TEST_F(Pacing, DeadlinesStepByOneTickAndCatchUpSmallDelays) {
  dowait_deadline = fake_now;
  setwait(55, 0);
  EXPECT_DOUBLE_EQ(dowait_deadline, 100.055);
  EXPECT_DOUBLE_EQ(requested_fps, 1000.0 / 55);
  // 20 ms late: the next deadline still counts from the previous one.
  fake_now = 100.075;
  setwait(55, 0);
  EXPECT_NEAR(dowait_deadline, 100.110, 1e-9);
}

TEST_F(Pacing, AfterAStallTheDeadlineLiesHalfToOneAndAHalfTicksAhead) {
  dowait_deadline = fake_now;
  setwait(55, 0);
  fake_now += 5.0;   // a loading screen
  setwait(55, 0);
  EXPECT_NEAR(dowait_deadline - fake_now, 0.0275, 1e-9);   // clamped up to half a tick
  // Far ahead (a deadline pushed into the future) is clamped down.
  dowait_deadline = fake_now + 10;
  setwait(55, 0);
  EXPECT_NEAR(dowait_deadline - fake_now, 0.0825, 1e-9);
}

TEST_F(Pacing, DowaitSleepsInStepsOfAtMostFiveMsUntilHalfAMsBeforeTheDeadline) {
  dowait_deadline = fake_now;
  setwait(16.67, 0);
  const int before = get_tickcount();
  dowait();
  EXPECT_EQ(get_tickcount(), before + 1);
  ASSERT_FALSE(sleeps.empty());
  for (int ms : sleeps) {
    EXPECT_GE(ms, 1);
    EXPECT_LE(ms, 5);
  }
  EXPECT_EQ(sleeps.front(), 5);
  EXPECT_GT(fake_now, dowait_deadline - 0.0005);
  EXPECT_LT(fake_now, dowait_deadline + 0.005);
}

TEST_F(Pacing, DowaitWithoutSetwaitReturnsAtOnceAndFlipsParity) {
  dowait_deadline = fake_now - 1;
  const int parity = tick_parity;
  dowait();
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(tick_parity, 1 - parity);
  dowait();
  EXPECT_EQ(tick_parity, parity);
}

TEST_F(Pacing, RunfastMakesEveryTickAMicrosecond) {
  use_speed_control = 0;
  speed_multiplier = 2;
  dowait_deadline = fake_now;
  setwait(16.666, 0);
  EXPECT_DOUBLE_EQ(requested_fps, 1e6 * 2);
  dowait();
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(Pacing, FlipDeadlineMovesOnlyOnceItHasPassed) {
  flip_deadline = fake_now - 1;
  dowait_deadline = fake_now;
  setwait(55, 200);
  // Long passed: one step (200 ms) from the old one is still behind, so it
  // is clamped up to 16.5 ms from now.
  EXPECT_NEAR(flip_deadline, fake_now + 0.0165, 1e-9);
  const double flip = flip_deadline;
  setwait(55, 200);   // not passed yet: it stays
  EXPECT_DOUBLE_EQ(flip_deadline, flip);
  EXPECT_TRUE(dowait());   // waited past it
  // Passed now: the next one is 200 ms after it, so a short tick is not due.
  setwait(16.67, 200);
  EXPECT_NEAR(flip_deadline, flip + 0.2, 1e-9);
  EXPECT_FALSE(dowait());
}

TEST_F(Pacing, LongWaitIsLoggedWithLogslow) {
  logslow = -1;
  debug_in_startup = true;
  startup_debug_text.clear();
  dowait_deadline = fake_now;
  // A clock that jumps by 0.3 s during io_waitprocessing; one 1 ms sleep
  // follows, and the wait is measured from the deadline 4 ms after start.
  static bool jumped;
  jumped = false;
  dowait_deadline = fake_now + 0.004;
  io_waitprocessing = [] {
    if (!jumped) fake_now += 0.3;
    jumped = true;
  };
  dowait();
  EXPECT_NE(startup_debug_text.find("DOWAIT() took 297ms"), std::string::npos)
      << startup_debug_text;
}

TEST_F(Pacing, FramesAreSkippedOnlyAboveTwiceTheCap) {
  // maxfps 30 at 60 ticks per second: r = 2, never skipped.
  maxfps = 30;
  requested_fps = 60;
  last_shown_frame_time = fake_now;
  for (int n = 0; n < 12; ++n) {
    setvispage_count = n;
    EXPECT_FALSE(should_skip_frame()) << n;
  }
  // maxfps 20 (r = 3): within 1/20 s of the last shown page, count mod 3 == 2 skips.
  maxfps = 20;
  for (int n = 0; n < 9; ++n) {
    last_shown_frame_time = fake_now;
    setvispage_count = n;
    EXPECT_EQ(should_skip_frame(), n % 3 == 2) << n;
  }
  // Once 1/20 s has passed the page is shown whatever the count.
  setvispage_count = 2;
  last_shown_frame_time = fake_now - 0.06;
  EXPECT_FALSE(should_skip_frame());
  EXPECT_DOUBLE_EQ(last_shown_frame_time, fake_now);
}

}  // namespace
