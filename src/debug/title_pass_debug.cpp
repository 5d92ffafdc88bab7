// The debug displays and switches that each title pass turns off, and the
// frame timing that entering the main loop starts while profiling.
#include "debug/debug_state.h"
#include "debug/frame_profiler.h"
#include "game/needs_debug.h"

void debug_modes_off_for_title_pass() {
  reset_debug_state();
  script_debugger_flags = 0;
  cpu_usage_frame_end(debug_cpu_display);
}

void begin_frame_timing_if_profiling() {
  if (cpu_usage_mode != 0) itemized_begin(frame_timer);
}
