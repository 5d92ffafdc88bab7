// Input recordings, replayed tick by tick (twice over) until they end.
#include "fuzz/fuzz_harness.h"

#include "backends/display_needs.h"
#include "backends/input_replay.h"
#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/pacing.h"
#include "fixtures/input_recordings.h"
#include "support/backends_state_hooks.h"
#include "support/headless_backend.h"

namespace {

// Replays the input as a key recording on a headless back end, with a clock that moves only when
// something sleeps or the loop steps it, so no real time passes. The clock runs on across inputs,
// while the input, update and replay states are reset before each one.
double now = 100;
double fake_clock() { return now; }
// The clock counts in seconds: a sleep of 16 ms adds 0.016.
void fake_sleep(int ms) { now += ms / 1000.0; }

}  // namespace

std::vector<std::string> fuzz_seeds() {
  using fixtures::RecordedTick;
  return {fixtures::input_recording_bytes({RecordedTick{0, 5, {{30, 7}}, ""},
                                           RecordedTick{1, 16, {{30, 0}, {31, 3}}, "ab"},
                                           RecordedTick{4, 16, {}, "text"}}),
          fixtures::input_recording_header(),
          fixtures::input_recording_header(1.5, 3) + fixtures::input_recording_record({2, 9, {{1, 1}}, ""})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = [] {
    headless_backend_install();
    set_pacing_clock(fake_clock, fake_sleep);
    return true;
  }();
  (void)installed;
  const std::string path = fuzz::scratch_file("input.qndkeys", data, size);
  reset_input_state();
  reset_input_update();
  reset_input_replay();
  start_replaying_input(path, 2);
  // The cap of 400 ticks bounds a recording that does not end by itself.
  for (int i = 0; i < 400 && replay_open(); ++i) {
    now += 0.016;
    setkeys(false);
  }
  // Needed when the cap ended the loop with the replay still open.
  stop_replaying_input("", 1);
  reset_input_replay();
  return 0;
}
