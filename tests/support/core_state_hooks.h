// Resets, observers and fakes of the core modules' state, for tests: each puts
// a module back to how a new process starts, reads what the program keeps to
// itself, or replaces what the module asks the outside (the clock, a key, a
// question).
#pragma once
#include <cstddef>
#include <string>

#include "core/helper_programs.h"  // DownloadQuestionFn
#include "core/textcodes.h"         // TextCodeSources

// The crash-reporting state, the signal handlers and the recently opened
// files, back to how a new process starts.
void reset_crash_state();
// The crash report's file name as the signal handler will write it.
const std::string& crash_report_name();
// Whether the console message may wait for a line on stdin; tests and tools
// turn it off so that no run waits, whatever stdin is.
void set_message_fallback_waits_for_tests(bool may_wait);
// The floating-point editing field's whole shared state back to start-up.
void reset_value_grabber_state();
// The shared random generator back to its start-up state.
void reset_random_state();
// true: every later hash uses the plain code, even where the processor's
// path is present.
namespace sha_blocks {
void prefer_plain(bool plain);
}
// Replaces the party and hero queries behind the embedded codes, and puts
// the game's own back.
void set_text_code_sources(const TextCodeSources& sources);
void reset_text_code_sources();

// Puts back the signal handlers that were there before
// os_install_crash_handlers and os_install_quit_signal_handlers.
void os_restore_signal_handlers();

// Whether an error line was logged since the error flag was last cleared.
bool debug_log_has_errors();
// Whether lines are held back from the log (suspend_debug_log).
bool debug_log_is_suspended();
// Replaces the timer that debug_clock_seconds reads (null restores the
// steady clock), so that the time prefix is fixed.
void set_debug_clock_for_tests(double (*clock)());
// The log's whole state back to how a new process starts.
void reset_debug_log_state();

// The error reporter's state (the hook, hidden call sites, the screens
// shown, the fault in progress) back to how a new process starts.
void reset_error_reporter_state();

// Replaces the question asked before a download; null restores the
// "Yes"/"No" prompt.
void set_download_question_for_tests(DownloadQuestionFn ask);

// app_dir, orig_dir, the clipboard store and the code page back to how a new
// process starts.
void reset_os_state();

// Replaces the key bits that debug_key_pressed reads; null restores keyval.
void set_debug_key_source(int (*key_bits)(int code));

// True while either string-interning table holds its buckets.
bool interned_string_tables_built();
// Replaces where intern_string takes its copies from; null restores malloc.
void set_intern_allocator_for_tests(void* (*allocate)(size_t bytes));
