// Frame pacing's module state, shared with the module's tests: the clock and
// the sleep that pacing uses, which tests replace with ones they advance.
#pragma once
#include "backends/pacing.h"

namespace pacing_state {

void real_sleep(int ms);

extern PacingClock pacing_clock;   // timer_seconds at start
extern PacingSleep pacing_sleep;   // real_sleep at start

}  // namespace pacing_state
