// Frame pacing: the deadlines that setwait sets and dowait waits for, the
// game's speed control and the tick counter. All times are seconds of one
// monotonic clock, tick lengths milliseconds (setwait, dowait, setvis_deadline
// and get_tickcount are declared in core/needs_backends.h).
#pragma once
#include <cstdint>

// ---- State (main thread only) -----------------------------------------------------------

extern double speedcontrol;       // the game's tick length in ms; 55 at start
extern double speed_multiplier;   // every tick length is divided by it; 1.0 at start
extern double dowait_deadline;    // dowait returns once the clock passes it
extern double flip_deadline;      // dowait answers true once the clock reaches it
extern int32_t tickcount;         // dowait calls so far
extern int32_t tick_parity;       // 0 and 1 alternating with every dowait
// What use_speed_control returns to when a replay ends: -1, or 0 after
// run_without_speed_control.
extern int32_t run_speed_control;

// Sets speedcontrol: clamped to 5..200 ms; unless the back end keeps whole
// milliseconds (gfx_slot_directx_flag), 8, 11, 16 and 33 become the exact
// 120, 90, 60 and 30 ticks per second.
void set_speedcontrol(double ms);

// ---- The clock ---------------------------------------------------------------------------
// Tests replace the clock and the sleep (pacing_state.h) so that pacing runs
// on a clock they advance; the defaults are timer_seconds and a real sleep.

using PacingClock = double (*)();
using PacingSleep = void (*)(int milliseconds);
// The clock that pacing and frame skipping read.
double pacing_now();
