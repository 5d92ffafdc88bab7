// Frame pacing in real time: 200 ticks of 55 ms through setwait and dowait.
// Reports the mean interval, the shortest and longest (in ticks), and where
// the deadline lands after a forced 500 ms stall (the clamp keeps it within
// half a tick to one and a half ticks of the moment setwait runs).
// Real time on a loaded machine varies, so this is a figure to look at, not
// a test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "backends/pacing.h"
#include "core/needs_backends.h"

namespace {

constexpr int kTicks = 200;
constexpr double kTickMs = 55;

void BM_PaceTicks(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> intervals;
    dowait_deadline = pacing_now();
    double last = pacing_now();
    for (int i = 0; i < kTicks; ++i) {
      setwait(kTickMs, 0);
      dowait();
      const double now = pacing_now();
      intervals.push_back((now - last) * 1000);
      last = now;
    }
    double sum = 0;
    for (double v : intervals) sum += v;
    const auto [lo, hi] = std::minmax_element(intervals.begin(), intervals.end());
    state.counters["mean_ms"] = sum / intervals.size();
    state.counters["min_ticks"] = *lo / kTickMs;
    state.counters["max_ticks"] = *hi / kTickMs;

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double before = pacing_now();
    setwait(kTickMs, 0);
    state.counters["after_stall_ticks"] = (dowait_deadline - before) * 1000 / kTickMs;
    dowait();
  }
}
BENCHMARK(BM_PaceTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
