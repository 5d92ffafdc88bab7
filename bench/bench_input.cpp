// The per-tick input update: one setkeys over a back end that reads its keys
// itself (direct) and over the generic io_keybits fed by the polling thread
// (polled); and the latency from a key going down at the device to the first
// tick whose key bits show it, with ticks 1 ms apart.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "backends/input_state.h"
#include "backends/input_update.h"
#include "backends/display_needs.h"
#include "core/needs_backends.h"
#include "gfx/gfxio.h"

namespace {

// The device: one key, which the benchmark presses and releases.
std::atomic<bool> device_key_down{false};
constexpr int kKey = 30;
WindowState window_state;

WindowState* bench_windowstate() { return &window_state; }
void direct_keybits(int32_t keys[128]) {
  for (int i = 0; i < 128; ++i) keys[i] = 0;
  if (device_key_down.load()) keys[kKey] = 1;
}
void polled_updatekeys(int32_t keys[128]) {
  if (device_key_down.load()) keys[kKey] |= 8;
}

void install(bool polled) {
  set_gfxio_defaults();
  window_state.focused = 1;
  gfx_getwindowstate = bench_windowstate;
  if (polled) {
    io_updatekeys = polled_updatekeys;
    start_polling_thread();
  } else {
    io_keybits = direct_keybits;
  }
}

void uninstall(bool polled) {
  if (polled) stop_polling_thread();
  set_gfxio_defaults();
}

void BM_Setkeys(benchmark::State& state) {
  const bool polled = state.range(0) != 0;
  install(polled);
  for (auto _ : state) {
    setkeys(false);
    benchmark::DoNotOptimize(real_input.kb.keys.data());
  }
  uninstall(polled);
}
BENCHMARK(BM_Setkeys)->Arg(0)->Arg(1)->ArgName("polled");

// Waits, one tick per millisecond, until the tick's bits show the key in
// the wanted state; returns the seconds from the device change to that tick.
double ticks_until(bool down) {
  const auto start = std::chrono::steady_clock::now();
  device_key_down.store(down);
  for (;;) {
    setkeys(false);
    if (bool(real_input.kb.keys[kKey] & kKeyHeld) == down) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_KeyEventToTick(benchmark::State& state) {
  const bool polled = state.range(0) != 0;
  install(polled);
  for (auto _ : state) {
    state.SetIterationTime(ticks_until(true));
    state.PauseTiming();
    ticks_until(false);
    state.ResumeTiming();
  }
  uninstall(polled);
}
BENCHMARK(BM_KeyEventToTick)->Arg(0)->Arg(1)->ArgName("polled")->UseManualTime()->Iterations(40);

}  // namespace
