// No crash reporter exists on this platform yet: no report is ever sent and
// no back-trace is written, so the error screen asks for an e-mail instead.
// The back-trace file name is still tracked, since the debug log moves it.
#include "core/crashreport.h"

namespace {
constexpr const char* kDefaultCrashReportName = "crash-report.txt";
std::string& name_storage() {
  static std::string name = kDefaultCrashReportName;
  return name;
}
}  // namespace

bool send_bug_report(const std::string&) { return false; }

bool save_backtrace(bool) { return false; }

void set_crash_report_name(const char* path) {
  name_storage() = path ? path : kDefaultCrashReportName;
}

void reset_crash_report_name() { set_crash_report_name(nullptr); }

const std::string& crash_report_name() { return name_storage(); }
