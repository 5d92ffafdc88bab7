// Listing a folder with a wildcard mask.
#include <filesystem>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/paths.h"
#include "storage/folders.h"
#include "storage/folders_internal.h"

namespace fs = std::filesystem;
using folders_detail::join_path;
using folders_detail::lowercase_ascii;

namespace {

// "*" any run of characters (none included), "?" exactly one; both strings
// already lower-cased. Iterative with one restart point, so a mask of many
// stars cannot take exponential time.
bool glob_match(const std::string& name, const std::string& mask) {
  size_t i = 0, j = 0;
  size_t star = std::string::npos, restart = 0;
  while (j < name.size()) {
    if (i < mask.size() && mask[i] == '*') {
      star = i++;
      restart = j;
    } else if (i < mask.size() && (mask[i] == '?' || mask[i] == name[j])) {
      ++i;
      ++j;
    } else if (star != std::string::npos) {
      i = star + 1;
      j = ++restart;
    } else {
      return false;
    }
  }
  while (i < mask.size() && mask[i] == '*') ++i;
  return i == mask.size();
}

}  // namespace

bool findfiles_mask_match(const std::string& name, const std::string& mask) {
  std::string lname = lowercase_ascii(name);
  std::string lmask = lowercase_ascii(mask.empty() ? "*.*" : mask);
  if (glob_match(lname, lmask)) return true;
  // As on the system these masks come from, a final ".*" also matches a
  // name that has no extension at all: "*.*" lists everything, "readme.*"
  // finds "readme".
  if (lmask.size() >= 2 && lmask.ends_with(".*") && lname.find('.') == std::string::npos)
    return glob_match(lname, lmask.substr(0, lmask.size() - 2));
  return false;
}

void findfiles(const std::string& dir, const std::string& mask, int kind, bool findhidden,
               std::vector<std::string>& results) {
  results.clear();
  if (dir.empty()) {
    showbug("findfiles called with empty directory");
    return;
  }
  if (kind != findKindFiles && kind != findKindFolders && kind != findKindAll) {
    showbug("findfiles: bad filetype");
    return;
  }
  std::error_code ec;
  // The iterator is closed before returning, so the folder can be deleted
  // straight after.
  fs::directory_iterator it(folders_detail::native(dir), ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    if (!findhidden && name[0] == '.') continue;
    std::error_code sec;
    fs::file_status st = it->status(sec);  // links count as what they point at
    bool is_folder = fs::is_directory(st);
    bool is_file = fs::is_regular_file(st);
    if (kind == findKindFiles && !is_file) continue;
    if (kind == findKindFolders && !is_folder) continue;
    if (kind == findKindAll && !is_file && !is_folder) continue;
    if (!findfiles_mask_match(name, mask)) continue;
    results.push_back(name);
  }
}

std::string find_path_anycase(const std::string& path, int kind) {
  if (path.find_first_of("*?") == std::string::npos) return path;
  std::string folder = trimfilename(path);
  std::vector<std::string> found;
  findfiles(folder.empty() ? "." : folder, trimpath(path), kind, true, found);
  if (found.empty()) return path;
  if (found.size() > 1) debug("find_path_anycase: multiple files case-insensitively match " + path);
  return join_path(folder, found[0]);
}
