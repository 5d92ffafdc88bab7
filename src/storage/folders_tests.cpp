// Tests on paths: files, folders, readability and writability.
#include <string>

#include "core/debuglog.h"
#include "core/paths.h"
#include "core/random.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/folders_internal.h"

using folders_detail::join_path;
using folders_detail::lowercase_ascii;

std::string file_type_name(int file_type) {
  switch (file_type) {
    case fileTypeNonexistent:
      return "nonexistent";
    case fileTypeFile:
      return "a file";
    case fileTypeDirectory:
      return "a directory";
    case fileTypeOther:
      return "a special file";
    default:
      return "unreadable";
  }
}

bool isfile(const std::string& path) { return fileisreadable(path); }

bool fileisreadable(const std::string& path) {
  if (path.empty()) {
    debug("fileisreadable: no filename");
    return false;
  }
  if (get_file_type(path) != fileTypeFile) return false;
  int fh = 0;
  int rc = OPENFILE(path, FOR_BINARY | ACCESS_READ, fh);
  if (rc != FILE_OK) {
    debugline("fileisreadable: Error " + std::to_string(rc) + " reading " + path);
    return false;
  }
  file_close(fh);
  return true;
}

bool real_isfile(const std::string& path) {
  if (path.empty()) {
    debug("real_isfile: no filename");
    return false;
  }
  return get_file_type(path) == fileTypeFile;
}

bool fileiswriteable(const std::string& path) {
  if (path.empty()) {
    debug("fileiswriteable: no filename");
    return false;
  }
  bool existed = get_file_type(path) != fileTypeNonexistent;
  int fh = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) return false;
  file_close(fh);
  if (!existed) killfile(path);
  return true;
}

bool isdir(const std::string& path) { return get_file_type(path) == fileTypeDirectory; }

bool path_is_missing(const std::string& path) {
  if (path.empty()) return false;
  return get_file_type(path) == fileTypeNonexistent;
}

bool diriswriteable(const std::string& dir) {
  // A game folder counts as writable only when its own files can be
  // rewritten too, not merely when new files can be made beside them.
  // These opens only ask: a protected folder (the editor's, in a test play)
  // answers no, not with the report of an attempt to write into it.
  const OpenProbe asking;
  std::string probe = join_path(dir, "archinym.lmp");
  if (!real_isfile(probe)) {
    probe = join_path(dir, "quendaro.gen");
    if (!real_isfile(probe)) probe.clear();
  }
  int fh = 0;
  if (!probe.empty()) {
    if (OPENFILE(probe, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) return false;
    file_close(fh);
  }
  std::string testfile =
      join_path(dir, "__testwrite_" + std::to_string(random_below(100000)) + ".tmp");
  bool existed = get_file_type(testfile) != fileTypeNonexistent;
  if (OPENFILE(testfile, FOR_BINARY | ACCESS_READ_WRITE, fh) != FILE_OK) return false;
  file_close(fh);
  if (!existed) killfile(testfile);
  return true;
}

bool is_absolute_path(const std::string& path) { return !get_path_root(path).empty(); }

bool paths_equal(const std::string& a, const std::string& b) {
  return simplify_path(lowercase_ascii(a)) == simplify_path(lowercase_ascii(b));
}

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
