// Routing of error levels and the reporting entry points around it.
#include "core/errors.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors_internal.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_script.h"

// Put in front of the text by report_error_popup, ahead of the caller's own context; empty adds
// nothing.
std::string error_context;
std::string support_email_address = "quendaro-support@example.com";

namespace {

const char kPressAnyKey[] = "\nPress any key...";

void default_debug_hook(int level, const char* text) {
  route_error_level(debug_report_fmt_call_site(), level, text ? text : "");
}

}  // namespace

// Built on first use, so a report made while other globals are still being constructed finds it
// ready.
ErrorReporterState& error_reporter_state() {
  static ErrorReporterState state;
  return state;
}

CallSite call_site_of(const std::source_location& where) {
  // FNV-1a over file name and line: stable for a place in the code, and
  // different places differ (a collision would only share a hidden flag).
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const char* p = where.file_name(); p && *p; ++p) mix(static_cast<unsigned char>(*p));
  mix(':');
  for (std::uint_least32_t line = where.line(); line; line >>= 8) mix(line & 0xFF);
  CallSite site = static_cast<CallSite>(h);
  // 0 is kept free, as report_once passes it in place of a real call site.
  return site ? site : 1;
}

// The info levels go through debugline and leave the error flag alone, while debug sets it;
// end_debug keeps the log only when that flag is set. The two booleans given to showerror are
// fatal, then bug.
void route_error_level(CallSite call_site, int level, const std::string& message) {
  switch (level) {
    case errInfo:
      debugline(message);
      break;
    case errShowInfo:
      debugline(message);
      notification(message + kPressAnyKey);
      break;
    case errDebug:
      debug(message);
      break;
    case errShowDebug:
      debug(message);
      notification(message + kPressAnyKey);
      break;
    case errError:
      debug("Error: " + message);
      break;
    case errBug:
      debug("(BUG) " + message);
      break;
    case errShowError:
      showerror(call_site, message, false, false);
      break;
    case errShowBug:
      showerror(call_site, message, false, true);
      break;
    case errFatalError:
      showerror(call_site, message, true, false);
      break;
    case errFatalBug:
      showerror(call_site, message, true, true);
      break;
    case errDie: {
      std::string text = "DIE: " + message;
      // Standard error comes first, so the message gets out even when the debug log is suspended
      // or over its size cap.
      std::fprintf(stderr, "%s\n", text.c_str());
      debug(text);
      auto& s = error_reporter_state();
      // The flag is set only when a report was really produced, so a failed attempt does not count
      // as sent.
      if (!s.crash_report_sent && send_bug_report(message)) s.crash_report_sent = true;
      exitprogram(false, 1);
    }
    default:
      break;  // outside 1 to 11: dropped without a trace
  }
}

void debug_at_level(int level, const std::string& message, std::source_location where) {
  route_error_level(call_site_of(where), level, message);
}

void debug_report_fmt(int level, const char* source_file, int line, const char* format, ...) {
  char buf[256];
  std::size_t used = 0;
  if (source_file) {
    int n = std::snprintf(buf, sizeof buf, "On line %d in %s: ", line, source_file);
    // snprintf returns the length it wanted, not what fitted. A 300-character prefix gives used =
    // 255, which leaves vsnprintf one byte for the terminator instead of a size that wraps around.
    used = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1);
  }
  // Keeps buf a valid, empty string when both source_file and format are null.
  buf[used] = '\0';
  if (format) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf + used, sizeof buf - used, format, ap);
    va_end(ap);
  }
  DebugHook hook = error_reporter_state().hook;
  (hook ? hook : default_debug_hook)(level, buf);
}

CallSite debug_report_fmt_call_site() {
  // Every report that comes through debug_report_fmt and the default hook
  // has this one identity.
  static const CallSite site = call_site_of(std::source_location::current());
  return site;
}

// A null hook brings back default_debug_hook, as debug_report_fmt chooses at each call.
void set_debug_hook(DebugHook hook) { error_reporter_state().hook = hook; }

void showbug(const std::string& message, std::source_location where) {
  showerror(call_site_of(where), message, false, true);
}

void showerror_at(const std::string& message, bool fatal, bool bug, std::source_location where) {
  showerror(call_site_of(where), message, fatal, bug);
}

// Contexts stack from the outside in: error_context "Load", context "map 3" and message "bad tile"
// give "Load: map 3: bad tile". With a running interpreter or a context slice the text goes to
// scripterr_filtered; otherwise it is logged or shown here.
void report_error_popup(const std::string& message, int level, const std::string& context,
                        Slice* context_slice) {
  std::string text = message;
  if (!context.empty()) text = context + ": " + text;
  if (!error_context.empty()) text = error_context + ": " + text;
  if (!interpreter_active && !context_slice) {
    // A level that is not to be shown is still logged, and counted as an error by debug.
    if (!should_show_error(level)) {
      debug(text);
      return;
    }
    if (level >= 2 && level <= 5) {
      // Levels 2 and 3 are headed as warnings, 4 and 5 as errors.
      const char* heading = level <= 3 ? "Warning:" : "Error:";
      std::string note = std::string(heading) + "  (Hidden in Release Mode)" + "\n" + text;
      debug(note);
      notification(note + kPressAnyKey);
    } else if (level >= 6) {
      showerror_at(text, false, false);
    }
    return;
  }
  // The interpreter's own context is added only when the caller gave none, and it then stands
  // ahead of error_context too.
  if (interpreter_active && context.empty()) text = interpreter_context_name() + text;
  scripterr_filtered(text, level, context_slice);
}

// Both ends are allowed: with 0 to 49, 49 passes and 50 is reported as "invalid slot 50 (range 0
// to 49)". The caller must stop on false, since value is not clamped.
bool bounds_check_arg(int value, int min, int max, const std::string& argument_name,
                      const std::string& context, int level) {
  if (value >= min && value <= max) return true;
  // "invalid %s %d (range %d to %d)", without a length limit on the name.
  std::string text = "invalid " + argument_name + " " + std::to_string(value) + " (range " +
                     std::to_string(min) + " to " + std::to_string(max) + ")";
  report_error_popup(text, level, context, nullptr);
  return false;
}

// The exact text is the key and the level is not part of it, so the same message at another level
// is dropped as well. Text with a changing number in it is reported, and stored, once per number.
void report_once(int level, const std::string& message) {
  auto& once = error_reporter_state().reported_once;
  if (std::find(once.begin(), once.end(), message) != once.end()) return;
  // Stored before routing, so a repeat raised while the message is being shown is already caught.
  once.push_back(message);
  route_error_level(0, level, message);
}

void warn_and_wait(const std::string& message) {
  debug(message);
  notification(message + kPressAnyKey);
}
