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
  // Shown reports: the level of the last logged one, how often it came
  // again in a row, the repeats not written out, and when a count was last
  // written (seconds on the pacing clock).
  int last_level = 0;
  int32_t shown_repeats = 0;
  int64_t repeats_unwritten = 0;
  double repeats_written_at = 0;
};
extern ReporterState rs;

}  // namespace script_errors_state
