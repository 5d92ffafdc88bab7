// Crash reporting: what the program leaves behind when it crashes, the manual
// bug report and the back-trace that the error screen asks for, the file
// that back-traces are written to, and the recently opened files.
//
// The optional crash reporter libraries (CrashRpt, exchndl) are Windows
// libraries, so none is looked for on this platform: this program's own
// handler takes their place. A crash appends a back-trace to the back-trace
// file (the debug log while one is open, else "crash-report.txt") and says
// so on standard error. Nothing is uploaded.
#pragma once
#include <string>

// Installs the crash handler and the quit signals (SIGINT and SIGTERM raise
// the window-close request that getquitflag reads) and logs which handler
// is in place. True: crashes leave a back-trace. Called once, early in
// start-up.
bool setup_exception_handling();

// True when a manual crash report was produced (never without CrashRpt).
bool send_bug_report(const std::string& message);
// True when a back-trace was written to the back-trace file. There are no
// message boxes here, so show_box changes nothing.
bool save_backtrace(bool show_box = true);

// Where back-traces go: "crash-report.txt" by default, the debug log's path
// while a debug log is open. A null path means the default.
void set_crash_report_name(const char* path);
void reset_crash_report_name();

// The text shown (on standard error) when the program crashes: with
// written set, the one naming the back-trace file; else the one saying that
// no back-trace could be made. At most 399 characters.
std::string crash_message_text(bool written);

// Raises a breakpoint for an attached debugger; without one it only logs,
// since the breakpoint would end the program.
void break_into_debugger();

// The six recently opened files, named in crash reports.
void record_opened_file(const std::string& path);
// For index 0..5: true when the slot is in use, with its path and the
// seconds since program start at which it was opened.
bool recent_opened_file(int index, std::string& path, double& seconds);
