// The debug log's state (the error flag and counts, the open log file, the
// clock it stamps lines with), shared with the module's tests.
#pragma once
#include <string>

namespace debuglog_state {

struct LogState {
  bool error_flag = false;
  int error_count = 0;
  int startup_error_count = 0;
  bool too_much = false;
  // The open log file (absolute path fd_path) and whether handle 1 of
  // open_write_debug_log is given out.
  int fd = -1;
  std::string fd_path;
  // The log's absolute path, built from log_dir as path_dir was; kept
  // between lines only for an absolute log_dir (path_kept), as a relative
  // one depends on the current folder.
  std::string path_dir;
  std::string path_of_dir;
  bool path_kept = false;
  bool handle_open = false;
  double (*clock_override)() = nullptr;
  // Between quitting a game and opening the next one the lines are held
  // here instead of going into the quit game's log; held_dropped counts the
  // lines beyond the limit of what is held.
  bool suspended = false;
  std::string held_text;
  int held_dropped = 0;
};
extern LogState state;

}  // namespace debuglog_state
