// The crash-reporting module's state (whether its handler is in place, the back-trace
// file's name and the recently opened files), shared with the module's tests.
#pragma once
#include <array>
#include <mutex>
#include <string>

namespace crashreport_state {

inline constexpr const char* kDefaultReportName = "crash-report.txt";

struct CrashState {
  // Our own handler writes back-traces (there is no crash reporter library
  // on this platform).
  bool own_handler_active = false;
  std::string report_name = kDefaultReportName;
};

CrashState& state();

struct RecentFile {
  std::string path;  // "" = empty slot
  double opened = 0;  // debug_clock_seconds() when opened; 0 for an empty slot
};

extern std::mutex recent_mutex;
extern std::array<RecentFile, 6> recent_files;

}  // namespace crashreport_state
