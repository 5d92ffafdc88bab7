// Value fields that scroll faster the longer a key is held.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "backends/input_queries.h"
#include "core/needs_backends.h"

AcceleratedRepeatState accelerated_repeat_state;

namespace {

double clock_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int accelerated_keyrepeat_step(AcceleratedRepeatState& state, double now_ms, int held_ms,
                               int max_step, int min_step, int key_bits, int slow_key_bits) {
  int64_t dt = std::llround(now_ms - state.last_call_ms);
  state.last_call_ms = now_ms;
  const int64_t held = held_ms;
  int64_t a = state.hold_ms;
  // The key was up for part of the interval: the acceleration decays, and
  // a long pause drops most of it.
  if (dt > held) {
    a -= 3 * (dt - held);
    if (dt - held > 750) a -= 1000;
    dt = held;
  }
  a += held >= a ? dt : dt / 2;
  a = std::clamp<int64_t>(a, 0, 5000);
  state.hold_ms = static_cast<int32_t>(a);

  if (held > 1699) {
    const double f = (a - 1700) / 3300.0;
    const double m = f >= 1 ? 1000.0 : std::pow(10.0, 3 * f);
    const int64_t r = std::llround((m - 1) * max_step / 999.0);
    return static_cast<int>(std::max<int64_t>(r, min_step == 0 ? 1 : min_step));
  }
  // For the first 1.7 s the key steps at the normal repeat, or at the slow
  // 350/180 ms repeat when no minimum step was asked for.
  if (min_step != 0) return key_bits >= 2 ? min_step : 0;
  return slow_key_bits > 1 ? 1 : 0;
}

int accelerated_keyrepeat(int code, int max_step, int min_step) {
  const double now = clock_ms();
  const int held = key_held_ms(code, 0, false);
  const int bits = min_step != 0 && held <= 1699 ? keyval(code) : 0;
  int32_t longest = 0;
  const int slow =
      min_step == 0 && held <= 1699 ? player_keyval(code, 0, &longest, 350, 180, true, false) : 0;
  return accelerated_keyrepeat_step(accelerated_repeat_state, now, held, max_step, min_step, bits,
                                    slow);
}
