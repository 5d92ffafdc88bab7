// The script error reporter's counters and flags, the reporter's state,
// shared with the module's tests.
#pragma once
#include <cstdint>
#include <string>

namespace script_errors_state {

struct ReporterState {
  bool ignored_logged = false;
  int32_t error_count = 0;
  std::string last_text;
  bool repeat_logged = false;
  int32_t dialog_nesting = 0;
};
extern ReporterState rs;

}  // namespace script_errors_state
