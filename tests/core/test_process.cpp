// Child processes and command-line quoting, with real children.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/cmdline_quote.h"
#include "core/needs_backends.h"
#include "core/os.h"
#include "core/process.h"
#include "fixtures/lumps.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Needs Linux's /proc. A child that has exited but was not waited for still counts as existing,
// which lets the tests check for reaping and not just for the exit.
bool process_exists(int pid) { return fs::exists("/proc/" + std::to_string(pid)); }

// Names that a shell would read as more than a name.
const std::vector<std::string> kHostileNames = {
    "with blank.txt",
    "it's \"quoted\".txt",
    "$(touch MARKER)",
    "`touch MARKER`",
    "a; touch MARKER",
    "-rf",
    "--help",
    "back\\slash\\",
};

}  // namespace

TEST(CommandLineQuote, SplitsLikeTheShellWithoutExpanding) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // A quoted nothing is an empty word, not a missing one, and pieces that touch join into one
  // word. Inside double quotes the backslash is removed before a quote or a dollar sign but kept
  // in \n. An unclosed quote runs to the end of the line, and a lone last backslash is kept.
  const std::vector<Case> cases = {
      {"", {}},
      {"   \t ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {"'a b' c", {"a b", "c"}},
      {"'' x", {"", "x"}},
      {"\"a \\\"b\\\" \\$HOME \\n\"", {"a \"b\" $HOME \\n"}},
      {"a\\ b", {"a b"}},
      {"pre'mid'\"post\"", {"premidpost"}},
      {"$(rm -rf /) `id` ; | & *", {"$(rm", "-rf", "/)", "`id`", ";", "|", "&", "*"}},
      {"'open quote", {"open quote"}},
      {"end\\", {"end\\"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

TEST(CommandLineQuote, EscapeFilenameQuotesForTheShell) {
  EXPECT_EQ(escape_filename("plain"), "'plain'");
  EXPECT_EQ(escape_filename("a b"), "'a b'");
  // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote is
  // added, and the text is opened again.
  EXPECT_EQ(escape_filename("it's"), "'it'\\''s'");
  EXPECT_EQ(escape_filename("C:\\dir\\"), "'C:\\dir\\'");
  // Quoting alone would not help here: the program sees the word without its quotes and would read
  // -rf as options. The added ./ makes it a path to the same file.
  EXPECT_EQ(escape_filename("-rf"), "'./-rf'");
  EXPECT_EQ(escape_filename(""), "''");
  // Whatever the name holds, splitting gives it back as one argument.
  for (const std::string& name : kHostileNames) {
    std::string expected = name[0] == '-' ? "./" + name : name;
    EXPECT_EQ(split_command_line("x " + escape_filename(name) + " y"),
              (std::vector<std::string>{"x", expected, "y"}))
        << name;
  }
}

TEST(ChildProcess, ExitCodesComeBack) {
  for (int code : {0, 3, 255}) {
    ProcessHandle* p = open_process("/bin/sh", "-c 'exit " + std::to_string(code) + "'");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wait_for_process(p, -1), code);
    // The wait takes the handle by reference and clears it, so the caller is not left with a
    // finished one.
    EXPECT_EQ(p, nullptr);
  }
  // A child ended by a signal reports 128 + the signal.
  ProcessHandle* p = open_process("/bin/sh", "-c 'kill -9 $$'");
  // The single quotes keep $$ for sh, which replaces it with its own process number and so kills
  // itself with signal 9, giving 137.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wait_for_process(p, -1), 128 + 9);
}

TEST(ChildProcess, TimedOutChildIsKilledAndReaped) {
  ProcessHandle* p = open_process("sleep", "30");
  ASSERT_NE(p, nullptr);
  // Copied now, because the wait below clears p.
  int pid = p->pid;
  EXPECT_TRUE(process_exists(pid));
  // The child would sleep for 30 s and the limit is 100 ms, so it is the time-out that ends it.
  EXPECT_EQ(wait_for_process(p, 100), kProcessTimedOut);
  EXPECT_EQ(p, nullptr);
  // Gone, not even a zombie: its /proc entry disappears once reaped.
  EXPECT_FALSE(process_exists(pid));
}

TEST(ChildProcess, PollKillAndRelease) {
  ProcessHandle* p = open_process("sleep", "30");
  ASSERT_NE(p, nullptr);
  // A value that neither a running nor a killed child gives, so that a write to it would show.
  int code = 77;
  // The poll answers -1 while the child runs and 0 once it has ended. The exit code comes out
  // through the pointer, which may be left out.
  EXPECT_EQ(process_running(p, &code), -1);
  EXPECT_EQ(code, 77);  // untouched while it runs
  kill_process(p);
  EXPECT_EQ(process_running(p, &code), 0);
  EXPECT_EQ(code, 1);  // the code a killed process gets
  EXPECT_EQ(process_running(p), 0);
  // Killing and polling leave the handle in place, so the number can still be read from it;
  // cleanup_process is what clears it.
  int pid = p->pid;
  cleanup_process(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(process_exists(pid));

  // Null is no process at all.
  EXPECT_EQ(process_running(nullptr), 0);
  kill_process(nullptr);
  // p is null since the first cleanup, so this also covers releasing twice.
  cleanup_process(p);
}

TEST(ChildProcess, ProgramThatCannotStartIsAFailure) {
  LogCapture log;
  ProcessHandle* p = open_process("/nonexistent/program", "-x");
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(log.contains("! CreateProcess(/nonexistent/program, -x) failed: No such file"));
  // Never mistaken for a program that succeeded.
  EXPECT_EQ(wait_for_process(p, 1000), kProcessNotStarted);
}

TEST(ChildProcess, HostileFileNamesRunNothingExtra) {
  fixtures::TempDir dir{"qnd_proc"};
  std::string cwd = os_get_cwd();
  // touch gets bare names, so its files land in the current folder, and so would a MARKER if part
  // of a name were run as a command.
  ASSERT_TRUE(os_set_cwd(dir.path()));
  for (const std::string& name : kHostileNames) {
    ProcessHandle* p = open_process("touch", escape_filename(name));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wait_for_process(p, -1), 0) << name;
    EXPECT_TRUE(fs::exists(dir.at(name))) << name;
  }
  EXPECT_FALSE(fs::exists(dir.at("MARKER")));
  // The count catches what the marker cannot: a name split into several words would leave extra
  // files behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            static_cast<long>(kHostileNames.size()));
  // The current folder belongs to the whole process, so later tests would otherwise go on in the
  // temporary one.
  ASSERT_TRUE(os_set_cwd(cwd));
}

// headless is a global, so the value found at the start is kept and put back for the tests that
// follow.
class SpawnAndWaitHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_headless_ = headless;
    headless = true;
  }
  void TearDown() override { headless = saved_headless_; }

 private:
  bool saved_headless_ = false;
};

TEST_F(SpawnAndWaitHeadless, ReportsExitCodesAsTheCallerAsks) {
  LogCapture log;
  // An empty string means there is nothing to report. The last argument decides whether a nonzero
  // exit code counts: exit 3 gives "" with false and an error text with true. The text names the
  // program by its file part, sh for /bin/sh.
  EXPECT_EQ(spawn_and_wait("/bin/sh", "-c 'exit 0'", true), "");
  EXPECT_EQ(spawn_and_wait("/bin/sh", "-c 'exit 3'", false), "");
  EXPECT_EQ(spawn_and_wait("/bin/sh", "-c 'exit 3'", true), "sh reported failure, errorcode 3");
  EXPECT_TRUE(log.contains("spawn_and_wait /bin/sh -c 'exit 3'"));
}

TEST_F(SpawnAndWaitHeadless, ProgramThatCannotStartFailsEvenUnreported) {
  LogCapture log;
  // No child ran to give an exit code, so the text carries -1 in its place, and the false argument
  // does not silence it.
  EXPECT_EQ(spawn_and_wait("/nonexistent/tool", "", false), "Failed to run tool, errorcode -1");
}
