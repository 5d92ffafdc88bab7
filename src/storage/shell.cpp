#include "storage/shell.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/cmdline_quote.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/process.h"
#include "core/strutil.h"
#include "storage/folders.h"

namespace fs = std::filesystem;

namespace {

constexpr int kShellTimeoutSeconds = 5;
constexpr int kErrorsUnreadable = -4445;
constexpr int kOutputUnreadable = 4000;
const char* const kIgnoreErrors = "<ignore>";

// Its own generator: temporary names must not use up the game's random
// numbers, whose sequence recorded input replays depend on.
int random_name_number() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 999999)(generator);
}

int run_shell(const std::string& command, double timeout_seconds, bool log_command,
              const std::string& stdout_path, const std::string& stderr_path) {
  if (log_command) debugline(command);
  // The redirections are made by the process start itself, never written
  // into the command line, so no file name is ever read by the shell.
  ProcessHandle* process = open_process_argv({"/bin/sh", "-c", command}, stdout_path, stderr_path);
  return wait_for_process(process, static_cast<int>(std::lround(timeout_seconds * 1000)));
}

// Reads a capture file into text and deletes it; false when it is unreadable.
bool take_capture(const std::string& path, std::string& text) {
  if (!fileisreadable(path)) return false;
  text = string_from_textfile(path);
  killfile(path);
  return true;
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(normalize_path(path), ec));
}

bool rename_path(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(normalize_path(from), normalize_path(to), ec);
  return !ec;
}

// The moved src, waiting beside dest, takes dest's place. What is at dest
// goes only now; a folder that may not be deleted takes src inside it, as
// the move command does with a folder as its target.
bool put_in_place(const std::string& staged, const std::string& src, const std::string& dest) {
  if (rename_path(staged, dest)) return true;
  if (real_isfile(dest)) {
    killfile(dest);
  } else if (isdir(dest)) {
    killdir(dest, true);
  }
  if (isdir(dest)) return rename_path(staged, add_trailing_slash(dest) + trimpath(src));
  return rename_path(staged, dest);
}

}  // namespace

int safe_win_shell(const std::string& command, double timeout_seconds, bool log_command) {
  return run_shell(command, timeout_seconds, log_command, "", "");
}

int safe_shell(const std::string& command, std::string& output, std::string& errors,
               bool log_command) {
  bool capture_errors = errors != kIgnoreErrors;
  std::string out_file = tmpdir + "temp_stdout." + std::to_string(random_name_number()) + ".tmp";
  std::string err_file;
  if (capture_errors)
    err_file = tmpdir + "temp_stderr." + std::to_string(random_name_number()) + ".tmp";
  // A file left by an earlier run under the same name must not pass for
  // this command's output when the command does not start.
  safe_unlink(out_file);
  if (capture_errors) safe_unlink(err_file);

  int result = run_shell(command, kShellTimeoutSeconds, log_command, out_file, err_file);

  if (capture_errors && !take_capture(err_file, errors)) {
    errors = "(redirection failed)";
    result = kErrorsUnreadable;
  }
  if (!take_capture(out_file, output)) {
    output = "";
    result += kOutputUnreadable;
  }
  if (result == 0 && (!capture_errors || errors.empty())) return 0;
  debugline("safe_shell(" + (log_command ? std::string() : command) + ")=" +
            std::to_string(result) + " stderr:" + errors);
  return result;
}

bool os_shell_move(const std::string& src, const std::string& dest) {
  bool src_is_file = fileisreadable(src);
  if (src.empty() || (!src_is_file && !isdir(src))) {
    debug("os_shell_move: src file " + src + " does not exist");
    return false;
  }
  // Moved first to a new name beside dest, so that what is at dest stays
  // until src has arrived; the last step is then a rename in one folder.
  std::string dest_dir = trimfilename(normalize_path(dest));
  std::string staged = (dest_dir.empty() ? std::string() : add_trailing_slash(dest_dir)) +
                       ".moving." + std::to_string(random_name_number()) + "." +
                       trimpath(dest);
  std::string output, errors;
  int result = safe_shell("mv -f -- " + escape_filename(src) + " " + escape_filename(staged),
                          output, errors, true);
  if (result != 0) {
    warn_and_wait("os_shell_move: move failed: " + errors);
    return false;
  }
  if (!put_in_place(staged, src, dest)) {
    // Nothing may be lost: back where it came from, else say where it is.
    if (!rename_path(staged, src) && path_exists(staged))
      debug("os_shell_move: " + src + " was left at " + staged);
  }
  bool done = src_is_file ? fileisreadable(dest) : isdir(dest);
  if (!done) {
    debug("os_shell_move: dest file not created: " + dest);
    return false;
  }
  return true;
}
