// Sends the debug log of a test to a fresh temporary folder and reads it
// back. Error screens never wait for a key while one is active.
//
//   LogCapture log;
//   code_under_test();
//   EXPECT_TRUE(log.contains("GFX_ENTER reentered!"));
#pragma once
#include <filesystem>
#include <string>
#include <vector>

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The log's whole text so far ("" when nothing was written).
  std::string text() const;
  bool contains(const std::string& part) const;
  // How many times part occurs in the log.
  int count(const std::string& part) const;
  // The error-marked lines so far, without their time prefix and "! ".
  std::vector<std::string> error_lines() const;

 private:
  std::filesystem::path dir_;
  std::string saved_log_dir_;
};
