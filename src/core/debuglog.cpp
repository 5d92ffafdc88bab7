// The debug log: line writing, the size cap, and the log's life cycle across
// start-up (start_debug_log / end_debug). Archiving lives in
// debuglog_archive.cpp.
#include "core/debuglog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/crashreport.h"
#include "core/debuglog_internal.h"
#include "core/debuglog_state.h"
#include "core/os.h"
#include "core/paths.h"

std::string log_dir;
double program_start_time = 0;
bool debug_in_startup = true;
std::string startup_debug_text;
std::string kept_log_path;

using namespace debuglog_state;

LogState debuglog_state::state;

namespace {

constexpr const char* kLogName = "g_debug.txt";
constexpr const char* kArchiveName = "g_debug_archive.txt";
constexpr long kLogCap = 0x200000;   // 2 MiB
constexpr std::size_t kStartupTextLimit = 9999;
// Enough for the quit, the temporary-folder upkeep and a long stay in the
// game browser; the lines beyond it are only counted.
constexpr std::size_t kHeldTextLimit = 64 * 1024;

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string time_prefix() {
  if (program_start_time == 0) return "";
  return debug_time_prefix(debug_clock_seconds() - program_start_time);
}

}  // namespace

std::recursive_mutex& debug_log_mutex() {
  // Recursive because debug() and start_debug_log() go through debugline().
  static std::recursive_mutex m;
  return m;
}

std::string crlf_line_breaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += c;
  }
  return out;
}

double debug_clock_seconds() {
  return state.clock_override ? state.clock_override() : steady_seconds();
}

std::string debug_time_prefix(double seconds_since_start) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4.1f  ", seconds_since_start);
  return buf;
}

// The log file stays open between lines (opening and closing it for each
// line made a busy tick cost a file open per line). Each line is still one
// unbuffered write, so it is in the file the moment debugline returns and
// survives the process dying. The file is opened anew when the log folder
// changes or the file was deleted (end_debug, archiving, or anyone else).
int open_write_debug_log() {
  std::lock_guard lock(debug_log_mutex());
  if (!state.path_kept || state.path_dir != log_dir) {
    std::string path = log_dir + kLogName;
    if (path[0] != '/') path = absolute_path(path);
    state.path_dir = log_dir;
    state.path_of_dir = std::move(path);
    state.path_kept = !log_dir.empty() && log_dir[0] == '/';
  }
  const std::string& path = state.path_of_dir;
  int64_t length = -1;
  if (state.fd >= 0) {
    if (state.fd_path == path) length = os_append_length(state.fd);
    if (length < 0) {
      os_append_close(state.fd);
      state.fd = -1;
    }
  }
  if (state.fd < 0) {
    state.fd = os_append_open(path);
    if (state.fd < 0) {
      std::fprintf(stderr, "Couldn't open debug log %s\n", (log_dir + kLogName).c_str());
      return 0;
    }
    state.fd_path = path;
    length = os_append_length(state.fd);
  }
  if (length > kLogCap) {
    if (!state.too_much) {
      static const char kCapLine[] = "too much debug() output, not printing any more messages\r\n";
      os_append_write(state.fd, kCapLine, sizeof kCapLine - 1);
    }
    state.too_much = true;
    return 0;
  }
  state.too_much = false;
  state.handle_open = true;
  return 1;
}

void write_debug_log_handle(int handle, const std::string& text) {
  std::lock_guard lock(debug_log_mutex());
  if (handle != 1 || !state.handle_open || state.fd < 0) return;
  if (text.find('\n') == std::string::npos) {
    os_append_write(state.fd, text.data(), text.size());
    return;
  }
  const std::string bytes = crlf_line_breaks(text);
  os_append_write(state.fd, bytes.data(), bytes.size());
}

void close_debug_log_handle(int handle) {
  std::lock_guard lock(debug_log_mutex());
  // The file itself stays open for the next line.
  if (handle == 1) state.handle_open = false;
}

