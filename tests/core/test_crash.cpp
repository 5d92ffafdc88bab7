// Crash reporting: the handler in a crashing child, the quit signals, the
// back-trace on request and the recently opened files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "backends/quit_request.h"
#include "core/crashreport.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "core/process.h"
#include "fixtures/lumps.h"
#include "support/core_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_crash_state(); }
  void TearDown() override {
    reset_crash_state();
    setquitflag(false);
  }
};

}  // namespace

// Every crash goes to the crash handler, never to an error screen; the
// report and the console carry the fault handler's text for the signal.
TEST_F(CrashTest, CrashingChildWritesItsReportAndFails) {
  const char* enginetool = std::getenv("ENGINETOOL");
  ASSERT_NE(enginetool, nullptr);
  struct Case {
    const char* kind;
    int signal;
    const char* name;
    const char* fault;
  };
  for (const Case& c : {
           Case{"segv", SIGSEGV, "SIGSEGV", "runtime error 12 (\"segmentation violation\" signal)"},
           Case{"abort", SIGABRT, "SIGABRT", "runtime error 14 (\"abnormal termination\" signal)"},
           Case{"fpe", SIGFPE, "SIGFPE", "runtime error 11 (\"floating point error\" signal)"},
           Case{"ill", SIGILL, "SIGILL", "runtime error 10 (\"illegal instruction\" signal)"},
           Case{"bus", SIGBUS, "SIGBUS", "runtime error 12 (\"segmentation violation\" signal)"},
           // An exception nobody catches ends in the run time's abort.
           Case{"throw", SIGABRT, "SIGABRT", "runtime error 14 (\"abnormal termination\" signal)"}}) {
    SCOPED_TRACE(c.kind);
    fixtures::TempDir dir{"qnd_crash"};
    std::string errors = dir.at("stderr.txt");
    ProcessHandle* p = open_process_argv({enginetool, "crash", c.kind, dir.path()}, "", errors);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wait_for_process(p, -1), 128 + c.signal);
    std::string report = read_file(dir.at("crash-report.txt"));
    const std::string fault = std::string("Aborting due to ") + c.fault + "\r\n";
    EXPECT_NE(report.find(fault + "The engine has crashed: " + c.name), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:"), std::string::npos);
    const std::string console = read_file(errors);
    EXPECT_NE(console.find(std::string("Aborting due to ") + c.fault + "\nThe engine has crashed! Sorry"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("A crash report has been written to\ncrash-report.txt"), std::string::npos);
    EXPECT_EQ(console.find("FATAL"), std::string::npos) << "no error screen: " << console;
  }
}

TEST_F(CrashTest, CrashWithALogOpenReportsIntoTheLog) {
  const char* enginetool = std::getenv("ENGINETOOL");
  ASSERT_NE(enginetool, nullptr);
  fixtures::TempDir dir{"qnd_crash"};
  ProcessHandle* p =
      open_process_argv({enginetool, "crash", "segv", dir.path(), "log"}, "", dir.at("stderr.txt"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wait_for_process(p, -1), 128 + SIGSEGV);
  std::string log = read_file(dir.at("g_debug.txt"));
  EXPECT_NE(log.find("Starting QUENDARO Game"), std::string::npos);
  EXPECT_NE(log.find("The engine has crashed: SIGSEGV"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir.at("crash-report.txt")));
  EXPECT_NE(read_file(dir.at("stderr.txt")).find(dir.at("g_debug.txt")), std::string::npos);
}

// The signal handler only notes the signal; the thread that asks for the
// close request reports it through the run-time fault handler.
TEST_F(CrashTest, QuitSignalsGoThroughTheFaultHandler) {
  setquitflag(false);
  setup_exception_handling();
  EXPECT_FALSE(getquitflag());
  struct Case {
    int sig;
    const char* line;
  };
  const Case raising[] = {
      {SIGTERM, "Aborting due to runtime error 13 (\"termination request\" signal)\n"},
      {SIGINT, "Aborting due to runtime error 9 (\"interrupted\" signal)\n"},
  };
  for (const Case& c : raising) {
    ::testing::internal::CaptureStderr();
    std::raise(c.sig);
    EXPECT_TRUE(getquitflag()) << c.sig;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(getquitflag()) << "the request stays until it is cleared";
    setquitflag(false);
    EXPECT_FALSE(getquitflag());
  }
  // SIGQUIT no longer dumps core: the same line, then the exit routine.
  EXPECT_EXIT(
      {
        std::raise(SIGQUIT);
        getquitflag();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(1), "runtime error 15 \\(\"quit request\" signal\\)");
}

// No Windows crash reporter is looked for, so none can be picked up from
// the folder a game is started in: a library there by that name is never
// loaded, and start-up logs the one handler in place.
TEST_F(CrashTest, StartUpNamesItsOwnHandlerAndLoadsNoLibrary) {
  fixtures::TempDir dir{"qnd_crash"};
  fs::create_directories(dir.at("support"));
  write_file(dir.at("support/CrashRpt1403.dll"), "not a library");
  write_file(dir.at("exchndl.dll"), "not a library");
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  std::string saved_text = startup_debug_text;
  bool saved_in_startup = debug_in_startup;
  debug_in_startup = true;
  startup_debug_text.clear();
  LogCapture log;
  EXPECT_TRUE(setup_exception_handling());
  fs::current_path(cwd);
  // One line, whatever the time prefix in front of it.
  const std::string line =
      "Crash handler: our own, no crash reporter library on this platform; a crash appends a "
      "back-trace to the debug log (to crash-report.txt while none is open)\r\n";
  ASSERT_GE(startup_debug_text.size(), line.size());
  EXPECT_EQ(startup_debug_text.substr(startup_debug_text.size() - line.size()), line);
  EXPECT_EQ(startup_debug_text.find("\r\n"), startup_debug_text.size() - 2) << startup_debug_text;
  EXPECT_FALSE(log.contains("dylib_load")) << log.text();
  EXPECT_EQ(crash_report_name(), "crash-report.txt");
  startup_debug_text = saved_text;
  debug_in_startup = saved_in_startup;
  // No library could send a manual report.
  EXPECT_FALSE(send_bug_report("a bug"));
}

TEST_F(CrashTest, BacktraceOnRequestGoesToTheReportFile) {
  LogCapture log;
  EXPECT_FALSE(save_backtrace(true));  // nothing installed yet
  setup_exception_handling();
  fixtures::TempDir dir{"qnd_crash"};
  std::string report = dir.at("report.txt");
  set_crash_report_name(report.c_str());
  EXPECT_TRUE(save_backtrace(true));
  EXPECT_NE(read_file(report).find("Backtrace (saved on request):"), std::string::npos);
  EXPECT_TRUE(log.contains("Saving backtrace"));
  EXPECT_TRUE(log.contains("Done!"));

  set_crash_report_name(dir.at("missing/report.txt").c_str());
  EXPECT_FALSE(save_backtrace(true));
  set_crash_report_name(nullptr);
  EXPECT_EQ(crash_report_name(), "crash-report.txt");
}

TEST_F(CrashTest, CrashTextsNameTheReportAndFitTheBox) {
  support_email_address = "help@example.com";
  set_crash_report_name("/some/dir/g_debug.txt");
  EXPECT_EQ(crash_message_text(true),
            "The engine has crashed! Sorry :(\n\nA crash report has been written to\n"
            "/some/dir/g_debug.txt\n\nPlease email it and g_debug.txt or c_debug.txt\nto "
            "help@example.com\nwith a description of what you were doing.");
  EXPECT_EQ(crash_message_text(false).rfind(
                "The engine has crashed! Sorry :(\n\nCan't generate a stacktrace", 0),
            0u);
  set_crash_report_name(std::string(1000, 'x').c_str());
  EXPECT_EQ(crash_message_text(true).size(), 399u);
}

TEST_F(CrashTest, RecentFilesKeepTheLastSix) {
  for (int i = 1; i <= 7; ++i) record_opened_file("file" + std::to_string(i));
  std::string path;
  double seconds = 0;
  std::vector<std::string> held;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(recent_opened_file(i, path, seconds));
    held.push_back(path);
  }
  // The first file, opened earliest, made room for the seventh.
  EXPECT_EQ(held, (std::vector<std::string>{"file7", "file2", "file3", "file4", "file5", "file6"}));
  EXPECT_FALSE(recent_opened_file(6, path, seconds));
  EXPECT_FALSE(recent_opened_file(-1, path, seconds));

  // Reopening only refreshes the time: file2 is no longer the oldest.
  record_opened_file("file2");
  record_opened_file("file8");
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(recent_opened_file(i, path, seconds));
    EXPECT_NE(path, "file3");
  }
  ASSERT_TRUE(recent_opened_file(1, path, seconds));
  EXPECT_EQ(path, "file2");
}

TEST_F(CrashTest, BreakpointWithoutDebuggerOnlyLogs) {
  LogCapture log;
  break_into_debugger();
  EXPECT_TRUE(log.contains("break_into_debugger: no debugger attached"));
}
