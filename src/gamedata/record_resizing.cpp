/*
 * Lengthens the records of one game file to the size this format uses. The stored and current
 * sizes of the record kind decide whether there is work; the file is then rebuilt whole in memory,
 * written beside the original and renamed over it. The size table is updated last, because it
 * tells readers where each record starts: a failure on the way leaves the old file and the old
 * size in agreement.
 */
#include "gamedata/record_resizing.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/errors.h"
#include "gamedata/lump_rewrite.h"
#include "gamedata/record_sizes.h"
#include "gamedata/upgrade_console.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

std::string file_name_only(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void updaterecordslength(const std::string& file, int kind, int64_t header_bytes,
                         bool leave_size) {
  const int64_t old_size = getbinsize(kind);
  const int64_t new_size = curbinsize(kind);
  // Records stored longer than this format's are left alone, never cut.
  if (old_size >= new_size) return;
  upgrade_message(file_name_only(file) + " record size = " + std::to_string(new_size));

  std::string old_bytes;
  if (old_size > 0 && real_isfile(file)) {
    // A file that is there but cannot be read stops the upgrade: storing
    // the new size would have its old records read at the wrong size.
    if (!read_lump_bytes(file, old_bytes)) {
      showerror_at("Impossible to upgrade game: Could not open " + file + "[.resize.tmp]", true, false);
      return;
    }
    header_bytes = std::max<int64_t>(header_bytes, 0);
    const int64_t body = std::max<int64_t>(int64_t(old_bytes.size()) - header_bytes, 0);
    // A trailing partial record counts as one: with 64-byte records and no header, 200 bytes give
    // 3 full records, 8 bytes over, and so a count of 4.
    int64_t count = body / old_size;
    if (body % old_size != 0) {
      debugline("updaterecordslength: last record of " + file_name_only(file) + " is " +
                std::to_string(body % old_size) + " bytes, expected " + std::to_string(old_size) +
                ". Extending.");
      ++count;
    }
    std::string new_bytes = old_bytes.substr(0, size_t(std::min<int64_t>(header_bytes, int64_t(old_bytes.size()))));
    // A file shorter than its header gets the missing part as zeros, so that record 0 still starts
    // at header_bytes.
    new_bytes.resize(size_t(header_bytes), '\0');
    new_bytes.reserve(size_t(header_bytes + count * new_size));
    // Copy old_size / 2 words per record; bytes the file lacks and the new
    // words are zero.
    const int64_t copied = (old_size / 2) * 2;
    for (int64_t r = 0; r < count; ++r) {
      const int64_t from = header_bytes + r * old_size;
      std::string record(size_t(new_size), '\0');
      const int64_t available = std::clamp<int64_t>(int64_t(old_bytes.size()) - from, 0, copied);
      if (available > 0) record.replace(0, size_t(available), old_bytes, size_t(from), size_t(available));
      new_bytes += record;
    }
    // Written aside and moved in: the old file is the only copy until the
    // new one is complete.
    const std::string aside = file + ".resize.tmp";
    really_close_lazy_files();
    int fh = 0;
    if (OPENFILE(aside, FOR_BINARY | ACCESS_WRITE, fh) != FILE_OK) {
      showerror_at("Impossible to upgrade game: Could not open " + file + "[.resize.tmp]", true, false);
      return;
    }
    const bool written = new_bytes.empty() ||
                         file_write(fh, 1, new_bytes.data(), int64_t(new_bytes.size())) == FILE_OK;
    const bool closed = file_close(fh) == FILE_OK;
    if (!written || !closed) {
      safe_unlink(aside);
      showerror_at("Impossible to upgrade game: Could not open " + file + "[.resize.tmp]", true, false);
      return;
    }
    if (!renamefile(aside, file)) {
      safe_unlink(aside);
      showerror_at("Impossible to upgrade game: Could not move " + file, true, false);
      return;
    }
  }
  // With leave_size the table keeps the old size, so that further files of this kind can still be
  // extended; a second call for the same file would then stretch its records twice.
  if (!leave_size) setbinsize(kind, int32_t(new_size));
}
