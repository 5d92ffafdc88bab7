// Crash reporting: the manual bug report and the back-trace that the error
// screen asks for, and the file that back-traces are written to.
#pragma once
#include <string>

// True when a manual crash report was produced.
bool send_bug_report(const std::string& message);
// True when a back-trace was written; show_box asks for the crash message box.
bool save_backtrace(bool show_box = true);

// Where back-traces go: "crash-report.txt" by default, the debug log's path
// while a debug log is open. A null path means the default.
void set_crash_report_name(const char* path);
void reset_crash_report_name();
const std::string& crash_report_name();
