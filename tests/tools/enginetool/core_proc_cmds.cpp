// "enginetool crash KIND FOLDER [log]": installs the crash handler the way
// the player's start-up does, in FOLDER, and then crashes on purpose, so
// that a check can read the report that the crash leaves behind. With
// "log" a debug log is open at the time, which then receives the report.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "tools/enginetool/enginetool.h"

namespace {

int cmd_crash(const EngineArgs& args) {
  const std::string& kind = args[0];
  if (!os_set_cwd(args[1])) return engine_fail("cannot enter " + args[1]);
  program_start_time = debug_clock_seconds();
  setup_exception_handling();
  if (args.size() > 2 && args[2] == "log") {
    log_dir = os_get_cwd() + "/";
    debug_in_startup = true;
    start_debug_log("Starting QUENDARO Game");
  }
  if (kind == "segv") {
    // An address no program may touch: a real fault, not a raised signal.
    // Read through a volatile, the address is not a constant the compiler
    // could check the store against.
    volatile uintptr_t address = 16;
    volatile int* bad = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(address));
    *bad = 1;
  } else if (kind == "abort") {
    std::abort();
  } else if (kind == "fpe") {
    std::raise(SIGFPE);
  } else if (kind == "ill") {
    std::raise(SIGILL);
  } else if (kind == "bus") {
    std::raise(SIGBUS);
  } else if (kind == "throw") {
    // Nothing catches it: the run time's end hook, as the player's early
    // set-up installs it, then the abort.
    install_runtime_error_hook();
    throw std::runtime_error("nobody catches this");
  } else {
    return engine_fail("unknown crash kind " + kind);
  }
  return engine_fail("did not crash");
}

const EngineCommand crash_command("crash", "segv|abort|fpe|ill|bus|throw FOLDER [log]", 2, cmd_crash);

}  // namespace
