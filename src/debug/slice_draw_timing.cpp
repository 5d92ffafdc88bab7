// The slice-type and draw-type timers of the frame-time profiler, around the
// drawing of a whole screen's slice tree. They run only while the CPU usage
// shows, so that the drawers' timer calls cost a test otherwise.
#include "debug/frame_profiler.h"

void begin_slice_draw_timing() {
  if (cpu_usage_mode == 0) return;
  itemized_begin(slice_type_timer);
  itemized_begin(draw_type_timer);
}

void end_slice_draw_timing() {
  // Ended with the display's own smoothing and publishing, so that these
  // rows move in step with the frame rows they stand beside. A timer that
  // was not begun (the display came on mid-draw) is left alone.
  itemized_end_frame(slice_type_timer, debug_cpu_display.smoothing, debug_cpu_display.publish);
  itemized_end_frame(draw_type_timer, debug_cpu_display.smoothing, debug_cpu_display.publish);
}
