// setwait / dowait: every loop's tick ends by setting the next deadline and
// waiting for it.
#include "backends/pacing.h"
#include "backends/pacing_state.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "backends/presentation.h"
#include "core/debuglog.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/shared_misc.h"
#include "core/timers.h"
#include "gfx/gfxio.h"

double speedcontrol = 55;
double speed_multiplier = 1.0;
double dowait_deadline = 0;
double flip_deadline = 0;
int32_t tickcount = 0;
int32_t tick_parity = 0;
int32_t use_speed_control = -1;
int32_t run_speed_control = -1;

namespace pacing_state {

void real_sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

PacingClock pacing_clock = timer_seconds;
PacingSleep pacing_sleep = real_sleep;

}  // namespace pacing_state

using namespace pacing_state;

namespace {

int rounded_ms(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// Sets both deadlines. The tick's deadline is kept within half a tick early
// and one and a half ticks late of now: a long stall (a loading screen, a
// debugger) is dropped rather than caught up with a burst of instant ticks,
// while small delays are still made up.
void set_deadlines(double tick_ms, double flip_ms) {
  double t = use_speed_control ? tick_ms : 0.001;
  t /= speed_multiplier;
  requested_fps = 1000.0 / t;
  const double now = pacing_now();
  dowait_deadline = std::clamp(dowait_deadline + t / 1000, now + 0.5 * t / 1000,
                               now + 1.5 * t / 1000);
  const double f = flip_ms > 0 ? flip_ms : t;
  if (flip_deadline < now)
    flip_deadline = std::clamp(flip_deadline + f / 1000, now + 0.0165, now + 1.5 * f / 1000);
}

}  // namespace

double pacing_now() { return pacing_clock(); }
double frame_deadline() { return dowait_deadline; }

void setwait(double tick_ms, double flip_ms) { set_deadlines(tick_ms, flip_ms); }
void setvis_deadline() { set_deadlines(16.67, 0); }
void setvis_deadline_ms(double tick_ms) { set_deadlines(tick_ms, 0); }

bool dowait() {
  tickcount += 1;
  tick_parity = 1 - tick_parity;
  const double start = pacing_now();
  // Window events and the Steam client's callbacks are handled in every
  // pass of the wait. A frame with no time left to wait (late, or -runfast)
  // still runs the callbacks once, so that they never starve.
  bool pumped = false;
  for (double now = start; now <= dowait_deadline - 0.0005; now = pacing_now()) {
    const int previous = frame_timer.switch_to(9);
    io_waitprocessing();
    steam_pump_callbacks();
    pumped = true;
    frame_timer.switch_to(1);
    // Never more than 5 ms at a time, so that window events are handled
    // during a long wait.
    const double remaining_ms = (dowait_deadline - pacing_now()) * 1000;
    pacing_sleep(std::clamp(static_cast<int>(std::lround(remaining_ms)), 1, 5));
    frame_timer.switch_to(previous);
  }
  if (!pumped) {
    const int previous = frame_timer.switch_to(9);
    steam_pump_callbacks();
    frame_timer.switch_to(previous);
  }
  const double now = pacing_now();
  const double due = std::max(start, dowait_deadline);
  if (logslow && now > due + 0.1)
    debugline("DOWAIT() took " + std::to_string(rounded_ms(now - due)) + "ms");
  return now >= flip_deadline;
}

int get_tickcount() { return tickcount; }

void run_without_speed_control() {
  use_speed_control = 0;
  run_speed_control = 0;
}

void set_speedcontrol(double ms) {
  ms = std::clamp(ms, 5.0, 200.0);
  if (!gfx_slot_directx_flag()) {
    if (ms == 8) ms = 8.333;
    else if (ms == 11) ms = 11.111;
    else if (ms == 16) ms = 16.666;
    else if (ms == 33) ms = 33.333;
  }
  speedcontrol = ms;
}
