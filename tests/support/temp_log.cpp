/*
 * Points the debug log at a folder of its own for one test and searches what was logged. Both ends
 * of the object's life run the same reset with the same flags.
 */
#include "support/temp_log.h"

#include "core/debuglog.h"
#include "core/errors.h"
#include "support/core_state_hooks.h"

namespace {

void reset_modules(unsigned flags) {
  reset_debug_log_state();
  if (flags & kTempLogResetErrors) reset_error_reporter_state();
}

}  // namespace

TempLog::TempLog(const std::string& label, unsigned flags)
    : flags_(flags), folder_(label), dir_(std::filesystem::weakly_canonical(folder_.path())) {
  // The reset comes first, so that it cannot undo the settings made below.
  reset_modules(flags_);
  if (flags_ & kTempLogNoKeyWait) set_message_fallback_waits_for_tests(false);
  log_dir = dir_.string() + "/";
  if (flags_ & kTempLogToFile) debug_in_startup = false;
}

// The folder itself goes with folder_, after the log has closed its file.
TempLog::~TempLog() { reset_modules(flags_); }

std::string TempLog::text() const { return fixtures::read_file_bytes((dir_ / "g_debug.txt").string()); }

bool TempLog::logged(const std::string& text) {
  return startup_debug_text.find(text) != std::string::npos;
}

int TempLog::times_logged(const std::string& text) {
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" stands twice in "aaa".
  for (size_t at = startup_debug_text.find(text); at != std::string::npos;
       at = startup_debug_text.find(text, at + 1))
    ++n;
  return n;
}
