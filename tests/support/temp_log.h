// A temporary folder that is also the debug log's folder, so that a test can
// read its reports back, with the log (and, when asked, the error reporter)
// put back to a fresh state on the way in and out.
//
//   TempLog log("qnd_array", kTempLogResetErrors);
//   code_under_test();
//   EXPECT_TRUE(TempLog::logged("bad index"));     // still in start-up text
//
// TempLogTest wraps one in a gtest fixture: SetUp makes it, TearDown drops it,
// and `dir` is the folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "fixtures/lumps.h"

enum TempLogFlags : unsigned {
  kTempLogOnly = 0,
  // reset_error_reporter_state as well as reset_debug_log_state.
  kTempLogResetErrors = 1,
  // debug_in_startup = false: reports go straight to "g_debug.txt" instead
  // of staying in startup_debug_text.
  kTempLogToFile = 2,
  // set_message_fallback_waits_for_tests(false): error screens never wait
  // for a key.
  kTempLogNoKeyWait = 4,
};

class TempLog {
 public:
  explicit TempLog(const std::string& label, unsigned flags = kTempLogOnly);
  ~TempLog();
  TempLog(const TempLog&) = delete;
  TempLog& operator=(const TempLog&) = delete;

  // The folder, with symbolic links resolved (as the working folder reads).
  const std::filesystem::path& dir() const { return dir_; }
  // The whole of "g_debug.txt" so far ("" when nothing was written).
  std::string text() const;

  // Whether / how often text stands in startup_debug_text, the log kept in
  // memory until start-up ends.
  static bool logged(const std::string& text);
  static int times_logged(const std::string& text);

 private:
  unsigned flags_;
  fixtures::TempDir folder_;
  std::filesystem::path dir_;
};

class TempLogTest : public ::testing::Test {
 protected:
  explicit TempLogTest(std::string label, unsigned flags = kTempLogOnly)
      : label_(std::move(label)), flags_(flags) {}
  void SetUp() override {
    temp_log_.emplace(label_, flags_);
    dir = temp_log_->dir();
  }
  void TearDown() override { temp_log_.reset(); }

  static bool logged(const std::string& text) { return TempLog::logged(text); }
  static int times_logged(const std::string& text) { return TempLog::times_logged(text); }
  // The whole of "g_debug.txt" so far.
  std::string log() const { return temp_log_->text(); }
  // The log without the lines that only say a load or save was slow ("...
  // took 103ms"): on a busy machine any of them may appear.
  std::string reports() const {
    std::string kept, text = log();
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(at, end - at);
      const bool timing = line.find(") took ") != std::string::npos &&
                          line.find("ms", line.find(") took ")) != std::string::npos;
      if (!timing) kept += line;
      at = end;
    }
    return kept;
  }
  // Deletes "g_debug.txt".
  void clear_log() const { std::filesystem::remove(dir / "g_debug.txt"); }

  std::filesystem::path dir;

 private:
  std::string label_;
  unsigned flags_;
  std::optional<TempLog> temp_log_;
};
