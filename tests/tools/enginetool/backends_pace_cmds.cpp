// Frame pacing in real time: "pace TICKS MS" runs TICKS frames of setwait and
// dowait at MS milliseconds a tick and prints each frame's interval in
// milliseconds, one a line; "pace TICKS MS STALL_AT STALL_MS" also stalls for
// STALL_MS before frame STALL_AT, to show where the next deadline lands.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/strutil.h"
#include "tools/enginetool/enginetool.h"

namespace {

int pace(const EngineArgs& args) {
  int32_t ticks = 0, ms = 0, stall_at = -1, stall_ms = 0;
  if (!parse_int(args[0], ticks, true) || ticks < 1 || !parse_int(args[1], ms, true) || ms < 1)
    return engine_fail("pace: TICKS and MS must be positive whole numbers");
  if (args.size() >= 4 &&
      (!parse_int(args[2], stall_at, true) || !parse_int(args[3], stall_ms, true) || stall_ms < 0))
    return engine_fail("pace: STALL_AT and STALL_MS must be whole numbers");
  dowait_deadline = pacing_now();
  double last = pacing_now();
  for (int32_t i = 0; i < ticks; ++i) {
    if (i == stall_at) std::this_thread::sleep_for(std::chrono::milliseconds(stall_ms));
    setwait(ms, 0);
    dowait();
    const double now = pacing_now();
    std::printf("%.3f\n", (now - last) * 1000);
    last = now;
  }
  return 0;
}

const EngineCommand pace_command("pace", "pace TICKS MS [STALL_AT STALL_MS]", 2, pace);

}  // namespace
