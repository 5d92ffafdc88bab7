// Whole-lump rewrites for the upgrader: a lump is read into memory, changed
// there and written back beside the original under a temporary name, which
// then replaces it. A failed write leaves the old lump as it was, so that no
// step of an upgrade can leave a lump half written.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The whole file; false (bytes empty) when it cannot be opened for reading.
bool read_lump_bytes(const std::string& path, std::string& bytes);
// Writes bytes to path + suffix and moves that over path. False, with path
// unchanged and the temporary file removed, when either step fails.
bool replace_lump_bytes(const std::string& path, const std::string& bytes,
                        const std::string& suffix = ".upgrade.tmp");

// Runs write, which changes the lumps through the file layer (another
// module's record writers), against copies beside them named path + suffix;
// each copy then replaces its lump. When any write to a copy failed, or a
// copy could not be made or moved, every lump stays as it was (logged) and
// the answer is false.
bool write_lumps_aside(const std::vector<std::string>& paths, const std::function<void()>& write,
                       const std::string& suffix = ".upgrade.tmp");

// An array file (7-byte header, then length bytes of words) written aside
// and moved over path.
bool bsave_aside(const std::string& path, std::span<const int32_t> words, int length);

// A lump of 16-bit little-endian words held in memory while a step changes
// it. Reads past the end give 0; writes past the end grow it with zeros.
class LumpEdit {
 public:
  explicit LumpEdit(const std::string& path);
  bool exists() const { return exists_; }
  int64_t length() const { return int64_t(bytes_.size()); }
  int32_t word_at(int64_t byte_offset) const;           // sign-extended
  void set_word_at(int64_t byte_offset, int32_t value);  // low 16 bits
  // Writes the lump back (aside, then renamed over it) when anything
  // changed; false when that failed.
  bool commit();
  std::string& bytes() {
    changed_ = true;
    return bytes_;
  }

 private:
  std::string path_;
  std::string bytes_;
  bool exists_ = false;
  bool changed_ = false;
};
