// 10^6 stringlength commands in a script loop beside lua5.4 calling
// string.len as often, both timed in the same run; the counter "ratio" is
// the script's time over lua's (goal: 1 or below). The lua figure is the
// loop's own time as lua's os.clock measures it (start-up excluded).
// Without lua5.4 installed only the script is timed and the ratio is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "core/os.h"
#include "fixtures/script_assembler.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_stack.h"
#include "storage/folders.h"

using namespace fixtures::qs;

namespace {

constexpr int32_t kCommands = 1000000;

const std::filesystem::path& bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("qnd_bench_script_strings_" + std::to_string(get_process_id()));
    std::filesystem::create_directories(d / "scripts");
    return d;
  }();
  return dir;
}

void setup_script() {
  static bool done = false;
  if (done) return;
  done = true;
  headless = true;
  tmpdir = bench_dir().string() + "/";
  register_owned_folder(tmpdir);
  interpreter_setup();
  plotstrings[3].text = "a string of some length";
  // x = x + stringlength(3), kCommands times
  fixtures::ScriptSource s;
  s.id = 1;
  s.locals = 2;
  s.root = do_({for_(lref(0), n(1), n(kCommands), n(1),
                     do_({setvar(lref(1), add(l(1), cmd(216, {n(3)})))})),
                return_(l(1))});
  std::ofstream(bench_dir() / "scripts" / "1.qlz", std::ios::binary) << fixtures::script_file_bytes(s);
}

double run_script_once() {
  const auto t0 = std::chrono::steady_clock::now();
  trigger_script(1, 0, false, "bench", "", mainFibreGroup, 0);
  while (!(mainFibreGroup.empty() && nowscript < 0)) {
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
  }
  benchmark::DoNotOptimize(last_fibre_return_value);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The loop's seconds in lua5.4, or 0 when lua cannot run.
double run_lua_once() {
  static const bool have_lua = std::system("command -v lua5.4 >/dev/null 2>&1") == 0;
  if (!have_lua) return 0;
  const auto program = bench_dir() / "strlen.lua";
  const auto output = bench_dir() / "strlen.out";
  std::ofstream(program) << "local N = " << kCommands << "\nlocal s = 'a string of some length'\n"
                         << "local t0 = os.clock()\nlocal x = 0\n"
                         << "for i = 1, N do x = x + string.len(s) end\n"
                         << "io.write(os.clock() - t0)\n";
  const std::string command = "lua5.4 '" + program.string() + "' > '" + output.string() + "'";
  if (std::system(command.c_str()) != 0) return 0;
  std::ifstream in(output);
  double seconds = 0;
  in >> seconds;
  return seconds;
}

void BM_StringLengthBesideLua(benchmark::State& state) {
  setup_script();
  double script_total = 0, lua_total = 0;
  for (auto _ : state) {
    const double script = run_script_once();
    const double lua = run_lua_once();
    script_total += script;
    lua_total += lua;
    state.SetIterationTime(script);
  }
  state.counters["lua_s"] = benchmark::Counter(lua_total / double(state.iterations()));
  state.counters["ratio"] = benchmark::Counter(lua_total > 0 ? script_total / lua_total : 0);
  state.SetItemsProcessed(int64_t(state.iterations()) * kCommands);
}

}  // namespace

BENCHMARK(BM_StringLengthBesideLua)->Unit(benchmark::kMillisecond)->UseManualTime();
