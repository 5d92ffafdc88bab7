/*
 * Replaces lumps by preparing the new contents in a second file and renaming that over the old
 * one. Contents built in memory, by LumpEdit or bsave_aside, go through replace_lump_bytes.
 * write_lumps_aside instead redirects the opens made by a callback to copies of the lumps. Both
 * close lazily held files first and rename only after the writes have reported success. A LumpEdit
 * reads its file when constructed and touches the disk again only in commit.
 */
#include "gamedata/lump_rewrite.h"

#include <algorithm>

#include "core/debuglog.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

bool read_lump_bytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fh) != FILE_OK) return false;
  const int64_t length = file_length(fh);
  if (length > 0) {
    bytes.resize(size_t(length));
    // File positions count from 1. The string is then cut to what arrived, so a short read leaves
    // no padding at its end.
    const int64_t got = file_read(fh, 1, bytes.data(), length);
    bytes.resize(size_t(std::max<int64_t>(got, 0)));
  }
  file_close(fh);
  return true;
}

namespace {

// The whole of bytes as the file at path, created or emptied first.
bool write_whole_file(const std::string& path, const std::string& bytes) {
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_WRITE, fh) != FILE_OK) {
    debugerror("Could not write " + path);
    return false;
  }
  const bool written =
      bytes.empty() || file_write(fh, 1, bytes.data(), int64_t(bytes.size())) == FILE_OK;
  // The close runs even after a failed write, and its own failure counts, since buffered bytes may
  // reach the disk only then.
  const bool closed = file_close(fh) == FILE_OK;
  return written && closed;
}

}  // namespace

bool write_lumps_aside(const std::vector<std::string>& paths, const std::function<void()>& write,
                       const std::string& suffix) {
  // A handle still open from earlier could go on pointing at the original and bypass the redirect.
  really_close_lazy_files();
  bool ok = true;
  std::vector<std::string> made;
  for (const std::string& path : paths) {
    const std::string aside = path + suffix;
    // A leftover from an earlier run must go: for a lump that does not exist, no copy would
    // overwrite it, and the rename below would take it for new contents.
    safe_unlink(aside);
    std::string bytes;
    if (read_lump_bytes(path, bytes)) {
      if (!write_whole_file(aside, bytes)) {
        ok = false;
        break;
      }
    }
    made.push_back(aside);
  }
  if (ok) {
    for (const std::string& path : paths) add_open_redirect(path, path + suffix);
    // The failure counter keeps running, so its value before and after the callback is compared.
    const int64_t failures = redirected_write_failures();
    write();
    // Files the writers left lazily open must be closed while still counted.
    really_close_lazy_files();
    // The redirects must be gone before the renames, so that each path means the real lump again.
    for (const std::string& path : paths) remove_open_redirect(path);
    ok = redirected_write_failures() == failures;
  }
  for (size_t i = 0; ok && i < paths.size(); ++i) {
    const std::string aside = paths[i] + suffix;
    if (isfile(aside) && !renamefile(aside, paths[i])) ok = false;
  }
  if (!ok) {
    for (const std::string& path : paths) debugerror("Could not replace " + path);
    for (const std::string& aside : made) safe_unlink(aside);
  }
  return ok;
}

bool replace_lump_bytes(const std::string& path, const std::string& bytes,
                        const std::string& suffix) {
  const std::string aside = path + suffix;
  really_close_lazy_files();
  if (!write_whole_file(aside, bytes) || !renamefile(aside, path)) {
    debugerror("Could not replace " + path);
    safe_unlink(aside);
    return false;
  }
  return true;
}

LumpEdit::LumpEdit(const std::string& path) : path_(path) {
  exists_ = read_lump_bytes(path, bytes_);
}

// Bytes past the end read as zero one at a time, so a word that straddles the end keeps its low
// byte. The casts extend the sign: bytes FE FF give 65534, which becomes -2.
int32_t LumpEdit::word_at(int64_t byte_offset) const {
  if (byte_offset < 0) return 0;
  const auto byte = [&](int64_t at) -> uint8_t {
    return at < length() ? uint8_t(bytes_[size_t(at)]) : uint8_t(0);
  };
  return int16_t(uint16_t(byte(byte_offset) | (byte(byte_offset + 1) << 8)));
}

void LumpEdit::set_word_at(int64_t byte_offset, int32_t value) {
  if (byte_offset < 0) return;
  // Writing at offset 10 of a 4-byte lump grows it to 12 bytes, with zeros in between.
  if (byte_offset + 2 > length()) bytes_.resize(size_t(byte_offset + 2), '\0');
  bytes_[size_t(byte_offset)] = char(value & 0xFF);
  bytes_[size_t(byte_offset + 1)] = char((value >> 8) & 0xFF);
  changed_ = true;
}

bool LumpEdit::commit() {
  // An unchanged lump succeeds without any file access. After a failed write changed_ stays set,
  // so commit can be called again.
  if (!changed_) return true;
  if (!replace_lump_bytes(path_, bytes_)) return false;
  changed_ = false;
  exists_ = true;
  return true;
}

bool bsave_aside(const std::string& path, std::span<const int32_t> words, int length) {
  // The length is in bytes, not words, and must fit the header's two length bytes as a signed
  // 16-bit number.
  if (length < 0 || length > 32767) return false;
  std::string bytes(size_t(7 + length), '\0');
  bytes[0] = char(0xFD);
  bytes[1] = char(0x99);
  // Bytes 3 and 4 stay zero. The length follows low byte first, so 600 is stored as 88 and 2.
  bytes[2] = char(0x99);
  bytes[5] = char(length & 0xFF);
  bytes[6] = char((length >> 8) & 0xFF);
  for (int b = 0; b < length; ++b) {
    // Even bytes take the low half of a word and odd bytes the high half; words beyond the span
    // are written as zeros.
    const size_t w = size_t(b / 2);
    const int32_t value = w < words.size() ? words[w] : 0;
    bytes[size_t(7 + b)] = char((value >> (8 * (b % 2))) & 0xFF);
  }
  return replace_lump_bytes(path, bytes);
}
