/*
 * Resets, overrides and reads the core modules' global state: crash handling, logging, errors,
 * random numbers, text codes and interned strings. Setters that take a function mostly treat null
 * as a request for the normal one, so a test undoes its own override that way. State that has a
 * mutex, such as the log, the recent files and the clipboard text, is touched only while that
 * mutex is held.
 */
#include "support/core_state_hooks.h"

#include <cstdlib>
#include <mutex>

#include "core/crashreport.h"
#include "core/crashreport_state.h"
#include "core/debuglog.h"
#include "core/debuglog_internal.h"
#include "core/debuglog_state.h"
#include "core/errors.h"
#include "core/errors_internal.h"
#include "core/errors_runtime_state.h"
#include "core/helper_programs_state.h"
#include "core/intern_state.h"
#include "core/message_fallback_state.h"
#include "core/needs_backends.h"  // keyval
#include "core/numformat_grabber_state.h"
#include "core/os.h"
#include "core/os_posix_clipboard_state.h"
#include "core/os_posix_crash_state.h"
#include "core/paths.h"
#include "core/random_state.h"
#include "core/sha_hardware_state.h"
#include "core/shared_keys_state.h"
#include "core/textcodes_state.h"

namespace {

void reset_recent_opened_files() {
  std::lock_guard<std::mutex> lock(crashreport_state::recent_mutex);
  crashreport_state::recent_files = {};
}

void reset_runtime_fault_state() {
  errors_runtime_state::runtime.in_fault_handler = false;
  errors_runtime_state::runtime.pending_fault_text.clear();
}

}  // namespace

void reset_crash_state() {
  // The handlers come off before the crash state is cleared, so a signal during the reset does not
  // run them on half-cleared state.
  os_restore_signal_handlers();
  crashreport_state::state() = crashreport_state::CrashState{};
  // Hands the default name back to the signal handler.
  reset_crash_report_name();
  // The recent files are kept outside CrashState under their own mutex, so the assignment above
  // does not clear them.
  reset_recent_opened_files();
}

// This refers to the live state, so a reference held across reset_crash_state shows the new name.
const std::string& crash_report_name() { return crashreport_state::state().report_name; }

void set_message_fallback_waits_for_tests(bool may_wait) {
  message_fallback_state::fallback_may_wait = may_wait;
}

void reset_value_grabber_state() {
  numformat_grabber_state::grabber = numformat_grabber_state::GrabberState{};
}

// Seeding with default_seed gives the same sequence as a newly constructed mt19937, so tests can
// rely on repeatable numbers.
void reset_random_state() { random_state::shared_generator().seed(std::mt19937::default_seed); }

void sha_blocks::prefer_plain(bool plain) { sha_hardware_state::g_plain = plain; }

void set_text_code_sources(const TextCodeSources& sources) { textcodes_state::sources = sources; }
void reset_text_code_sources() { textcodes_state::sources = textcodes_state::game_sources; }

void os_restore_signal_handlers() {
  using namespace os_posix_crash_state;
  // The saved actions mean something only after an install, hence the flag. Clearing it makes a
  // second call leave the signals alone.
  if (crash_installed) {
    for (size_t i = 0; i < kCrashSignalCount; ++i)
      sigaction(kCrashSignals[i], &old_crash_actions[i], nullptr);
    crash_installed = false;
  }
  if (quit_installed) {
    for (size_t i = 0; i < kQuitSignalCount; ++i)
      sigaction(kQuitSignals[i], &old_quit_actions[i], nullptr);
    quit_installed = false;
  }
  quit_signal_raised = 0;
  crash_in_progress = 0;
}

bool debug_log_has_errors() {
  std::lock_guard lock(debug_log_mutex());
  return debuglog_state::state.error_flag;
}

bool debug_log_is_suspended() {
  std::lock_guard lock(debug_log_mutex());
  return debuglog_state::state.suspended;
}

void set_debug_clock_for_tests(double (*clock)()) {
  std::lock_guard lock(debug_log_mutex());
  debuglog_state::state.clock_override = clock;
}

void reset_debug_log_state() {
  std::lock_guard lock(debug_log_mutex());
  // The descriptor is closed before the assignment below forgets it; otherwise it would stay open
  // with nothing left to close it.
  os_append_close(debuglog_state::state.fd);
  debuglog_state::state = debuglog_state::LogState{};
  log_dir.clear();
  program_start_time = 0;
  debug_in_startup = true;
  startup_debug_text.clear();
  kept_log_path.clear();
}

void reset_error_reporter_state() {
  error_reporter_state() = ErrorReporterState{};
  error_context.clear();
  reset_runtime_fault_state();
}

void set_download_question_for_tests(DownloadQuestionFn ask) {
  helper_programs_state::download_question = ask ? ask : helper_programs_state::ask_with_prompt;
}

void reset_os_state() {
  app_dir.clear();
  orig_dir.clear();
  {
    // The lock covers only the clipboard text and ends with the inner braces.
    std::lock_guard<std::mutex> lock(os_posix_clipboard_state::store_mutex);
    os_posix_clipboard_state::store_text.clear();
  }
  os_codepage = 1252;
}

void set_debug_key_source(int (*key_bits)(int code)) {
  shared_keys_state::debug_key_bits = key_bits ? key_bits : keyval;
}

void set_intern_allocator_for_tests(void* (*allocate)(size_t bytes)) {
  intern_state::allocate_copy = allocate ? allocate : std::malloc;
}

bool interned_string_tables_built() {
  // Asks whether the tables exist without using them; either one is enough for true.
  return intern_state::interned_strings.constructed() || intern_state::interned_fast_lookup.constructed();
}
