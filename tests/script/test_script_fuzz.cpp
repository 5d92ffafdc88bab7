// Mutated valid scripts through the fuzz harness of the script reader: under
// the sanitizers nothing may read or write outside the code, the heap or
// the value stack, and every run ends.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "backends/interrupt.h"
#include "backends/pacing.h"
#include "core/needs_backends.h"
#include "core/needs_script.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "fuzz/fuzz_compiled_script.h"
#include "fuzz/fuzz_harness.h"
#include "script/page_error_flood_input.h"
#include "script/support_scripts.h"
#include "support/backends_state_hooks.h"
#include "support/log_capture.h"

using namespace fixtures::qs;

TEST(ScriptFuzz, MutatedScriptsRunClean) {
  fixtures::ScriptSource base;
  base.id = 1;
  base.locals = 3;
  base.args = 3;
  base.strings = {"text"};
  base.root = do_({for_(lref(0), n(1), n(5), n(1),
                        do_({inc(gref(0), l(0)), if_(lt(l(1), n(2)), {setvar(lref(1), n(9))},
                                                     {continue_(1)}),
                             switch_({l(2), n(1), do_({break_(1)}), do_({wait(1)})})})),
                   while_(lt(g(1), n(3)), do_({inc(gref(1), n(1))})),
                   setvar(gref(2), op(3, {g(0), l(1)})), return_(readglobal(n(0)))});
  const std::string valid = fixtures::script_file_bytes(base);
  ScriptEnv env;
  LogCapture log;
  std::mt19937 rng(20240601);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = valid;
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0: bytes[at] = char(rng()); break;
        case 1: bytes[at] ^= char(1 << (rng() % 8)); break;
        case 2: bytes.resize(at + 1); break;
        default: bytes.insert(at, 1, char(rng())); break;
      }
    }
    fixtures::write_file_bytes(script_temp_dir() + "1.qlz", bytes);
    fuzz_one_compiled_script(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  SUCCEED();
}

// A script found by the fuzzer: it loops for ever, meeting a corrupt math
// node on every pass, each a shown report ("Unsupported math function id
// 4194321"). With no display each report is one line of the console and of
// the log: no dialog opens, so no page of a screen that is not there is
// asked for, and no dialog moves the interrupt check's deadline on. The run
// is bounded as the fuzz harness bounds every endless script: its clock
// runs a second per look and a key is always down, so the interrupt check
// stops the scripts.
TEST(ScriptFuzz, PageErrorFloodInputStaysBounded) {
  const std::string bytes(reinterpret_cast<const char*>(kPageErrorFloodScript), sizeof kPageErrorFloodScript);
  ScriptEnv env;
  // As in the fuzz harness: no display back end, and not marked headless.
  headless = false;
  static double now = 0;
  set_pacing_clock([] { return now += 1.0; }, [](int) {});
  interrupt_hooks.keypress = [] { return true; };
  interrupt_hooks.run_dialog = [](const std::vector<std::string>&) { return StuckScriptChoice::StopAllScripts; };
  LogCapture log;
  ::testing::internal::CaptureStderr();
  fixtures::write_file_bytes(script_temp_dir() + "1.qlz", bytes);
  fuzz_one_compiled_script(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::string console = ::testing::internal::GetCapturedStderr();
  reset_interrupt_state();
  reset_pacing_state();
  headless = true;
  EXPECT_TRUE(log.contains("Unsupported math function id 4194321"));
  EXPECT_FALSE(log.contains("no page")) << log.text().substr(0, 2000);
  EXPECT_FALSE(log.contains("Tried to free")) << log.text().substr(0, 2000);
  EXPECT_EQ(console.find("QUENDARO BUG"), std::string::npos) << console.substr(0, 2000);
  EXPECT_LT(console.size(), 100000u);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A loop whose every step reports an error: each report's dialog (which no
// one can answer here) must not push the watchdog on, so the harness's clock
// reaches the deadline and the watchdog stops the script. Kept last: the
// harness leaves its clock installed.
TEST(ScriptFuzz, ScriptThatErrsOnEveryStepIsStoppedByTheWatchdog) {
  fixtures::ScriptSource flood;
  flood.id = 1;
  flood.args = 3;
  flood.root = do_({while_(n(1), do_({op(4194321, {})}))});
  const std::string bytes = fixtures::script_file_bytes(flood);
  fuzz::scratch_dir();   // the harness's log folder first, then the test's
  LogCapture log;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_TRUE(log.contains("Unsupported math function id 4194321"));
  EXPECT_TRUE(log.contains("Script interpreter: received interruption"));
}
