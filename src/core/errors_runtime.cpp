// Run-time faults and the one place where the process ends.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/errors_internal.h"
#include "core/errors_runtime_state.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_storage.h"
#include "core/os.h"

using namespace errors_runtime_state;

RuntimeState errors_runtime_state::runtime;

namespace {

// Indexed by fault code. The size matches the 0 to 17 check in runtime_fault_text, so a new entry
// has to widen both.
const char* const kFaultNames[18] = {
    "",
    "illegal function call",
    "file not found",
    "file I/O error",
    "out of memory",
    "illegal resume",
    "out of bounds array access",
    "null pointer access",
    "no privileges",
    "\"interrupted\" signal",
    "\"illegal instruction\" signal",
    "\"floating point error\" signal",
    "\"segmentation violation\" signal",
    "\"termination request\" signal",
    "\"abnormal termination\" signal",
    "\"quit request\" signal",
    "return without gosub",
    "end of file",
};

constexpr std::size_t kFaultTextSize = 1024;

void append_fmt(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// One call adds at most 1023 characters, because vsnprintf cuts a longer piece to fit the buffer.
void append_fmt(std::string& out, const char* fmt, ...) {
  char buf[kFaultTextSize];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  out += buf;
}

// The previous handler goes back in first, so a second terminate during fatal_bug reaches that one
// and not this hook again. A terminate handler must not return, hence the abort when previous is
// null or comes back.
void runtime_end_hook() {
  std::terminate_handler previous = runtime.previous_hook;
  std::set_terminate(previous);
  runtime.hook_installed = false;
  if (!runtime.pending_fault_text.empty()) {
    std::string text = runtime.pending_fault_text;
    runtime.pending_fault_text.clear();
    fatal_bug(text);
  }
  if (previous) previous();
  std::abort();
}

}  // namespace

std::string runtime_fault_text(int code, int line, const char* module, const char* procedure) {
  std::string text;
  append_fmt(text, "Aborting due to runtime error %d", code);
  if (code >= 0 && code <= 17) append_fmt(text, " (%s)", kFaultNames[code]);
  if (line > 0) append_fmt(text, " at line %d", line);
  const char* where = line > 0 ? "of" : "in";
  if (module && *module) {
    if (procedure && *procedure) {
      append_fmt(text, " %s %s::%s()", where, module, procedure);
    } else {
      append_fmt(text, " %s %s()", where, module);
    }
  }
  if (text.size() > kFaultTextSize - 1) text.resize(kFaultTextSize - 1);
  return text;
}

void handle_runtime_fault(int code, int line, const char* module, const char* procedure) {
  // A fault raised while another is being handled ends the process here with code 99, without
  // running exit handlers.
  if (runtime.in_fault_handler) std::_Exit(99);
  runtime.in_fault_handler = true;
  std::string text = runtime_fault_text(code, line, module, procedure);
  runtime.pending_fault_text = text;
  // Interrupt and termination requests only post a close request, so control returns to the caller
  // and the state is reset below.
  if (code == 9 || code == 13) {
    std::fprintf(stderr, "%s\n", text.c_str());
    debugline(text);
    PostTerminateSignal();
  } else if (code == 15) {
    std::fprintf(stderr, "%s\n", text.c_str());
    debug(text);
    exitprogram(false, 1);
  } else {
    fatal_bug(text);
  }
  runtime.pending_fault_text.clear();
  runtime.in_fault_handler = false;
}

bool handle_pending_quit_signal() {
  int code = 0;
  switch (os_take_quit_signal()) {
    case kQuitSignalInterrupt: code = 9; break;
    case kQuitSignalTerminate: code = 13; break;
    case kQuitSignalQuit: code = 15; break;
    default: return false;
  }
  // With no line or module, the text is just the code and its name.
  handle_runtime_fault(code, 0, nullptr, nullptr);
  return true;
}

bool install_runtime_error_hook() {
  // A second install would record runtime_end_hook as its own predecessor, and the hook would then
  // call itself.
  if (!runtime.hook_installed) {
    runtime.previous_hook = std::set_terminate(runtime_end_hook);
    runtime.hook_installed = true;
  }
  return true;
}

void remove_runtime_error_hook() {
  if (!runtime.hook_installed) return;
  std::set_terminate(runtime.previous_hook);
  runtime.hook_installed = false;
}

void terminate_program(int exit_code) {
  // An end that bypassed exitprogram must not lose the held lines either.
  resume_debug_log();
  if (exit_code == 0) end_debug();
  really_close_lazy_files();
  // std::exit flushes the C streams only after static destructors and exit handlers have run, so
  // buffered output is written before them.
  std::fflush(nullptr);
  std::exit(exit_code);
}
