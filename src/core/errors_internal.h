// Shared between the error reporter's own files; not for other modules.
#pragma once
#include <string>
#include <cstddef>
#include <vector>

#include "core/errors.h"

struct ErrorReporterState {
  DebugHook hook = nullptr;  // null: the default hook
  std::vector<CallSite> hidden_call_sites;
  std::string last_shown_message;
  int screen_guard = 0;  // 0 idle, 1 a screen is up, 2 a fatal error came meanwhile
  bool crash_report_sent = false;
  std::vector<std::string> reported_once;
  // Screen messages whose text went to the console for want of a display:
  // each is written out in full once, so that a report repeated without end
  // costs one log line each time (at most kMaxConsoleScreens texts).
  std::vector<std::string> console_screens;
};
constexpr std::size_t kMaxConsoleScreens = 64;
ErrorReporterState& error_reporter_state();
