// Shared between the error reporter's own files; not for other modules.
#pragma once
#include <string>
#include <vector>

#include "core/errors.h"

struct ErrorReporterState {
  DebugHook hook = nullptr;  // null: the default hook
  std::vector<CallSite> hidden_call_sites;
  std::string last_shown_message;
  int screen_guard = 0;  // 0 idle, 1 a screen is up, 2 a fatal error came meanwhile
  bool crash_report_sent = false;
  std::vector<std::string> reported_once;
};
ErrorReporterState& error_reporter_state();

void reset_runtime_fault_state();
