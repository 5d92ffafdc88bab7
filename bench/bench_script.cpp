// The script interpreter on four loops (integer add, a branch on a modulo,
// global reads, script calls), each beside the same loop in Debian's
// lua5.4 run as a separate program in the same run; the lua figures are
// the loop's own time as lua's os.clock measures it (start-up excluded).
// Without lua5.4 installed its benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "script_loops.h"

namespace {

using bench_loops::kLoops;

const std::filesystem::path& bench_dir() { return bench_loops::dir("script"); }

void run_script(benchmark::State& state, int32_t id) {
  bench_loops::setup("script");
  for (auto _ : state) bench_loops::run_once(id);
  state.SetItemsProcessed(int64_t(state.iterations()) * kLoops);
}

const char* const kLua[] = {
    "local x = 0 for i = 1, N do x = x + i end",
    "local x = 0 for i = 1, N do if i % 3 == 0 then x = x + 1 else x = x - 1 end end",
    "local t = {} for g = 0, 999 do t[g] = g end local x = 0 for i = 1, N do x = x + t[i % 1000] end",
    "local function f(a) return a + 1 end local x = 0 for i = 1, N do x = f(x) end",
};

void run_lua(benchmark::State& state, int which) {
  if (std::system("command -v lua5.4 >/dev/null 2>&1") != 0) {
    state.SkipWithError("lua5.4 is not available");
    return;
  }
  const auto program = bench_dir() / ("loop" + std::to_string(which) + ".lua");
  const auto output = bench_dir() / ("loop" + std::to_string(which) + ".out");
  std::ofstream(program) << "local N = " << kLoops << "\nlocal t0 = os.clock()\n"
                         << kLua[which] << "\nio.write(os.clock() - t0)\n";
  const std::string command = "lua5.4 '" + program.string() + "' > '" + output.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("lua5.4 failed");
      return;
    }
    std::ifstream in(output);
    double seconds = 0;
    in >> seconds;
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLoops);
}

void BM_ScriptAdd(benchmark::State& s) { run_script(s, 1); }
void BM_ScriptBranchModulo(benchmark::State& s) { run_script(s, 2); }
void BM_ScriptGlobalReads(benchmark::State& s) { run_script(s, 3); }
void BM_ScriptCalls(benchmark::State& s) { run_script(s, 4); }
void BM_LuaAdd(benchmark::State& s) { run_lua(s, 0); }
void BM_LuaBranchModulo(benchmark::State& s) { run_lua(s, 1); }
void BM_LuaGlobalReads(benchmark::State& s) { run_lua(s, 2); }
void BM_LuaCalls(benchmark::State& s) { run_lua(s, 3); }

}  // namespace

BENCHMARK(BM_ScriptAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaAdd)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScriptBranchModulo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaBranchModulo)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScriptGlobalReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaGlobalReads)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCalls)->Unit(benchmark::kMillisecond)->UseManualTime();
