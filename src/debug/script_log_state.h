// The script log's own state, shared with the module's tests.
#pragma once
#include <cstdint>
#include <string>

namespace script_log_state {

struct LogState {
  std::string path;
  bool written_since_tick = false;
  std::string last_wait_text;
  int32_t repeat_count = 0;
};
extern LogState ls;

}  // namespace script_log_state
