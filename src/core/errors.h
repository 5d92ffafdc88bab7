// Error levels 1 to 11 and the entry points that every subsystem reports
// through. Nothing is thrown between subsystems: a report returns unless it is
// fatal.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>

struct Slice;

enum ErrorLevel : int {
  errInfo = 1,        // plain log line
  errShowInfo = 2,    // log line, then a message box
  errDebug = 3,       // error-marked log line
  errShowDebug = 4,   // error-marked line, then a message box
  errError = 5,       // "Error: " line
  errBug = 6,         // "(BUG) " line
  errShowError = 7,   // error screen, not fatal, not a bug
  errShowBug = 8,     // error screen, not fatal, bug
  errFatalError = 9,  // error screen, fatal
  errFatalBug = 10,   // error screen, fatal bug
  errDie = 11,        // "DIE: ", crash report, exit code 1
};

// Identity of the place in the code that reported an error; 0 = none, never
// hidden. Taken from the caller's source location.
using CallSite = std::uintptr_t;
CallSite call_site_of(const std::source_location& where);

void route_error_level(CallSite call_site, int level, const std::string& message);
void debug_at_level(int level, const std::string& message,
                    std::source_location where = std::source_location::current());

using DebugHook = void (*)(int level, const char* text);
// Formats "On line %d in %s: " (when source_file is given) + format into at
// most 255 characters and hands it to the debug hook.
void debug_report_fmt(int level, const char* source_file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A null hook restores the default, which routes through route_error_level
// with the one call-site identity debug_report_fmt_call_site().
void set_debug_hook(DebugHook hook);
CallSite debug_report_fmt_call_site();
#define debugc(level, ...) debug_report_fmt((level), __FILE__, __LINE__, __VA_ARGS__)

void showerror(CallSite call_site, const std::string& message, bool fatal, bool bug);
// The error screen's steps, usable on their own (and by tests):
// whether non-fatal reports from that place are hidden;
bool error_call_site_hidden(CallSite call_site);
// what a key pressed on a non-fatal screen does (ESC, scancode 1, hides the
// place while fewer than 10 are hidden);
void error_screen_key_pressed(CallSite call_site, int scancode);
// the screen's text (title + message + the extra text); it becomes the last
// shown message, against which "(Error repeated)" is decided.
std::string error_screen_text(const std::string& screen_message, bool fatal, bool bug,
                              bool backtrace_saved, bool report_sent_now);
void showbug(const std::string& message,
             std::source_location where = std::source_location::current());
void showerror_at(const std::string& message, bool fatal, bool bug,
                  std::source_location where = std::source_location::current());

// Set while code works on one thing; put in front of report_error_popup texts.
extern std::string error_context;
void report_error_popup(const std::string& message, int level = errShowError,
                        const std::string& context = "", Slice* context_slice = nullptr);
bool bounds_check_arg(int value, int min, int max, const std::string& argument_name,
                      const std::string& context = "", int level = errShowBug);
void report_once(int level, const std::string& message);
void warn_and_wait(const std::string& message);

[[noreturn]] void terminate_program(int exit_code);
bool install_runtime_error_hook();
// Puts back the handler that was there before install_runtime_error_hook.
void remove_runtime_error_hook();
// Run-time fault handler: builds "Aborting due to runtime error ..." text.
void handle_runtime_fault(int code, int line, const char* module, const char* procedure);
// A quit signal (SIGINT, SIGTERM, SIGQUIT) that arrived since the last call
// goes through handle_runtime_fault on the calling (main) thread: the first
// two raise the close request, the last ends the program at once. True when
// one was pending.
bool handle_pending_quit_signal();
std::string runtime_fault_text(int code, int line, const char* module, const char* procedure);

// The support e-mail address shown on error screens (a setting).
extern std::string support_email_address;

// Shows a message without any display back end: prints it on stderr, then,
// only when stdin is a terminal and the environment variable CI is unset,
// waits for a line on stdin. Never waits otherwise.
void display_message_fallback(const std::string& message);
