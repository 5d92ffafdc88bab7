// Moving a replaced debug log into "g_debug_archive.txt", keeping the archive
// to about 128 KiB of whole lines.
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/debuglog.h"
#include "core/debuglog_internal.h"

namespace {

constexpr long kArchiveBuffer = 0x20000;  // 128 KiB
constexpr char kSeparator[] =
    "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";

void write_bytes(std::FILE* f, const std::vector<char>& bytes) {
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
}

long file_length(std::FILE* f) {
  std::fseek(f, 0, SEEK_END);
  return std::ftell(f);
}

// Reads from `from` to the end (at most kArchiveBuffer bytes), first skipping
// up to and including the next line feed when skip_partial_line is set, so the
// part starts on a line boundary. A cut point with no line feed after it
// gives nothing: that whole remainder is one partial line.
std::vector<char> read_tail(std::FILE* f, long from, bool skip_partial_line) {
  std::vector<char> out;
  if (std::fseek(f, from, SEEK_SET) != 0) return out;
  if (skip_partial_line) {
    int c;
    do {
      c = std::fgetc(f);
    } while (c != EOF && c != '\n');
    if (c == EOF) return out;
  }
  out.resize(kArchiveBuffer);
  std::size_t got = std::fread(out.data(), 1, out.size(), f);
  out.resize(got);
  return out;
}

}  // namespace

void archive_log_file(const std::string& log_path, const std::string& archive_path) {
  std::lock_guard lock(debug_log_mutex());
  std::FILE* log = std::fopen(log_path.c_str(), "rb");
  if (!log) return;  // nothing readable to move; leave it where it is
  long log_len = file_length(log);

  std::vector<char> archive_tail;
  if (std::FILE* old = std::fopen(archive_path.c_str(), "rb")) {
    long archive_len = file_length(old);
    long keep = kArchiveBuffer - log_len;
    if (keep < 0) keep = 0;
    if (archive_len < keep) keep = archive_len;
    if (keep > 0) archive_tail = read_tail(old, archive_len - keep, true);
    std::fclose(old);
  }

  std::FILE* archive = std::fopen(archive_path.c_str(), "wb");
  if (!archive) {
    // Deleting the log now would lose it: keep it for the next attempt.
    std::fclose(log);
    return;
  }
  write_bytes(archive, archive_tail);

  std::vector<char> log_part = log_len > kArchiveBuffer
                                   ? read_tail(log, log_len - kArchiveBuffer, true)
                                   : read_tail(log, 0, false);
  std::fwrite(kSeparator, 1, sizeof kSeparator - 1, archive);
  write_bytes(archive, log_part);
  std::fclose(archive);
  std::fclose(log);

  std::error_code ec;
  std::filesystem::remove(log_path, ec);
}
