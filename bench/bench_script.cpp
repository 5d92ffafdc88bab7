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

#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "core/os.h"
#include "fixtures/script_assembler.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
#include "script/script_stack.h"
#include "storage/folders.h"

using namespace fixtures::qs;

namespace {

constexpr int32_t kLoops = 200000;

const std::filesystem::path& bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qnd_bench_script_" + std::to_string(get_process_id()));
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
  s.id = 1;   // x = x + i
  s.root = do_({loop(setvar(lref(1), add(l(1), l(0)))), return_(l(1))});
  write_script(s);
  s.id = 2;   // if i mod 3 == 0 then x += 1 else x -= 1
  s.root = do_({loop(if_(eq(mod(l(0), n(3)), n(0)), {inc(lref(1), n(1))}, {dec(lref(1), n(1))})),
                return_(l(1))});
  write_script(s);
  s.id = 3;   // x = x + global(i mod 1000)
  s.root = do_({loop(setvar(lref(1), add(l(1), readglobal(mod(l(0), n(1000)))))), return_(l(1))});
  write_script(s);
  s.id = 4;   // x = f(x), f(a) = a + 1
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

void run_script(benchmark::State& state, int32_t id) {
  setup_scripts();
  for (auto _ : state) {
    trigger_script(id, 0, false, "bench", "", mainFibreGroup, 0);
    while (!(mainFibreGroup.empty() && nowscript < 0)) {
      start_queued_fibres(mainFibreGroup);
      execute_script_fibres(mainFibreGroup);
    }
    benchmark::DoNotOptimize(last_fibre_return_value);
  }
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
