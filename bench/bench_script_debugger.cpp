// The cost of the script debugger's check points and of script profiling on
// the interpreter's four loops (integer add, a branch on a modulo, global
// reads, script calls; 200 000 steps each, as in bench_script):
//   BM_*_DebuggerOff   the debugger's flags word 0;
//   BM_*_Profiling     script profiling on;
//   BM_ProfilingRatio  both in one run, counter profiling_over_plain (goal 2).
// bench_script_debugger_nocheck is the same program on an interpreter built
// without the check points: BM_*_DebuggerOff there is the base of the goal
// of 1.05 for the check points (see bench/README.md).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "script/needs_debug.h"
#include "script_loops.h"

namespace {

using bench_loops::kLoops;
using bench_loops::run_once;

void setup_scripts() { bench_loops::setup("debugger"); }

void run_script(benchmark::State& state, int32_t id, bool profiling) {
  setup_scripts();
  script_debugger_flags = 0;
  script_profiling = profiling;
  for (auto _ : state) run_once(id);
  script_profiling = false;
  state.SetItemsProcessed(int64_t(state.iterations()) * kLoops);
}

double seconds_of(int32_t id, bool profiling) {
  script_profiling = profiling;
  const auto t0 = std::chrono::steady_clock::now();
  run_once(id);
  const auto t1 = std::chrono::steady_clock::now();
  script_profiling = false;
  return std::chrono::duration<double>(t1 - t0).count();
}

// The integer-add loop without and with profiling, alternately.
void BM_ProfilingRatio(benchmark::State& state) {
  setup_scripts();
  double plain = 0, profiled = 0;
  for (auto _ : state) {
    plain += seconds_of(1, false);
    profiled += seconds_of(1, true);
  }
  state.counters["profiling_over_plain"] = plain > 0 ? profiled / plain : 0;
}

void BM_Add_DebuggerOff(benchmark::State& s) { run_script(s, 1, false); }
void BM_BranchModulo_DebuggerOff(benchmark::State& s) { run_script(s, 2, false); }
void BM_GlobalReads_DebuggerOff(benchmark::State& s) { run_script(s, 3, false); }
void BM_Calls_DebuggerOff(benchmark::State& s) { run_script(s, 4, false); }
void BM_Add_Profiling(benchmark::State& s) { run_script(s, 1, true); }
void BM_BranchModulo_Profiling(benchmark::State& s) { run_script(s, 2, true); }
void BM_GlobalReads_Profiling(benchmark::State& s) { run_script(s, 3, true); }
void BM_Calls_Profiling(benchmark::State& s) { run_script(s, 4, true); }

}  // namespace

BENCHMARK(BM_Add_DebuggerOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchModulo_DebuggerOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalReads_DebuggerOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls_DebuggerOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add_Profiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BranchModulo_Profiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalReads_Profiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls_Profiling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfilingRatio)->Unit(benchmark::kMillisecond);
