// Shell commands: the runner, capture of output and errors, and the move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/cmdline_quote.h"
#include "core/process.h"
#include "storage/folders.h"
#include "storage/shell.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder that stands in for this run's temporary folder.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qnd_shell_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "tmp");
    saved_tmpdir_ = tmpdir;
    tmpdir = (dir_ / "tmp").string() + "/";
  }
  void TearDown() override {
    tmpdir = saved_tmpdir_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  // No capture file may be left behind.
  bool tmp_is_empty() const { return fs::is_empty(dir_ / "tmp"); }

 private:
  std::string saved_tmpdir_;
};

}  // namespace

TEST_F(ShellTest, QuietSuccessLogsNothing) {
  LogCapture log;
  std::string output = "old", errors;
  EXPECT_EQ(safe_shell("true", output, errors, false), 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "");
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(ShellTest, CapturesOutputAndErrors) {
  LogCapture log;
  std::string output, errors;
  EXPECT_EQ(safe_shell("printf 'one\\r\\ntwo\\n'; echo oops >&2", output, errors, false), 0);
  EXPECT_EQ(output, "one\ntwo\n");
  EXPECT_EQ(errors, "oops\n");
  // Success with something on standard error is still worth a line.
  EXPECT_TRUE(log.contains("safe_shell(printf"));
  EXPECT_TRUE(log.contains(")=0 stderr:oops"));
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(ShellTest, ExitCodeAndLoggedCommand) {
  LogCapture log;
  std::string output, errors;
  EXPECT_EQ(safe_shell("echo half; exit 3", output, errors, true), 3);
  EXPECT_EQ(output, "half\n");
  EXPECT_EQ(log.count("echo half; exit 3"), 1);  // logged once, not again in the result line
  EXPECT_TRUE(log.contains("safe_shell()=3 stderr:"));
}

TEST_F(ShellTest, IgnoredErrorsStayUntouched) {
  std::string output, errors = "<ignore>";
  EXPECT_EQ(safe_shell("echo visible; echo hidden >&2", output, errors, false), 0);
  EXPECT_EQ(output, "visible\n");
  EXPECT_EQ(errors, "<ignore>");
  EXPECT_TRUE(tmp_is_empty());
}

TEST_F(ShellTest, UnwritableCaptureFolderIsAFailure) {
  LogCapture log;
  tmpdir = (dir_ / "missing").string() + "/";
  std::string output, errors;
  // The capture files cannot be made, so the command does not run at all.
  int result = safe_shell("true", output, errors, false);
  EXPECT_EQ(result, -4445 + 4000);
  EXPECT_EQ(errors, "(redirection failed)");
}

TEST_F(ShellTest, SafeWinShellResults) {
  EXPECT_EQ(safe_win_shell("exit 7", 5, false), 7);
  EXPECT_EQ(safe_win_shell("sleep 30", 0.1, false), kProcessTimedOut);
}

TEST_F(ShellTest, SlowCommandIsKilledAtFiveSeconds) {
  std::string output, errors;
  EXPECT_EQ(safe_shell("echo started; sleep 30", output, errors, false), kProcessTimedOut);
  EXPECT_EQ(output, "started\n");
}

TEST_F(ShellTest, MoveFileReplacesFileAndKeepsHostileNamesWhole) {
  LogCapture log;
  for (const std::string& name :
       {std::string("plain"), std::string("a b 'c' \"d\""), std::string("$(touch MARKER)"),
        std::string("`touch MARKER`; touch MARKER")}) {
    fs::path src = dir_ / ("src " + name);
    fs::path dest = dir_ / ("dest " + name);
    write_file(src, "new " + name);
    write_file(dest, "old");
    EXPECT_TRUE(os_shell_move(src.string(), dest.string())) << name;
    EXPECT_FALSE(fs::exists(src)) << name;
    EXPECT_EQ(read_file(dest), "new " + name);
  }
  EXPECT_FALSE(fs::exists(dir_ / "MARKER"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "MARKER"));
}

TEST_F(ShellTest, MoveRelativeNamesStartingWithADash) {
  fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  write_file(dir_ / "-src", "data");
  EXPECT_TRUE(os_shell_move("-src", "-dest"));
  EXPECT_EQ(read_file(dir_ / "-dest"), "data");
  EXPECT_FALSE(fs::exists(dir_ / "-src"));
  fs::current_path(cwd);
}

TEST_F(ShellTest, MoveFolderOntoNewAndExistingFolders) {
  fs::create_directories(dir_ / "src1/sub");
  write_file(dir_ / "src1/sub/f", "1");
  EXPECT_TRUE(os_shell_move((dir_ / "src1").string(), (dir_ / "dest1").string()));
  EXPECT_EQ(read_file(dir_ / "dest1/sub/f"), "1");

  // A folder this program did not make is never deleted: the source goes
  // inside it, as the move command does.
  fs::create_directories(dir_ / "src2");
  write_file(dir_ / "src2/f", "2");
  fs::create_directories(dir_ / "keep");
  write_file(dir_ / "keep/precious", "p");
  EXPECT_TRUE(os_shell_move((dir_ / "src2").string(), (dir_ / "keep").string()));
  EXPECT_EQ(read_file(dir_ / "keep/precious"), "p");
  EXPECT_EQ(read_file(dir_ / "keep/src2/f"), "2");
}

TEST_F(ShellTest, FailedMoveLeavesDestinationAlone) {
  LogCapture log;
  EXPECT_FALSE(os_shell_move((dir_ / "absent").string(), (dir_ / "d").string()));
  EXPECT_TRUE(log.contains("! os_shell_move: src file " + (dir_ / "absent").string() +
                           " does not exist"));

  // The move itself fails (a folder cannot go inside itself): what was at
  // the destination is still there, and so is the source.
  fs::create_directories(dir_ / "src/sub");
  write_file(dir_ / "src/sub/dest", "old");
  EXPECT_FALSE(os_shell_move((dir_ / "src").string(), (dir_ / "src/sub/dest").string()));
  EXPECT_EQ(read_file(dir_ / "src/sub/dest"), "old");
  EXPECT_TRUE(log.contains("os_shell_move: move failed: mv: cannot move"));
}
