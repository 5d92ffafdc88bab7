// The file-number table: numbers 1 to 255, each an open stream and its
// driver, and the open itself (modes, and the case-insensitive fallback).
#include "storage/filelayer_filenum.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "storage/filelayer.h"

namespace fs = std::filesystem;

namespace filelayer_detail {
namespace {

std::array<std::unique_ptr<FileSlot>, 256> slots;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// A game folder copied from a system whose file names ignore letter case can
// hold "Foo.RPG" where the data asks for "foo.rpg". Only the file name is
// matched this way, not the folders above it. When several names match, the
// lowest in byte order wins, so the choice does not depend on folder order.
std::string case_insensitive_match(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return "";
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "/" : dir, ec), end;
  std::string best;
  for (; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (!same_name_ignoring_case(candidate, name)) continue;
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  if (best.empty()) return "";
  return slash == std::string::npos ? best : path.substr(0, slash + 1) + best;
}

// fopen of an existing file, trying a case-insensitive match of the name when
// the exact one does not exist.
std::FILE* open_existing(const std::string& path, const char* how, int& err) {
  std::FILE* fp = std::fopen(path.c_str(), how);
  if (fp) return fp;
  err = errno;
  if (err != ENOENT) return nullptr;
  std::string other = case_insensitive_match(path);
  if (other.empty()) return nullptr;
  fp = std::fopen(other.c_str(), how);
  if (!fp) err = errno;
  return fp;
}

std::FILE* open_new(const std::string& path, const char* how, int& err) {
  std::FILE* fp = std::fopen(path.c_str(), how);
  if (!fp) err = errno;
  return fp;
}

std::FILE* open_stream(const std::string& path, FileMode mode, FileAccess access, bool read_only,
                       int& err) {
  if (read_only) return open_existing(path, "rb", err);
  switch (mode) {
    case FileMode::Input: return open_existing(path, "rb", err);
    case FileMode::Output: return open_new(path, "wb", err);
    case FileMode::Append: return open_new(path, "ab", err);
    case FileMode::Binary: break;
  }
  switch (access) {
    case FileAccess::Read: return open_existing(path, "rb", err);
    case FileAccess::Write: return open_new(path, "wb", err);
    case FileAccess::ReadWrite: {
      std::FILE* fp = open_existing(path, "r+b", err);
      if (!fp && err == ENOENT) fp = open_new(path, "w+b", err);
      return fp;
    }
    case FileAccess::Any: {
      std::FILE* fp = open_existing(path, "r+b", err);
      if (!fp && err == ENOENT) fp = open_new(path, "w+b", err);
      if (!fp) fp = open_existing(path, "rb", err);
      return fp;
    }
  }
  return nullptr;
}

}  // namespace

std::recursive_mutex& table_mutex() {
  // Never destroyed: files closed late during shutdown still find it.
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

int lowest_free_number() {
  for (int n = 1; n < 256; ++n)
    if (!slots[n]) return n;
  return 0;
}

FileSlot* slot_of(int fnum) {
  if (fnum < 1 || fnum > 255) return nullptr;
  return slots[fnum].get();
}

int open_number(int fnum, const std::string& path, FileMode mode, FileAccess access,
                FileEncoding encoding, bool read_only, const FileDriver& driver, int& err) {
  err = 0;
  std::FILE* fp = open_stream(path, mode, access, read_only, err);
  if (fp) {
    // A folder opens for reading on this system, but it is not a file.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::fclose(fp);
      fp = nullptr;
      err = EISDIR;
    }
  }
  if (!fp) return (err == ENOENT || err == ENOTDIR) ? FILE_NOT_FOUND : FILE_IO_ERROR;
  auto slot = std::make_unique<FileSlot>();
  slot->fnum = fnum;
  slot->fp = fp;
  slot->mode = mode;
  slot->access = read_only ? FileAccess::Read : access;
  slot->encoding = encoding;
  slot->ops = driver;
  slot->base = &driver;
  slots[fnum] = std::move(slot);
  return 0;
}

void release_number(int fnum) {
  if (fnum >= 1 && fnum <= 255) slots[fnum].reset();
}

}  // namespace filelayer_detail