void debugline(const std::string& message) {
  std::lock_guard lock(debug_log_mutex());
  std::string line = time_prefix() + message;
  if (debug_in_startup && startup_debug_text.size() <= kStartupTextLimit) {
    startup_debug_text += line;
    startup_debug_text += "\r\n";
  }
  if (state.suspended) {
    if (state.held_text.size() + line.size() + 2 <= kHeldTextLimit) {
      state.held_text += crlf_line_breaks(line);
      state.held_text += "\r\n";
    } else {
      state.held_dropped++;
    }
    return;
  }
  int fh = open_write_debug_log();
  if (fh) {
    // Line breaks inside the message become CR LF; the CR LF added after
    // it is left alone by that, so one buffer holds the whole write.
    std::string bytes =
        line.find('\n') == std::string::npos ? std::move(line) : crlf_line_breaks(line);
    bytes += "\r\n";
    os_append_write(state.fd, bytes.data(), bytes.size());
    close_debug_log_handle(fh);
  }
}

void debug(const std::string& message) {
  std::lock_guard lock(debug_log_mutex());
  state.error_flag = true;
  state.error_count++;
  if (debug_in_startup) state.startup_error_count++;
  debugline("! " + message);
}

void debugerror(const std::string& message) { debug("Error: " + message); }

void early_debug(const char* message) {
  std::lock_guard lock(debug_log_mutex());
  startup_debug_text += time_prefix();
  if (message) startup_debug_text += message;
  startup_debug_text += "\r\n";
}

namespace {

// The lines held while the log was suspended, into the open log; the log
// is no longer suspended afterwards.
void write_held_lines() {
  state.suspended = false;
  std::string held = std::move(state.held_text);
  state.held_text.clear();
  if (state.held_dropped > 0)
    held += "(" + std::to_string(state.held_dropped) + " more lines were logged and not kept)\r\n";
  state.held_dropped = 0;
  if (held.empty()) return;
  int fh = open_write_debug_log();
  if (fh) {
    write_debug_log_handle(fh, held);
    close_debug_log_handle(fh);
  }
}

}  // namespace

void suspend_debug_log() {
  std::lock_guard lock(debug_log_mutex());
  state.suspended = true;
}

void resume_debug_log() {
  std::lock_guard lock(debug_log_mutex());
  if (state.suspended || !state.held_text.empty() || state.held_dropped > 0) write_held_lines();
}

void start_debug_log(const std::string& title) {
  std::lock_guard lock(debug_log_mutex());
  reset_crash_report_name();
  std::string log_path = log_dir + kLogName;
  std::string archive_path = log_dir + kArchiveName;
  std::string full = absolute_path(log_path);
  if (full != kept_log_path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(log_path, ec)) archive_log_file(log_path, archive_path);
    if (!startup_debug_text.empty()) {
      int fh = open_write_debug_log();
      if (fh) {
        write_debug_log_handle(fh, startup_debug_text + "\r\n");
        close_debug_log_handle(fh);
      }
    }
    if (state.startup_error_count == state.error_count && !kept_log_path.empty()) {
      state.error_flag = false;
    }
    state.error_count = state.startup_error_count;
  }
  write_held_lines();
  debugline(" ----" + title + "----");
  set_crash_report_name(log_path.c_str());
}

void end_debug() {
  std::lock_guard lock(debug_log_mutex());
  reset_crash_report_name();
  std::string log_path = log_dir + kLogName;
  if (!state.error_flag) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(log_path, ec)) std::filesystem::remove(log_path, ec);
    kept_log_path.clear();
    startup_debug_text +=
        "end_debug: no debug/error messages during startup (skipping rest of startup)\r\n";
  } else {
    kept_log_path = absolute_path(log_path);
  }
}

int debug_log_error_count() {
  std::lock_guard lock(debug_log_mutex());
  return state.error_count;
}
