// Fuzz harness of the compiled-script reader: the bytes are one script file,
// read, loaded and, when they pass, run for a few ticks. The unit test
// tests/script/test_script_fuzz.cpp feeds the same body mutated scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "core/needs_script.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "fuzz/fuzz_compiled_script.h"
#include "fuzz/fuzz_harness.h"
#include "storage/folders.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_stack.h"
#include "support/backends_state_hooks.h"

void fuzz_one_compiled_script(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ScriptData* s = read_script_data_bytes(bytes, 1);
  if (!s) return;
  const bool loaded = load_script_code_bytes(*s, bytes);
  delete s;
  if (!loaded) return;
  // Run it as script 1 from the script folder the caller prepared.
  trigger_script(1, 3, false, "fuzz", "", mainFibreGroup, 0);
  for (int32_t a = 0; a < 3; ++a) trigger_script_arg(a, a * 7 - 3, "arg");
  for (int tick = 0; tick < 20 && !(mainFibreGroup.empty() && nowscript < 0); ++tick) {
    start_queued_fibres(mainFibreGroup);
    execute_script_fibres(mainFibreGroup);
  }
  reset_script_state();
}

std::vector<std::string> fuzz_seeds() {
  using namespace fixtures::qs;
  fixtures::ScriptSource loops;
  loops.id = 1;
  loops.locals = 3;
  loops.args = 3;
  loops.strings = {"text"};
  loops.root = do_({for_(lref(0), n(1), n(5), n(1),
                         do_({inc(gref(0), l(0)), if_(lt(l(1), n(2)), {setvar(lref(1), n(9))},
                                                      {continue_(1)}),
                              switch_({l(2), n(1), do_({break_(1)}), do_({wait(1)})})})),
                    while_(lt(g(1), n(3)), do_({inc(gref(1), n(1))})),
                    setvar(gref(2), op(3, {g(0), l(1)})), return_(readglobal(n(0)))});
  fixtures::ScriptSource plain;
  plain.id = 1;
  plain.root = do_({setvar(gref(5), n(7)), wait(1), exitscript()});
  return {fixtures::script_file_bytes(loops), fixtures::script_file_bytes(plain)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::setup();
    // A script may loop for ever, as a game's can: a clock that runs a
    // second per look and a key that is always down make the watchdog stop
    // every script after a few hundred steps.
    static double now = 0;
    set_pacing_clock([] { return now += 1.0; }, [](int) {});
    interrupt_hooks.keypress = [] { return true; };
    interrupt_hooks.run_dialog = [](const std::vector<std::string>&) {
      return StuckScriptChoice::StopAllScripts;
    };
    tmpdir = fuzz::scratch_dir() + "/";
    makedir(script_temp_dir());
    return true;
  }();
  (void)ready;
  fixtures::write_file_bytes(script_temp_dir() + "1.qlz",
                             std::string(reinterpret_cast<const char*>(data), size));
  fuzz_one_compiled_script(data, size);
  return 0;
}
