/*
 * Points the global log_dir at a folder of its own for the object's lifetime and reads g_debug.txt
 * back from there. The log and the error reporter are reset before the folder changes, both on the
 * way in and on the way out. The query methods all go through text(), which reads the file afresh
 * on each call.
 */
#include "support/log_capture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "core/debuglog.h"
#include "core/errors.h"
#include "support/core_state_hooks.h"

namespace fs = std::filesystem;

LogCapture::LogCapture() {
  reset_debug_log_state();
  reset_error_reporter_state();
  set_message_fallback_waits_for_tests(false);
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("qnd_log_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_);
  saved_log_dir_ = log_dir;
  log_dir = dir_.string() + "/";
  debug_in_startup = false;
}

LogCapture::~LogCapture() {
  reset_error_reporter_state();
  reset_debug_log_state();
  log_dir = saved_log_dir_;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string LogCapture::text() const {
  std::ifstream in(dir_ / "g_debug.txt", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool LogCapture::contains(const std::string& part) const {
  return text().find(part) != std::string::npos;
}

int LogCapture::count(const std::string& part) const {
  const std::string t = text();
  int n = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t pos = t.find(part); pos != std::string::npos; pos = t.find(part, pos + 1)) n++;
  return n;
}

std::vector<std::string> LogCapture::error_lines() const {
  std::vector<std::string> lines;
  const std::string t = text();
  size_t start = 0;
  while (start < t.size()) {
    size_t end = t.find("\r\n", start);
    if (end == std::string::npos) end = t.size();
    const std::string line = t.substr(start, end - start);
    const size_t mark = line.find("! ");
    if (mark != std::string::npos) lines.push_back(line.substr(mark + 2));
    // Skips the two bytes of "\r\n"; after an unfinished last line it passes the end and stops the
    // loop.
    start = end + 2;
  }
  return lines;
}
