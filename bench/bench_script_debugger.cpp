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

#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "core/os.h"
#include "fixtures/script_assembler.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/needs_debug.h"
#include "script/script_cache.h"
#include "script/script_stack.h"
#include "storage/folders.h"

using namespace fixtures::qs;

namespace {

constexpr int32_t kLoops = 200000;

const std::filesystem::path& bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qnd_bench_debugger_" + std::to_string(get_process_id()));
    std::filesystem::create_directories(d / "scripts");
    return d;
  }();
  return dir;
}

void write_script(const fixtures::ScriptSource& s) {
  std::ofstream(bench_dir() / "scripts" / (std::to_string(s.id) + ".qlz"), std::ios::binary)
      << fixtures::script_file_bytes(s);
}

void setup_scripts() {
  static bool done = false;
  if (done) return;
  done = true;
  headless = true;
  tmpdir = bench_dir().string() + "/";
  register_owned_folder(tmpdir);
  interpreter_setup();
  auto loop = [](fixtures::ScriptNode body) {
    return for_(lref(0), n(1), n(kLoops), n(1), do_({std::move(body)}));
  };
  fixtures::ScriptSource s;
  s.locals = 2;
  s.id = 1;
  s.root = do_({loop(setvar(lref(1), add(l(1), l(0)))), return_(l(1))});
  write_script(s);
  s.id = 2;
  s.root = do_({loop(if_(eq(mod(l(0), n(3)), n(0)), {inc(lref(1), n(1))}, {dec(lref(1), n(1))})),
                return_(l(1))});
  write_script(s);
  s.id = 3;
  s.root = do_({loop(setvar(lref(1), add(l(1), readglobal(mod(l(0), n(1000)))))), return_(l(1))});
  write_script(s);
  s.id = 4;
  s.root = do_({loop(setvar(lref(1), call(5, {l(1)}))), return_(l(1))});
  write_script(s);
  fixtures::ScriptSource f;
  f.id = 5;
  f.locals = 1;
  f.args = 1;
  f.root = do_({return_(add(l(0), n(1)))});
  write_script(f);
  for (int32_t g = 0; g < 1000; ++g) global_variables[size_t(g)] = g;
}

void run_once(int32_t id) {
  trigger_script(id, 0, false, "bench", "", mainFibreGroup, 0);
  while (!(mainFibreGroup.empty() && nowscript < 0)) {
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
  }
  benchmark::DoNotOptimize(last_fibre_return_value);
}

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
