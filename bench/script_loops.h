// The interpreter's four benchmark loops, 200 000 steps each, as compiled
// scripts in a scratch folder: 1 integer add, 2 a branch on a modulo,
// 3 global reads, 4 script calls (of script 5, a + 1).
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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

namespace bench_loops {

inline constexpr int32_t kLoops = 200000;

// The scratch folder, named for the benchmark program.
inline const std::filesystem::path& dir(const std::string& name = "script") {
  static const std::filesystem::path d = [&] {
    auto p = std::filesystem::temp_directory_path() / ("qnd_bench_" + name + "_" + std::to_string(get_process_id()));
    std::filesystem::create_directories(p / "scripts");
    return p;
  }();
  return d;
}

inline void write_script(const fixtures::ScriptSource& s) {
  std::ofstream(dir() / "scripts" / (std::to_string(s.id) + ".qlz"), std::ios::binary)
      << fixtures::script_file_bytes(s);
}

// Once per process: the interpreter set up over the five scripts.
inline void setup(const std::string& name) {
  using namespace fixtures::qs;
  static bool done = false;
  if (done) return;
  done = true;
  headless = true;
  tmpdir = dir(name).string() + "/";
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

// One whole run of script id to its end.
inline void run_once(int32_t id) {
  trigger_script(id, 0, false, "bench", "", mainFibreGroup, 0);
  while (!(mainFibreGroup.empty() && nowscript < 0)) {
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
  }
  benchmark::DoNotOptimize(last_fibre_return_value);
}

}  // namespace bench_loops
